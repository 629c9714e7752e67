#include <gtest/gtest.h>

#include "service/ExchangeMessages.h"
#include "tests/service/https/ExchangeFixtures.h"
#include "tests/service/https/SocketErrorNumbers.h"

namespace glyphwell::testing {
namespace {

using Framing = TestReply::Framing;

// Bytes that are not text and a NUL: the body must come back untouched.
const std::string RawBody = std::string("{\"words\":\"\xE4\xBD\xA0\"}\0\xFF\r\n", 16);

struct BodyCase {
    const char* name;
    TestReply reply;
};

TestReply Reply(int status, std::string body, Framing framing = Framing::ContentLength) {
    TestReply reply;
    reply.status = status;
    reply.body = std::move(body);
    reply.framing = framing;
    return reply;
}

TestReply HttpOneZero(std::string body) {
    TestReply reply = Reply(200, std::move(body), Framing::Close);
    reply.statusLine = "HTTP/1.0 200 OK";
    return reply;
}

TestReply Trickled(TestReply reply, std::size_t bytes, std::chrono::milliseconds pause) {
    reply.trickleBytes = bytes;
    reply.tricklePause = pause;
    return reply;
}

const BodyCase BodyCases[] = {
    {"ContentLength", Reply(200, RawBody)},
    {"Chunked", Trickled(Reply(200, RawBody, Framing::Chunked), 5, 0ms)},
    {"CloseDelimited", HttpOneZero(RawBody)},
    {"CloseDelimitedWithoutCloseNotify",
     [] {
         TestReply reply = HttpOneZero(RawBody);
         reply.closeNotify = false;
         return reply;
     }()},
    {"Created", Reply(201, RawBody)},
    {"EmptyBody", Reply(200, "")},
    {"NoContent", Reply(204, "")},
};

class ReplyBody : public ::testing::TestWithParam<BodyCase> {};

TEST_P(ReplyBody, ComesBackAsRawBytes) {
    TestService service;
    service.QueueReply(GeneralPath, GetParam().reply);
    EXPECT_TRUE(PostHttps(EndpointOf(service), QuickPost(GeneralPath)) == GetParam().reply.body);
}

INSTANTIATE_TEST_SUITE_P(Replies, ReplyBody, ::testing::ValuesIn(BodyCases),
                         [](const auto& test) { return std::string(test.param.name); });

struct StatusCase {
    const char* name;
    TestReply reply;
    std::string message;
};

TestReply Redirect() {
    TestReply reply = Reply(302, "<a href=\"/moved\">moved</a>");
    reply.headers = {{"Location", "/rest/2.0/ocr/v1/webimage"}};
    return reply;
}

TestReply WithStatusLine(std::string line, std::string body, Framing framing) {
    TestReply reply = Reply(0, std::move(body), framing);
    reply.statusLine = std::move(line);
    return reply;
}

const StatusCase StatusCases[] = {
    {"NotFound", Reply(404, "{\"error\":\"not found\"}"), "HTTP/1.1 404 Not Found"},
    {"ServerError", Reply(500, "oops", Framing::Chunked), "HTTP/1.1 500 Internal Server Error"},
    {"RedirectNotFollowed", Redirect(), "HTTP/1.1 302 Found"},
    {"LineAsReceived", WithStatusLine("HTTP/1.0 503  Busy, try later ", "x", Framing::Close),
     "HTTP/1.0 503  Busy, try later "},
    {"UnknownCode", WithStatusLine("HTTP/1.1 799 Odd", "", Framing::ContentLength),
     "HTTP/1.1 799 Odd"},
    // A long body behind a failure status is not waited for.
    {"LongBodyDropped", Reply(400, std::string(2'000'000, 'e')), "HTTP/1.1 400 Bad Request"},
};

class ReplyStatus : public ::testing::TestWithParam<StatusCase> {};

TEST_P(ReplyStatus, OutsideTwoHundredsFailsWithTheStatusLine) {
    TestService service;
    service.QueueReply(GeneralPath, GetParam().reply);
    EXPECT_EQ(FailureOf(EndpointOf(service), QuickPost(GeneralPath)), GetParam().message);
    EXPECT_EQ(service.Requests().size(), 1u);  // a redirect is not followed
}

INSTANTIATE_TEST_SUITE_P(Replies, ReplyStatus, ::testing::ValuesIn(StatusCases),
                         [](const auto& test) { return std::string(test.param.name); });

struct BrokenCase {
    const char* name;
    TestReply reply;
    std::string message;
};

TestReply ClosedWithoutReply(bool closeNotify) {
    TestReply reply;
    reply.closeWithoutReply = true;
    reply.closeNotify = closeNotify;
    return reply;
}

TestReply ShortOfContentLength() {
    // Claims 100 bytes, sends 4, closes.
    TestReply reply;
    reply.raw = "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nabcd";
    return reply;
}

const BrokenCase BrokenCases[] = {
    {"ClosedBeforeStatus", ClosedWithoutReply(true), std::string(ClosedGracefullyMessage)},
    {"ClosedBeforeStatusWithoutCloseNotify", ClosedWithoutReply(false),
     std::string(ClosedGracefullyMessage)},
    {"ClosedInsideBody", ShortOfContentLength(), std::string(ClosedGracefullyMessage)},
};

class ReplyBroken : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(ReplyBroken, FailsWithItsMessage) {
    TestService service;
    service.QueueReply(GeneralPath, GetParam().reply);
    EXPECT_EQ(FailureOf(EndpointOf(service), QuickPost(GeneralPath)), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(Replies, ReplyBroken, ::testing::ValuesIn(BrokenCases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(ReplyBroken, ResetWhileSendingIsASocketError) {
    TestService service;
    TestReply reply;
    // Closes with the body unread and no TLS goodbye: the kernel answers with a reset.
    reply.readBody = false;
    reply.closeWithoutReply = true;
    reply.closeNotify = false;
    service.QueueReply(GeneralPath, reply);
    const std::string body(8'000'000, 'a');
    const std::string message = FailureOf(EndpointOf(service), QuickPost(GeneralPath, body));
    // Which of the two the client meets first depends on where its send stands.
    EXPECT_TRUE(message == "Socket Error # " + std::to_string(ConnectionResetNumber()) +
                               "\r\nConnection reset by peer." ||
                message == "Socket Error # 32\r\nBroken pipe.")
        << message;
}

// The margins of the read time-out's tests hold on 2 busy cores and on 32 idle ones: a
// silence is at least 30 times the time-out, and a pause a tenth of it. The test service
// stops when the test ends, so a long silence costs nothing.

TEST(ReadTimeout, SilenceBeforeTheStatusLineFails) {
    TestService service;
    TestReply reply;
    reply.delay = 30s;
    service.QueueReply(GeneralPath, reply);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(FailureOf(EndpointOf(service), QuickPost(GeneralPath, "image=x", 300ms)),
              ReadTimedOutMessage);
    // Well before the reply would have come; only a guard against waiting for it.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 25s);
}

TEST(ReadTimeout, SilenceInsideTheBodyFails) {
    TestService service;
    // Two pieces of a Content-Length body with a pause far longer than the time-out.
    service.QueueReply(GeneralPath, Trickled(Reply(200, std::string(200, 'b')), 90, 30s));
    EXPECT_EQ(FailureOf(EndpointOf(service), QuickPost(GeneralPath, "image=x", 300ms)),
              ReadTimedOutMessage);
}

TEST(ReadTimeout, SteadyTrickleLongerThanItInTotalSucceeds) {
    TestService service;
    // The whole reply, status line included, one byte every 100 ms: about 6 s in all, and
    // the status line alone ("HTTP/1.1 200 OK" and its line end) spans 16 pauses, longer
    // than the 1 s time-out, which is ten times each pause.
    const std::string body(8, 'w');
    service.QueueReply(GeneralPath, Trickled(Reply(200, body), 1, 100ms));
    EXPECT_EQ(PostHttps(EndpointOf(service), QuickPost(GeneralPath, "image=x", 1000ms)), body);
}

// A server that keeps every pause shorter than the read time-out is still ended, by the
// deadline of the whole exchange, with the read time-out's message.
TEST(Deadline, EndsASteadyTrickleWithTheReadTimeOutMessage) {
    TestService service;
    // One byte every 100 ms: minutes for the whole reply, never a tenth of the time-out's
    // silence.
    service.QueueReply(GeneralPath, Trickled(Reply(200, std::string(1000, 'b')), 1, 100ms));
    HttpsPost post = QuickPost(GeneralPath, "image=x", 1000ms);
    post.deadline = 2000ms;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(FailureOf(EndpointOf(service), post), ReadTimedOutMessage);
    // Only a guard against waiting for the whole reply.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 30s);
}

TEST(Deadline, ExchangeThatEndsInTimeSucceeds) {
    TestService service;
    const std::string body(60, 'w');
    service.QueueReply(GeneralPath, Trickled(Reply(200, body), 4, 20ms));
    HttpsPost post = QuickPost(GeneralPath, "image=x", 1000ms);
    post.deadline = 20s;
    EXPECT_EQ(PostHttps(EndpointOf(service), post), body);
}

TEST(ReplyText, InvalidUtf8FailsWithTheMappingMessage) {
    TestService service;
    service.QueueReply(GeneralPath, Reply(200, "{\"words\":\"\xC0\xAF\"}"));
    try {
        PostHttpsText(EndpointOf(service), QuickPost(GeneralPath));
        ADD_FAILURE() << "no failure";
    } catch (const Error& error) {
        EXPECT_EQ(error.what(), NoUnicodeMappingMessage);
    }
}

}  // namespace
}  // namespace glyphwell::testing
