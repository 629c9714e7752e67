#include "service/HttpsExchange.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <exception>
#include <utility>

#include "common/AsciiText.h"
#include "common/Errors.h"
#include "common/HexDigits.h"
#include "common/Utf8Text.h"
#include "service/CurlFailure.h"
#include "service/CurlHandles.h"
#include "service/CurlLibrary.h"
#include "service/ExchangeAbandon.h"
#include "service/ExchangeMessages.h"
#include "service/SystemRoots.h"

namespace glyphwell {
namespace {

constexpr const char* AcceptLine =
    "Accept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8";
constexpr const char* UserAgentLine = "User-Agent: Mozilla/3.0 (compatible; Indy Library)";

using Clock = std::chrono::steady_clock;

// The state the callbacks of one transfer share. Callbacks are C functions: nothing may
// be thrown through libcurl, so a failure inside one is kept and rethrown afterwards.
struct Exchange {
    CURL* handle = nullptr;
    std::string body;
    std::string statusLine;
    std::size_t headerBytes = 0;
    std::string encodingLine;  // the first header line announcing a packed body
    bool headerDone = false;   // the header block of the final reply is in
    std::exception_ptr callbackFailure;
    Clock::time_point lastMovement = Clock::now();

    void Moved() { lastMovement = Clock::now(); }

    // Kept for after the transfer; the callback then returns 0, which ends it.
    size_t Fail(std::string message) {
        callbackFailure = std::make_exception_ptr(Error(std::move(message)));
        return 0;
    }
};

// The request target as given, except bytes that would end or split the request line
// (controls and space), which go out percent-encoded.
std::string RequestTarget(std::string_view pathAndQuery) {
    if (pathAndQuery.empty()) {
        return "/";
    }
    std::string target;
    target.reserve(pathAndQuery.size());
    for (const char c : pathAndQuery) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7F) {
            target += '%';
            target += UpperHexDigit(byte >> 4);
            target += UpperHexDigit(byte);
        } else {
            target += c;
        }
    }
    return target;
}

long ResponseCode(CURL* handle) {
    long status = 0;
    Curl().easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    return status;
}

