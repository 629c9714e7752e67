#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

#include "service/ServiceEndpoint.h"

namespace glyphwell {

// The most a reply may hold: its body (as sent: content and transfer codings other than
// chunked are refused, never unpacked) and its header block.
inline constexpr std::size_t MaxReplyBodyBytes = std::size_t{16} << 20;
inline constexpr std::size_t MaxReplyHeaderBytes = std::size_t{64} << 10;

// One POST to the service. The views must outlive the call; the body is sent from the
// caller's buffer as it stands.
struct HttpsPost {
    std::string_view pathAndQuery;  // request target, e.g. "/oauth/2.0/token"
    std::string_view contentType;
    std::string_view body;
    std::chrono::milliseconds connectTimeout{};  // name lookup, TCP and TLS handshake
    std::chrono::milliseconds readTimeout{};     // longest time without any byte moving
    std::chrono::milliseconds deadline{};        // the whole exchange at most (0: no limit)
};

// Posts over a new TLS 1.2 connection (chain and name verified, no redirects) with
// exactly the headers Content-Type, Content-Length, Host, Accept and User-Agent, and
// returns the raw body of a 2xx reply. Throws Error with the user's message otherwise:
// the status line (as soon as the header block of a reply outside 2xx is in, its body not
// waited for), "Read timed out." (also when the deadline passes), "Connect timed out.", "Socket
// Error # ...", "Error connecting with SSL." CR LF reason, "Connection Closed Gracefully.", or one
// of the messages of a reply too large or encoded (ExchangeMessages.h). Throws Abort when given up
// through the thread's AbandonScope (ExchangeAbandon.h).
std::string PostHttps(const ServiceEndpoint& endpoint, const HttpsPost& post);

// PostHttps, then the body checked as UTF-8: Error(NoUnicodeMappingMessage) when it is not.
std::string PostHttpsText(const ServiceEndpoint& endpoint, const HttpsPost& post);

}  // namespace glyphwell
