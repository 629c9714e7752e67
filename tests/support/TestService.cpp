/*
 * Runs the HTTPS test service as a child process and steers it over a plain HTTP control port on
 * loopback. The constructor starts the process and reads its one-line report, which gives the
 * ports and the CA file that later calls depend on. Replies and token revocations are turned into
 * JSON and posted through Control, which throws unless the service answers 200. Requests goes the
 * other way and cuts the service's length-prefixed record list into single requests. The
 * destructor closes the child's stdin first and kills the process only when it does not end in
 * time.
 */
#include "tests/support/TestService.h"

#include <cstdio>
#include <stdexcept>

#include "tests/support/ChildProcess.h"
#include "tests/support/LinuxPath.h"
#include "tests/support/LoopbackExchange.h"

namespace glyphwell::testing {
namespace {

// Quotes text as a JSON string. Bytes from 0x80 up pass through unchanged, so UTF-8 text stays
// UTF-8.
std::string JsonString(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        // Where char is signed, bytes from 0x80 up are negative and would pass the test for
        // control characters below without this cast.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// Lets reply bytes of any value travel inside JSON, which holds text only.
std::string Base64(std::string_view bytes) {
    static constexpr char Alphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    // Written as i + 2 < size because size() - 2 would wrap round for inputs shorter than two
    // bytes. Three bytes make four characters: "Man" becomes "TWFu".
    for (; i + 2 < bytes.size(); i += 3) {
        const unsigned value = static_cast<unsigned char>(bytes[i]) << 16 |
                               static_cast<unsigned char>(bytes[i + 1]) << 8 |
                               static_cast<unsigned char>(bytes[i + 2]);
        out += Alphabet[value >> 18];
        out += Alphabet[(value >> 12) & 63];
        out += Alphabet[(value >> 6) & 63];
        out += Alphabet[value & 63];
    }
    // One or two bytes are left over. The missing ones count as zero bits and '=' fills the group:
    // "M" gives "TQ==" and "Ma" gives "TWE=".
    if (i < bytes.size()) {
        const bool two = i + 1 < bytes.size();
        const unsigned value = static_cast<unsigned char>(bytes[i]) << 16 |
                               (two ? static_cast<unsigned char>(bytes[i + 1]) << 8 : 0);
        out += Alphabet[value >> 18];
        out += Alphabet[(value >> 12) & 63];
        out += two ? Alphabet[(value >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::string ReplyJson(const TestReply& reply) {
    // Raw bytes replace the whole description, so no other field of the reply is sent along with
    // them.
    if (reply.raw) {
        return "{\"raw_b64\":" + JsonString(Base64(*reply.raw)) + "}";
    }
    std::string json = "{\"status\":" + std::to_string(reply.status);
    if (!reply.statusLine.empty()) {
        json += ",\"status_line\":" + JsonString(reply.statusLine);
    }
    json += ",\"headers\":[";
    for (size_t i = 0; i < reply.headers.size(); ++i) {
        // Headers go out as an array of pairs, not as an object, which keeps their order and lets
        // a name occur twice.
        json += (i ? ",[" : "[") + JsonString(reply.headers[i].first) + "," +
                JsonString(reply.headers[i].second) + "]";
    }
    json += "],\"body_b64\":" + JsonString(Base64(reply.body));
    // Indexed by the value of TestReply::Framing, so the order here must follow the enum's:
    // ContentLength, Chunked, Close.
    static constexpr const char* Framings[] = {"length", "chunked", "close"};
    json += ",\"framing\":\"" + std::string(Framings[static_cast<int>(reply.framing)]) + "\"";
    json += ",\"delay_ms\":" + std::to_string(reply.delay.count());
    json += ",\"trickle_bytes\":" + std::to_string(reply.trickleBytes);
    json += ",\"trickle_ms\":" + std::to_string(reply.tricklePause.count());
    json += std::string(",\"close_without_reply\":") + (reply.closeWithoutReply ? "true" : "false");
    json += std::string(",\"read_body\":") + (reply.readBody ? "true" : "false");
    json += std::string(",\"close_notify\":") + (reply.closeNotify ? "true" : "false");
    // The keys from here on are sent only when their field is set; generated_words goes along only
    // with a generated body.
    if (reply.generatedBytes > 0) {
        json += ",\"generated_bytes\":" + std::to_string(reply.generatedBytes);
        json += std::string(",\"generated_words\":") + (reply.generatedWords ? "true" : "false");
    }
    if (reply.endlessBody) {
        json += ",\"endless_body\":true";
    }
    if (reply.gzipTransferBytes > 0) {
        json += ",\"gzip_transfer_bytes\":" + std::to_string(reply.gzipTransferBytes);
    }
    if (reply.headerFloodBytes > 0) {
        json += ",\"header_flood_bytes\":" + std::to_string(reply.headerFloodBytes);
    }
    return json + "}";
}

// The value after "key": in the service's one-line start report (numbers and plain
// strings only, which is all it holds).
std::string StartField(const std::string& line, std::string_view key) {
    // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) about "\"" + key.
    std::string quoted = "\"";
    quoted += key;
    quoted += "\":";
    auto at = line.find(quoted);
    if (at == std::string::npos) {
        throw std::runtime_error("test service start line lacks " + std::string(key));
    }
    // Spaces after the colon are skipped, so "https_port":8443 and "https_port": 8443 both give
    // 8443.
    at = line.find_first_not_of(' ', at + quoted.size());
    if (line[at] == '"') {
        return line.substr(at + 1, line.find('"', at + 1) - at - 1);
    }
    // A number runs up to the next comma or the closing brace.
    return line.substr(at, line.find_first_of(",}", at) - at);
}

}  // namespace

std::string RecordedRequest::RequestLine() const {
    // With no CR LF in the record, find gives npos and substr returns all of it.
    return raw.substr(0, raw.find("\r\n"));
}

std::string RecordedRequest::Head() const {
    const auto end = raw.find("\r\n\r\n");
    // The 4 takes in the empty line. Body starts at the same offset, so Head and Body together
    // always give raw again; without an empty line everything is head and the body is empty.
    return end == std::string::npos ? raw : raw.substr(0, end + 4);
}

std::string RecordedRequest::Body() const {
    const auto end = raw.find("\r\n\r\n");
    return end == std::string::npos ? std::string() : raw.substr(end + 4);
}

TestService::TestService() {
    process_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{GLYPHWELL_SUPPORT_PYTHON, GLYPHWELL_SERVICE_SCRIPT,
                                 "--exit-on-stdin-eof"},
        ChildOptions{.pipeStdin = true, .pipeStdout = true, .quiet = false});
    // Nothing can be sent before this line arrives, as both port numbers are taken from it.
    const std::string line = process_->ReadLine(std::chrono::seconds(30));
    httpsPort_ = std::stoi(StartField(line, "https_port"));
    controlPort_ = std::stoi(StartField(line, "control_port"));
    caFile_ = PathOfLinuxFile(StartField(line, "ca_file"));
}

TestService::~TestService() {
    // Closing its stdin lets the service remove its certificates before it ends.
    process_->CloseStdin();
    // Five seconds is the limit for an orderly end; after that the process is killed, so that a
    // hanging service cannot block the test run.
    if (!process_->Wait(std::chrono::seconds(5))) {
        process_->Kill();
    }
}

std::string TestService::HostAndPort() const {
    return "127.0.0.1:" + std::to_string(httpsPort_);
}

void TestService::QueueReply(std::string_view path, const TestReply& reply) {
    // Posts to the same address as SetDefaultReply; the key "queue", here with one element, or
    // "default" tells the two apart.
    Control("POST", "/replies",
            "{\"path\":" + JsonString(path) + ",\"queue\":[" + ReplyJson(reply) + "]}");
}

void TestService::SetDefaultReply(std::string_view path, const TestReply& reply) {
    Control("POST", "/replies",
            "{\"path\":" + JsonString(path) + ",\"default\":" + ReplyJson(reply) + "}");
}

void TestService::RevokeToken(std::string_view token, int errorCode) {
    Control(
        "POST", "/revoked",
        "{\"token\":" + JsonString(token) + ",\"error_code\":" + std::to_string(errorCode) + "}");
}

void TestService::Reset() {
    Control("POST", "/reset", "");
}

std::vector<RecordedRequest> TestService::Requests() const {
    // Per request: "<length> <tls version> <server name or ->" LF, then the raw bytes.
    const std::string data = Control("GET", "/requests.bin", "");
    std::vector<RecordedRequest> requests;
    size_t at = 0;
    while (at < data.size()) {
        const auto end = data.find('\n', at);
        if (end == std::string::npos) {
            throw std::runtime_error("test service: bad request list");
        }
        const std::string line = data.substr(at, end - at);
        const auto first = line.find(' ');
        const auto second = line.find(' ', first + 1);
        // The length, not a delimiter, bounds the raw bytes, as these contain line feeds
        // themselves.
        const size_t length = std::stoul(line.substr(0, first));
        RecordedRequest request;
        request.tlsVersion = line.substr(first + 1, second - first - 1);
        request.serverName = line.substr(second + 1);
        if (request.serverName == "-") {
            request.serverName.clear();
        }
        request.raw = data.substr(end + 1, length);
        // For "5 TLSv1.3 -", LF, "hello", the line feed is at 11, raw starts at 12 and the next
        // record would start at 17, which is the end of the data.
        at = end + 1 + length;
        requests.push_back(std::move(request));
    }
    return requests;
}

std::string TestService::Control(std::string_view method, std::string_view path,
                                 std::string_view body) const {
    // Content-Length counts bytes, which is what size() gives for UTF-8 text too.
    const std::string reply = ExchangeOnLoopback(
        controlPort_, std::string(method) + " " + std::string(path) +
                          " HTTP/1.0\r\nContent-Type: application/json\r\nContent-Length: " +
                          std::to_string(body.size()) + "\r\n\r\n" + std::string(body));
    const auto headEnd = reply.find("\r\n\r\n");
    // The first 12 characters hold the version and the status code. A shorter or empty reply
    // compares unequal and so throws as well.
    if (reply.compare(0, 12, "HTTP/1.0 200") != 0 || headEnd == std::string::npos) {
        throw std::runtime_error("test service control " + std::string(path) + ": " +
                                 reply.substr(0, reply.find("\r\n")) + " " +
                                 (headEnd == std::string::npos ? "" : reply.substr(headEnd + 4)));
    }
    return reply.substr(headEnd + 4);
}

}  // namespace glyphwell::testing