std::string_view TrimmedOfSpace(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

// True when a Content-Encoding or Transfer-Encoding line names a coding that would have
// to be unpacked: only "identity", and "chunked" as a transfer coding, leave the bytes
// as they are meant. A packed body is refused, never unpacked: a small one can unpack
// to gigabytes.
bool AnnouncesPackedBody(std::string_view line) {
    const auto colon = line.find(':');
    if (colon == std::string_view::npos) {
        return false;
    }
    const std::string_view name = TrimmedOfSpace(line.substr(0, colon));
    const bool transfer = EqualsIgnoringAsciiCase(name, "Transfer-Encoding");
    if (!transfer && !EqualsIgnoringAsciiCase(name, "Content-Encoding")) {
        return false;
    }
    std::string_view codings = line.substr(colon + 1);
    while (!codings.empty()) {
        const auto comma = codings.find(',');
        const std::string_view coding = TrimmedOfSpace(codings.substr(0, comma));
        const bool plain = coding.empty() || EqualsIgnoringAsciiCase(coding, "identity") ||
                           (transfer && EqualsIgnoringAsciiCase(coding, "chunked"));
        if (!plain) {
            return true;
        }
        codings = comma == std::string_view::npos ? std::string_view() : codings.substr(comma + 1);
    }
    return false;
}

// The end of a header block: an interim reply (1xx) is followed by another; the final one
// outside 2xx fails at once, its body not waited for.
size_t OnHeaderBlockEnd(Exchange& exchange, size_t length) {
    const long status = ResponseCode(exchange.handle);
    if (status >= 100 && status <= 199) {
        exchange.encodingLine.clear();
        return length;
    }
    if (status < 200 || status > 299) {
        return exchange.Fail(exchange.statusLine);
    }
    if (!exchange.encodingLine.empty()) {
        return exchange.Fail(EncodedReplyMessage(exchange.encodingLine));
    }
    exchange.headerDone = true;
    return length;
}

size_t OnHeaderLine(char* data, size_t size, size_t count, void* user) {
    auto& exchange = *static_cast<Exchange*>(user);
    const size_t length = size * count;
    try {
        exchange.headerBytes += length;
        if (exchange.headerBytes > MaxReplyHeaderBytes) {
            return exchange.Fail(std::string(ReplyHeaderTooLargeMessage));
        }
        std::string_view line(data, length);
        while (line.ends_with('\n') || line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        if (line.empty()) {
            return OnHeaderBlockEnd(exchange, length);
        }
        // Every status line, interim ones included, passes here; the last one counts.
        if (line.starts_with("HTTP/")) {
            exchange.statusLine.assign(line);
        } else if (exchange.encodingLine.empty() && AnnouncesPackedBody(line)) {
            exchange.encodingLine.assign(line);
        }
    } catch (...) {
        exchange.callbackFailure = std::current_exception();
        return 0;
    }
    return length;
}

size_t OnBodyBytes(char* data, size_t size, size_t count, void* user) {
    auto& exchange = *static_cast<Exchange*>(user);
    const size_t length = size * count;
    const long status = ResponseCode(exchange.handle);
    if (status < 200 || status > 299) {
        return length;  // the body of an interim reply: dropped
    }
    if (length > MaxReplyBodyBytes - exchange.body.size()) {
        return exchange.Fail(std::string(ReplyTooLargeMessage));
    }
    try {
        exchange.body.append(data, length);
    } catch (...) {
        exchange.callbackFailure = std::current_exception();
        return 0;
    }
    return length;
}

// Every TLS record read or written counts as movement for the read time-out, whether
// it carries handshake, header or body bytes, and however small it is.
void OnTlsRecord(int, int, int contentType, const void*, size_t, SSL*, void* user) {
    if (contentType == SSL3_RT_HEADER) {
        static_cast<Exchange*>(user)->Moved();
    }
}

CURLcode OnTlsContext(CURL*, void* context, void* user) {
    auto* tls = static_cast<SSL_CTX*>(context);
    Curl().ssl_ctx_set_msg_callback(tls, OnTlsRecord);
    // SSL_CTX_set_msg_callback_arg is a macro over this call.
    Curl().ssl_ctx_ctrl(tls, SSL_CTRL_SET_MSG_CALLBACK_ARG, 0, user);
    return CURLE_OK;
}

bool Connected(CURL* handle) {
    curl_off_t connectedAfter = 0;
    Curl().easy_getinfo(handle, CURLINFO_APPCONNECT_TIME_T, &connectedAfter);
    return connectedAfter != 0;
}

struct TransferEnd {
    CURLcode code = CURLE_OK;
    bool readTimedOut = false;
};

// Drives the transfer ourselves rather than through curl_easy_perform, whose loop only
// looks at the clock about once a second: here the read time-out and the deadline end the
// wait on time. Until the connection is up, the connect time-out (libcurl's) rules instead
// of the read time-out; the deadline counts from the start.
TransferEnd RunTransfer(CURLM* multi, CURL* handle, Exchange& exchange, const HttpsPost& post,
                        const std::atomic<bool>* abandoned) {
    const Clock::time_point deadline =
        post.deadline.count() > 0 ? Clock::now() + post.deadline : Clock::time_point::max();
    for (;;) {
        if (abandoned != nullptr && abandoned->load()) {
            throw Abort();
        }
        int running = 0;
        const CURLMcode performed = Curl().multi_perform(multi, &running);
        if (performed != CURLM_OK) {
            throw Error(Curl().multi_strerror(performed));
        }
        if (running == 0) {
            break;
        }
        // Woken ten times a second to look at the flag when the caller may give up.
        auto wait = std::chrono::milliseconds(abandoned != nullptr ? 100 : 1000);
        const Clock::time_point now = Clock::now();
        if (now >= deadline) {
            return TransferEnd{CURLE_OK, true};
        }
        if (deadline != Clock::time_point::max()) {
            wait = std::min(wait, std::chrono::ceil<std::chrono::milliseconds>(deadline - now));
        }
        if (Connected(handle)) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(exchange.lastMovement +
                                                                           post.readTimeout - now);
            if (left.count() <= 0) {
                return TransferEnd{CURLE_OK, true};
            }
            wait = std::min(wait, left);
        } else {
            exchange.Moved();
        }
        const CURLMcode polled =
            Curl().multi_poll(multi, nullptr, 0, static_cast<int>(wait.count()), nullptr);
        if (polled != CURLM_OK) {
            throw Error(Curl().multi_strerror(polled));
        }
    }
    int queued = 0;
    while (const CURLMsg* message = Curl().multi_info_read(multi, &queued)) {
        if (message->msg == CURLMSG_DONE) {
            return TransferEnd{message->data.result, false};
        }
    }
    return TransferEnd{};
}

template <typename Value>
void Set(CURL* handle, CURLoption option, Value value) {
    const CURLcode result = Curl().easy_setopt(handle, option, value);
    if (result != CURLE_OK) {
        throw Error(Curl().easy_strerror(result));
    }
}

CurlHeaderList RequestHeaders(const ServiceEndpoint& endpoint, const HttpsPost& post) {
    CurlHeaderList headers;
    // libcurl moves a custom "Host:" line to the top of the block; an empty one first
    // drops its own, and the real one then stays in its place among the five.
    AppendHeader(headers, "Host:");
    AppendHeader(headers, ("Content-Type: " + std::string(post.contentType)).c_str());
    AppendHeader(headers, ("Content-Length: " + std::to_string(post.body.size())).c_str());
    AppendHeader(headers, ("Host: " + endpoint.host).c_str());
    AppendHeader(headers, AcceptLine);
    AppendHeader(headers, UserAgentLine);
    return headers;
}

// Where the request goes and what it carries: HTTP/1.0 POST of the caller's body with
// exactly our header lines, straight to the host (no proxy, no redirects).
void SetRequest(CURL* handle, const std::string& url, const std::string& target,
                const CurlHeaderList& headers, const HttpsPost& post) {
    // The token travels in the request target only, never in the address libcurl
    // parses, keeps or could echo in an error text.
    Set(handle, CURLOPT_URL, url.c_str());
    Set(handle, CURLOPT_REQUEST_TARGET, target.c_str());
    Set(handle, CURLOPT_PROTOCOLS_STR, "https");
    Set(handle, CURLOPT_PROXY, "");  // no proxy from the environment
    Set(handle, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_0));
    Set(handle, CURLOPT_POST, 1L);
    // Never a null pointer: with none, libcurl would read the body from a callback.
    Set(handle, CURLOPT_POSTFIELDS, post.body.empty() ? "" : post.body.data());
    Set(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(post.body.size()));
    Set(handle, CURLOPT_HTTPHEADER, headers.get());
    Set(handle, CURLOPT_FOLLOWLOCATION, 0L);
}

