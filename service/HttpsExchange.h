#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "service/ServiceEndpoint.h"

namespace glyphwell {

// One POST to the service. The views must outlive the call; the body is sent from the
// caller's buffer as it stands.
struct HttpsPost {
    std::string_view pathAndQuery;  // request target, e.g. "/oauth/2.0/token"
    std::string_view contentType;
    std::string_view body;
    std::chrono::milliseconds connectTimeout{};  // name lookup, TCP and TLS handshake
    std::chrono::milliseconds readTimeout{};     // longest time without any byte moving
};

// Posts over a new TLS 1.2 connection (chain and name verified, no redirects) with
// exactly the headers Content-Type, Content-Length, Host, Accept and User-Agent, and
// returns the raw body of a 2xx reply. Throws Error with the user's message otherwise:
// the status line, "Read timed out.", "Connect timed out.", "Socket Error # ...",
// "Error connecting with SSL." CR LF reason, or "Connection Closed Gracefully.".
std::string PostHttps(const ServiceEndpoint& endpoint, const HttpsPost& post);

// PostHttps, then the body checked as UTF-8 (DecodeUtf8Strict).
std::string PostHttpsText(const ServiceEndpoint& endpoint, const HttpsPost& post);

}  // namespace glyphwell
