// The token and recognition flows of the cloud client against the local HTTPS test service,
// without a display: what goes out, what comes back, and the errors the user sees.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/Errors.h"
#include "service/MultipartForm.h"
#include "service/RecognitionClient.h"
#include "service/RecognitionKinds.h"
#include "service/RecognitionPayload.h"
#include "tests/support/FailureOf.h"
#include "tests/support/TestService.h"

namespace glyphwell::testing {
namespace {

constexpr std::string_view TokenPath = "/oauth/2.0/token";
constexpr std::string_view GeneralPath = "/rest/2.0/ocr/v1/general_basic";
// A fixed time makes the multipart boundary repeatable, so a test can compute the same boundary as
// the client and compare whole bodies.
const LocalDateTime Clock{2019, 11, 1, 12, 0, 0, 0};

// One service for the whole suite: starting it makes certificates, which takes a while.
class ClientTest : public ::testing::Test {
protected:
    // The service is held in a static member because the suite hooks are static and GoogleTest
    // makes a new fixture object for each test.
    static void SetUpTestSuite() { service_ = std::make_unique<TestService>(); }
    static void TearDownTestSuite() { service_.reset(); }
    // Clears what an earlier test left on the shared service, so request counts start from zero.
    void SetUp() override { service_->Reset(); }

    static TestService& Service() { return *service_; }
    static RecognitionClient Client() {
        // The client takes a function, not a fixed endpoint, and calls it for each exchange. The
        // lambda needs no capture because service_ is static, but the service must be running when
        // it is called.
        return RecognitionClient([] {
            return ServiceEndpoint{"127.0.0.1", service_->HttpsPort(), service_->CaFile()};
        });
    }
    static TestReply Reply(std::string body, int status = 200) {
        TestReply reply;
        reply.status = status;
        reply.body = std::move(body);
        return reply;
    }

private:
    static std::unique_ptr<TestService> service_;
};

// A static data member that is not inline needs this definition outside the class.
std::unique_ptr<TestService> ClientTest::service_;

// A 3×2 32-bit picture whose pixels all differ.
PreviewBitmap Pattern() {
    PreviewBitmap picture = PreviewBitmap::White32(3, 2);
    // The 24 bytes run from 1 to 162 in steps of 7, so none wraps round and no two are equal; a
    // swapped channel, row or pixel would change the request body.
    for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
        picture.pixels[i] = static_cast<std::uint8_t>(i * 7 + 1);
    }
    return picture;
}

TEST_F(ClientTest, TokenRequestPostsTheCredentialsInAMultipartFormBoundedByTheClock) {
    // The reply has to be queued before the call, since FetchToken carries out the whole exchange
    // before it returns.
    Service().QueueReply(TokenPath, Reply(R"({"access_token":"24.abc","expires_in":2592000})"));
    const std::optional<std::string> token = Client().FetchToken({u"key 1", u"秘密=x"}, Clock);
    EXPECT_EQ(token, "24.abc");

    const std::vector<RecordedRequest> requests = Service().Requests();
    // ASSERT, not EXPECT, because the lines below index the first request.
    ASSERT_EQ(requests.size(), 1U);
    EXPECT_EQ(requests[0].RequestLine(), "POST /oauth/2.0/token HTTP/1.0");
    const std::string boundary = MultipartBoundary(Clock);
    EXPECT_NE(
        requests[0].Head().find("Content-Type: " + TokenRequestContentType(boundary) + "\r\n"),
        std::string::npos);
    // The secret holds non-ASCII characters and an equals sign, so the comparison also covers how
    // such text is encoded in the form.
    EXPECT_EQ(requests[0].Body(), BuildTokenRequestBody(boundary, u"key 1", u"秘密=x"));
}

TEST_F(ClientTest, TokenReplyWithoutTheKeyGivesNoTokenAndAnUnclosedOneTheEmptyToken) {
    struct Case {
        const char* reply;
        std::optional<std::string> token;
    };
    // A missing key gives no token at all, while a value without its closing quotation mark gives
    // an empty one, so callers can meet both. The last case has the key in second place and a
    // space after the colon.
    const Case cases[] = {
        {R"({"error":"invalid_client"})", std::nullopt},
        {R"({"access_token":"24.unclosed)", ""},
        {R"({"expires_in":1,"access_token": "24.x"})", "24.x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        Service().QueueReply(TokenPath, Reply(c.reply));
        EXPECT_EQ(Client().FetchToken({u"k", u"s"}, Clock), c.token);
    }
}

TEST_F(ClientTest, TokenExchangeFailuresThrowTheUsersMessage) {
    // The reply body is valid JSON, yet the message is the status line: a failure status is
    // reported before the body is looked at for a token.
    Service().QueueReply(TokenPath, Reply(R"({"error":"invalid_client"})", 401));
    EXPECT_EQ(FailureOf([] {
                  Client().FetchToken({u"k", u"s"}, Clock);
              }),
              "HTTP/1.1 401 Unauthorized");
}

TEST_F(ClientTest, RecognitionPostsThePayloadToTheKindsEndpointWithTheTokenAsGiven) {
    const PreviewBitmap picture = Pattern();
    const PageBuffer expected = BuildBitmapRequestBody(picture);
    // Runs through each recognition kind by its index, which is also what Recognise takes to
    // choose the endpoint path.
    for (int kind = 0; kind < static_cast<int>(RecognitionKinds.size()); ++kind) {
        SCOPED_TRACE(kind);
        // Without this reset the requests of earlier rounds would still be recorded and the count
        // of 1 would fail from the second round on.
        Service().Reset();
        RecognitionClient client = Client();
        // No reply is queued and the result is dropped, as this test looks just at what was sent.
        // In the token the space must become %20 while the ampersand goes out unchanged.
        client.Recognise(picture, kind, "24.a b&c");
        const std::vector<RecordedRequest> requests = Service().Requests();
        ASSERT_EQ(requests.size(), 1U);
        EXPECT_EQ(requests[0].RequestLine(), "POST " +
                                                 std::string(RecognitionKinds[kind].endpointPath) +
                                                 "?access_token=24.a%20b&c HTTP/1.0");
        EXPECT_NE(requests[0].Head().find("Content-Type: application/x-www-form-urlencoded\r\n"),
                  std::string::npos);
        EXPECT_EQ(requests[0].Body(), expected.View());
    }
}

TEST_F(ClientTest, APictureTooLargeInEveryFormatIsNotSent) {
    // Noise of 4000 × 3000: over the limit as bitmap, as PNG and as JPEG down to quality 60.
    PreviewBitmap noise = PreviewBitmap::White32(4000, 3000);
    // A fixed start value gives the same noise in each run. The top byte of the state is used
    // because the low bits of such a generator repeat after short periods and would compress well.
    std::uint32_t state = 1;
    for (std::uint8_t& byte : noise.pixels) {
        state = state * 1664525u + 1013904223u;
        byte = static_cast<std::uint8_t>(state >> 24);
    }
    // A picture that is too large is reported through a flag in the outcome, not by an exception.
    // The other fields stay empty or false, and the service must have seen no request, so the size
    // is decided before connecting.
    const RecognitionOutcome outcome = Client().Recognise(noise, 0, "t");
    EXPECT_TRUE(outcome.pictureTooLarge);
    EXPECT_TRUE(outcome.lines.empty());
    EXPECT_FALSE(outcome.tokenRefused);
    EXPECT_TRUE(Service().Requests().empty());
}

TEST_F(ClientTest, RecognitionReturnsTheResultLinesOrTheWholeReply) {
    struct Case {
        const char* reply;
        std::vector<std::string> lines;
    };
    // When the reply yields no result lines, the whole reply comes back as a single line. That
    // holds for an empty result list as well as for an error object, so an error sent with status
    // 200 reaches the caller as text and does not throw.
    const Case cases[] = {
        {R"({"words_result":[{"words":"第一行"},{"words":"He said \"hi\""}]})",
         {"第一行", "He said \"hi\""}},
        {R"({"words_result_num":0,"words_result":[]})",
         {R"({"words_result_num":0,"words_result":[]})"}},
        {R"({"error_code":110,"error_msg":"Access token invalid"})",
         {R"({"error_code":110,"error_msg":"Access token invalid"})"}},
    };
    const PreviewBitmap picture = Pattern();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        Service().QueueReply(GeneralPath, Reply(c.reply));
        EXPECT_EQ(Client().Recognise(picture, 0, "t").lines, c.lines);
    }
}