// No Accept-Encoding is sent and nothing is unpacked (a packed reply is refused in the
// header callback); chunked framing is still undone. A Content-Length over the bound
// fails before any of the body comes.
void SetReplyLimits(CURL* handle) {
    Set(handle, CURLOPT_HTTP_CONTENT_DECODING, 0L);
    Set(handle, CURLOPT_HTTP_TRANSFER_DECODING, 1L);
    Set(handle, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(MaxReplyBodyBytes));
}

// A new TLS 1.2 connection for each exchange, its chain and name verified against the
// endpoint's CA file or else the system's roots; every TLS record it carries counts as
// movement for the read time-out (OnTlsContext).
void SetTlsConnection(CURL* handle, const ServiceEndpoint& endpoint, Exchange& exchange,
                      std::chrono::milliseconds connectTimeout) {
    Set(handle, CURLOPT_FRESH_CONNECT, 1L);
    Set(handle, CURLOPT_FORBID_REUSE, 1L);
    Set(handle, CURLOPT_SSL_SESSIONID_CACHE, 0L);
    Set(handle, CURLOPT_SSLVERSION,
        static_cast<long>(CURL_SSLVERSION_TLSv1_2) |
            static_cast<long>(CURL_SSLVERSION_MAX_TLSv1_2));
    Set(handle, CURLOPT_SSL_ENABLE_ALPN, 0L);  // we speak HTTP/1.0, which ALPN cannot name
    Set(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    Set(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!endpoint.caBundle.empty()) {
        // Instead of the system's roots, not beside them.
        Set(handle, CURLOPT_CAINFO, endpoint.caBundle.c_str());
        Set(handle, CURLOPT_CAPATH, static_cast<const char*>(nullptr));
    } else {
        Set(handle, CURLOPT_SSL_OPTIONS, SystemRootsSslOptions());
    }
    Set(handle, CURLOPT_SSL_CTX_FUNCTION, OnTlsContext);
    Set(handle, CURLOPT_SSL_CTX_DATA, &exchange);
    Set(handle, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(connectTimeout.count()));
}

// The reply's header lines and body go to the exchange; libcurl's own failure text to
// errorText.
void SetReplyCallbacks(CURL* handle, Exchange& exchange,
                       std::array<char, CURL_ERROR_SIZE>& errorText) {
    Set(handle, CURLOPT_HEADERFUNCTION, OnHeaderLine);
    Set(handle, CURLOPT_HEADERDATA, &exchange);
    Set(handle, CURLOPT_WRITEFUNCTION, OnBodyBytes);
    Set(handle, CURLOPT_WRITEDATA, &exchange);
    Set(handle, CURLOPT_ERRORBUFFER, errorText.data());
}

// After the transfer: the failure of a callback, a final status outside 2xx (whatever
// happened to its body later), or libcurl's failure in the user's words.
void ThrowIfFailed(CURL* handle, const Exchange& exchange, const TransferEnd& end,
                   const char* errorText) {
    if (exchange.callbackFailure) {
        std::rethrow_exception(exchange.callbackFailure);
    }
    const long status = ResponseCode(handle);
    const bool failureStatus = status >= 300 || (end.code == CURLE_OK && status < 200);
    if (failureStatus && !exchange.statusLine.empty()) {
        throw Error(exchange.statusLine);
    }
    if (end.code != CURLE_OK || end.readTimedOut) {
        CurlOutcome outcome;
        outcome.code = end.code;
        Curl().easy_getinfo(handle, CURLINFO_OS_ERRNO, &outcome.osError);
        Curl().easy_getinfo(handle, CURLINFO_SSL_VERIFYRESULT, &outcome.verifyResult);
        outcome.errorText = errorText;
        outcome.readTimedOut = end.readTimedOut;
        outcome.inHeader = !exchange.headerDone;
        throw Error(CurlFailureMessage(outcome));
    }
}

}  // namespace

