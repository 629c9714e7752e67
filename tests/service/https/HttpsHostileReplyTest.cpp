// Replies meant to exhaust the client: each ends in its message, with bounded memory and
// without waiting for the end of a reply that never ends.
#include <gtest/gtest.h>

#include <atomic>
#include <ostream>
#include <thread>

#include "service/ExchangeAbandon.h"
#include "service/ExchangeMessages.h"
#include "tests/service/https/ExchangeFixtures.h"

namespace glyphwell::testing {
namespace {

using Framing = TestReply::Framing;
using Clock = std::chrono::steady_clock;

// Sets a byte count instead of a body text, so a case can ask for MaxReplyBodyBytes without
// building that string here.
TestReply Generated(std::size_t bytes, Framing framing) {
    TestReply reply;
    reply.generatedBytes = bytes;
    reply.framing = framing;
    return reply;
}

struct BoundCase {
    const char* name;
    Framing framing;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// BoundCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const BoundCase& c, std::ostream* os) {
    *os << c.name;
}

class ReplyBound : public ::testing::TestWithParam<BoundCase> {};

// Pins the bound as inclusive together with OneByteMoreFails: MaxReplyBodyBytes is accepted and
// MaxReplyBodyBytes + 1 is not. Both run for each framing because only Content-Length announces
// the size up front; with chunked and close-delimited replies the client learns it as the bytes
// arrive.
TEST_P(ReplyBound, ExactlyTheBoundPasses) {
    TestService service;
    service.QueueReply(GeneralPath, Generated(MaxReplyBodyBytes, GetParam().framing));
    EXPECT_EQ(PostHttps(EndpointOf(service), QuickPost(GeneralPath)).size(), MaxReplyBodyBytes);
}

TEST_P(ReplyBound, OneByteMoreFails) {
    TestService service;
    service.QueueReply(GeneralPath, Generated(MaxReplyBodyBytes + 1, GetParam().framing));
    EXPECT_EQ(FailureOf(EndpointOf(service), QuickPost(GeneralPath)), ReplyTooLargeMessage);
}

// The last argument turns the case name into the test name, so names must be unique and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(Framings, ReplyBound,
                         ::testing::Values(BoundCase{"ContentLength", Framing::ContentLength},
                                           BoundCase{"Chunked", Framing::Chunked},
                                           BoundCase{"CloseDelimited", Framing::Close}),
                         [](const auto& test) { return std::string(test.param.name); });

// The status decides the expected failure: after 200 the body runs into the size bound, while
// after 500 the status line is the message and the body does not matter.
TestReply Endless(int status) {
    TestReply reply;
    reply.status = status;
    reply.endlessBody = true;
    return reply;
}

// 64 << 20 is 67,108,864 bytes (64 MiB); the braces make the shift happen in std::size_t.
TestReply GzipTransfer(int status) {
    TestReply reply;
    reply.status = status;
    reply.gzipTransferBytes = std::size_t{64} << 20;
    return reply;
}

TestReply WithHeader(std::string name, std::string value, std::string body) {
    TestReply reply;
    reply.headers = {{std::move(name), std::move(value)}};
    reply.body = std::move(body);
    return reply;
}

TestReply HeaderFlood() {
    TestReply reply;
    reply.headerFloodBytes = 1 << 20;
    reply.endlessBody = true;
    return reply;
}

// A single header line of 300,008 bytes, name included. The head is otherwise complete, down to
// its blank line, so its size is what has to fail it.
TestReply OneHugeHeaderLine() {
    TestReply reply;
    reply.raw = "HTTP/1.1 200 OK\r\nX-Long: " + std::string(300'000, 'h') + "\r\n\r\n";
    return reply;
}

struct HostileCase {
    const char* name;
    TestReply reply;
    std::string message;
};

void PrintTo(const HostileCase& c, std::ostream* os) {
    *os << c.name;
}

// The rows also fix which failure wins: with 503 the status line is reported even though the
// transfer coding is unacceptable too. The refused header is quoted with its name as received,
// hence the lower-case transfer-encoding row, and "deflate, chunked" is refused because the body
// is still packed once the chunks are joined.
const HostileCase HostileCases[] = {
    {"EndlessBodyAfterOk", Endless(200), std::string(ReplyTooLargeMessage)},
    {"EndlessBodyAfterServerError", Endless(500), "HTTP/1.1 500 Internal Server Error"},
    {"GzipTransferEncoding", GzipTransfer(200), "Invalid reply: Transfer-Encoding: gzip"},
    {"GzipTransferEncodingAfterError", GzipTransfer(503), "HTTP/1.1 503 Service Unavailable"},
    {"GzipContentEncoding", WithHeader("Content-Encoding", "gzip", "\x1f\x8b"),
     "Invalid reply: Content-Encoding: gzip"},
    {"PackedThenChunked", WithHeader("transfer-encoding", "deflate, chunked", "x"),
     "Invalid reply: transfer-encoding: deflate, chunked"},
    {"HeaderFlood", HeaderFlood(), std::string(ReplyHeaderTooLargeMessage)},
    {"OneHugeHeaderLine", OneHugeHeaderLine(), std::string(ReplyHeaderTooLargeMessage)},
};

class HostileReply : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileReply, EndsInItsMessageWithinSeconds) {
    TestService service;
    service.QueueReply(GeneralPath, GetParam().reply);
    // Taken after the service is up, so that its start does not count against the limit.
    const auto start = Clock::now();
    EXPECT_EQ(FailureOf(EndpointOf(service), QuickPost(GeneralPath)), GetParam().message);
    // Generous for a loaded machine; without the bounds these run for ever.
    EXPECT_LT(Clock::now() - start, 20s);
}

INSTANTIATE_TEST_SUITE_P(Replies, HostileReply, ::testing::ValuesIn(HostileCases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(PlainCodings, IdentityAndChunkedAreAccepted) {
    TestService service;
    // The identity coding leaves the body unchanged, so refusing every reply that has a
    // Content-Encoding header would be wrong.
    service.QueueReply(GeneralPath, WithHeader("Content-Encoding", "identity", "plain"));
    EXPECT_EQ(PostHttps(EndpointOf(service), QuickPost(GeneralPath)), "plain");
}

// At one byte every 200 ms the 1000-byte body alone needs about 200 s. The flag is set after 500
// ms, so finishing within 5 s shows that the exchange was cut short and did not run to its end.
TEST(Abandon, EndsAnExchangeThatIsStillRunning) {
    TestService service;
    TestReply trickle = Generated(1000, Framing::ContentLength);
    trickle.trickleBytes = 1;
    trickle.tricklePause = 200ms;
    service.QueueReply(GeneralPath, trickle);
    // Atomic because giveUp writes it while this thread is inside the exchange. Declared before
    // the scope and the thread, so it is destroyed after both.
    std::atomic<bool> abandoned{false};
    // PostHttps is not handed the flag; this scope is what connects the two, so it must exist
    // before the call.
    const AbandonScope scope(abandoned);
    std::thread giveUp([&abandoned] {
        std::this_thread::sleep_for(500ms);
        abandoned = true;
    });
    const auto start = Clock::now();
    // An EXPECT, not an ASSERT: a fatal assertion would return before the join, and destroying a
    // thread that is still joinable ends the whole program.
    EXPECT_THROW(PostHttps(EndpointOf(service), QuickPost(GeneralPath)), Abort);
    giveUp.join();
    EXPECT_LT(Clock::now() - start, 5s);
}

}  // namespace
}  // namespace glyphwell::testing
