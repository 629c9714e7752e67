#pragma once

namespace glyphwell {

// libcurl's CURLOPT_SSL_OPTIONS that make an exchange trust the system's root
// certificates when no CA bundle is named. OpenSSL finds Linux's roots on its own;
// on Windows they sit in the system's certificate store, which OpenSSL never reads.
long SystemRootsSslOptions();

}  // namespace glyphwell