std::string PostHttps(const ServiceEndpoint& endpoint, const HttpsPost& post) {
    const std::string url = "https://" + endpoint.host + ":" + std::to_string(endpoint.port) + "/";
    const std::string target = RequestTarget(post.pathAndQuery);
    const CurlHeaderList headers = RequestHeaders(endpoint, post);
    std::array<char, CURL_ERROR_SIZE> errorText{};
    Exchange exchange;

    // Declared after what they point at, so released before it; the attachment last of
    // all, so it is undone before either handle goes.
    const CurlEasy easy = NewCurlEasy();
    CURL* handle = easy.get();
    exchange.handle = handle;
    SetRequest(handle, url, target, headers, post);
    SetReplyLimits(handle);
    SetTlsConnection(handle, endpoint, exchange, post.connectTimeout);
    SetReplyCallbacks(handle, exchange, errorText);

    const CurlMulti multi = NewCurlMulti();
    const CurlAttachment attachment(multi.get(), handle);
    const TransferEnd end = RunTransfer(multi.get(), handle, exchange, post, ThreadAbandonFlag());
    ThrowIfFailed(handle, exchange, end, errorText.data());
    return std::move(exchange.body);
}

std::string PostHttpsText(const ServiceEndpoint& endpoint, const HttpsPost& post) {
    std::string body = PostHttps(endpoint, post);
    if (!IsValidUtf8(body)) {
        throw Error(std::string(NoUnicodeMappingMessage));
    }
    return body;
}

}  // namespace glyphwell
