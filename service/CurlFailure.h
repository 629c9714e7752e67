#pragma once

#include <curl/curl.h>

#include <string>
#include <string_view>

namespace glyphwell {

// What a failed transfer left behind: libcurl reports some failures only through its
// code, its error buffer and the OS error number, so all of them are kept.
struct CurlOutcome {
    CURLcode code = CURLE_OK;
    long osError = 0;            // CURLINFO_OS_ERRNO
    long verifyResult = 0;       // CURLINFO_SSL_VERIFYRESULT (an X509_V_ERR_ value)
    std::string_view errorText;  // the transfer's error buffer
    bool readTimedOut = false;   // our progress callback stopped the transfer
    bool inHeader = false;       // the reply's header block had not ended
};

// The user's message for a transfer that failed before a status line was judged.
std::string CurlFailureMessage(const CurlOutcome& outcome);

}  // namespace glyphwell
