#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace glyphwell::testing {

class ChildProcess;

// One answer of the test service (tests/support/ocr_test_service.py).
struct TestReply {
    enum class Framing { ContentLength, Chunked, Close };

    int status = 200;
    std::string statusLine;  // the whole first line; when set, status is not used
    std::vector<std::pair<std::string, std::string>> headers;  // after the framing header
    std::string body;
    Framing framing = Framing::ContentLength;
    std::chrono::milliseconds delay{0};         // before the status line
    std::size_t trickleBytes = 0;               // > 0: send in pieces of this size...
    std::chrono::milliseconds tricklePause{0};  // ...with this pause between them
    bool closeWithoutReply = false;
    bool readBody = true;            // false: answer (or close) with the request body unread
    bool closeNotify = true;         // false: end without TLS close_notify
    std::optional<std::string> raw;  // the exact reply bytes, instead of all the above

    // Hostile replies, made by the service itself (see tools/ocr_test_service.py).
    std::size_t generatedBytes = 0;     // > 0: a body of this many letters and digits...
    bool generatedWords = false;        // ...wrapped as the one "words" value of a result
    bool endlessBody = false;           // body bytes without end after the header block
    std::size_t gzipTransferBytes = 0;  // > 0: gzip of this many zeros, Transfer-Encoding: gzip
    std::size_t headerFloodBytes = 0;   // > 0: this many bytes of extra header lines
};

// One request as the service received it.
struct RecordedRequest {
    std::string raw;         // request line, headers, empty line and body, byte for byte
    std::string tlsVersion;  // "TLSv1.2"
    std::string serverName;  // SNI; empty when none was sent

    std::string RequestLine() const;  // without CR LF
    std::string Head() const;         // up to and including the empty line
    std::string Body() const;
};

// The local HTTPS test service: started in the constructor (its own CA and ports),
// stopped in the destructor. Replies are chosen by request path (query ignored), except
// for a revoked token (RevokeToken).
class TestService {
public:
    TestService();
    ~TestService();
    TestService(const TestService&) = delete;
    TestService& operator=(const TestService&) = delete;

    int HttpsPort() const { return httpsPort_; }
    int ControlPort() const { return controlPort_; }
    const std::string& CaFile() const { return caFile_; }
    std::string HostAndPort() const;  // "127.0.0.1:<port>", for GLYPHWELL_SERVICE_HOST

    void QueueReply(std::string_view path, const TestReply& reply);
    void SetDefaultReply(std::string_view path, const TestReply& reply);
    // From now on the recognition endpoints answer a request with this access token (as it
    // stands in the query) as the real service answers a token it no longer accepts:
    // {"error_code":<code>,"error_msg":...}, before any queued reply (which stays queued).
    void RevokeToken(std::string_view token, int errorCode = 110);
    std::vector<RecordedRequest> Requests() const;
    void Reset();

private:
    std::string Control(std::string_view method, std::string_view path,
                        std::string_view body) const;

    std::unique_ptr<ChildProcess> process_;
    int httpsPort_ = 0;
    int controlPort_ = 0;
    std::string caFile_;
};

}  // namespace glyphwell::testing