TEST_F(ClientTest, RecognitionFailuresThrowTheUsersMessage) {
    Service().QueueReply(GeneralPath, Reply("gone", 404));
    EXPECT_EQ(FailureOf([] { Client().Recognise(Pattern(), 0, "t"); }), "HTTP/1.1 404 Not Found");
}

TEST_F(ClientTest, EndpointIsReadAtEachCallAndItsErrorStopsTheCallBeforeAnythingIsSent) {
    // Counts the endpoint reads; the lambda holds it by reference so that the test sees each
    // increase.
    int reads = 0;
    RecognitionClient client([&]() -> ServiceEndpoint {
        // Just the second read fails, so the calls around it show that one bad read does not spoil
        // the client for later use.
        if (++reads == 2) {
            throw Error("GLYPHWELL_SERVICE_HOST: bad");
        }
        return ServiceEndpoint{"127.0.0.1", Service().HttpsPort(), Service().CaFile()};
    });
    client.Recognise(Pattern(), 0, "t");
    EXPECT_EQ(FailureOf([&] {
                  client.FetchToken({u"k", u"s"}, Clock);
              }),
              "GLYPHWELL_SERVICE_HOST: bad");
    client.Recognise(Pattern(), 0, "t");
    // Three calls make three reads, but two requests arrive: the second call threw before it sent
    // anything.
    EXPECT_EQ(reads, 3);
    EXPECT_EQ(Service().Requests().size(), 2U);
}

}  // namespace
}  // namespace glyphwell::testing
