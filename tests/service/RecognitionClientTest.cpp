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
#include "service/TokenRenewal.h"
#include "tests/support/TestService.h"

namespace glyphwell::testing {
namespace {

// Spelled out here instead of taken from the client's constants, so a path changed there makes the
// tests fail.
constexpr std::string_view TokenPath = "/oauth/2.0/token";
// The endpoint of kind 0, which is the kind used wherever a reply is queued on this path.
constexpr std::string_view GeneralPath = "/rest/2.0/ocr/v1/general_basic";
// The boundary depends only on the clock value, so a fixed one lets the tests predict the request
// body to the byte.
const LocalDateTime Clock{2019, 11, 1, 12, 0, 0, 0};

// One service for the whole suite: starting it makes certificates, which takes a while.
class ClientTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { service_ = std::make_unique<TestService>(); }
    static void TearDownTestSuite() { service_.reset(); }
    // The service outlives the single test, so replies and recorded requests must be cleared
    // before each one; the counts of requests below rely on it.
    void SetUp() override { service_->Reset(); }

    static TestService& Service() { return *service_; }
    static RecognitionClient Client() {
        // The client gets a function instead of an endpoint and calls it when a request is made.
        // It needs no capture because service_ is static; the port and the certificate file are
        // those of the running service.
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
    // The message of the Error that `call` fails with, or "(no failure)".
    template <class Call>
    static std::string FailureOf(Call call) {
        // Only Error is turned into text. An exception of another type passes through and fails
        // the test, and the fixed text at the end keeps a call that did not throw from looking
        // like an empty message.
        try {
            call();
        } catch (const Error& error) {
            return error.what();
        }
        return "(no failure)";
    }

private:
    static std::unique_ptr<TestService> service_;
};

// A static member that is not inline needs this definition outside the class, or the program would
// not link.
std::unique_ptr<TestService> ClientTest::service_;

// A 3×2 32-bit picture whose pixels all differ.
PreviewBitmap Pattern() {
    PreviewBitmap picture = PreviewBitmap::White32(3, 2);
    // The 24 bytes run from 1 to 23 × 7 + 1 = 162, so none wraps and no two are equal; a swapped
    // channel, pixel or row changes the request body.
    for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
        picture.pixels[i] = static_cast<std::uint8_t>(i * 7 + 1);
    }
    return picture;
}

TEST_F(ClientTest, TokenRequestPostsTheCredentialsInAMultipartFormBoundedByTheClock) {
    // The reply has to be queued before the call, which returns only once the exchange is over.
    Service().QueueReply(TokenPath, Reply(R"({"access_token":"24.abc","expires_in":2592000})"));
    const std::optional<std::string> token = Client().FetchToken({u"key 1", u"秘密=x"}, Clock);
    EXPECT_EQ(token, "24.abc");

    const std::vector<RecordedRequest> requests = Service().Requests();
    ASSERT_EQ(requests.size(), 1U);
    EXPECT_EQ(requests[0].RequestLine(), "POST /oauth/2.0/token HTTP/1.0");
    const std::string boundary = MultipartBoundary(Clock);
    EXPECT_NE(
        requests[0].Head().find("Content-Type: " + TokenRequestContentType(boundary) + "\r\n"),
        std::string::npos);
    // The second credential has characters above U+00FF and an "=", so the comparison also covers
    // the encoded values on their way through the client.
    EXPECT_EQ(requests[0].Body(), BuildTokenRequestBody(boundary, u"key 1", u"秘密=x"));
}

TEST_F(ClientTest, TokenReplyWithoutTheKeyGivesNoTokenAndAnUnclosedOneTheEmptyToken) {
    struct Case {
        const char* reply;
        std::optional<std::string> token;
    };
    // A reply without the key gives no token, while a key whose string is never closed gives an
    // empty one; callers can tell the two apart by whether the optional holds a value. The last
    // case shows that the key may come later in the object and have a space after its colon.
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
    // The status decides: the message is the status line, and the JSON in the body does not appear
    // in it.
    Service().QueueReply(TokenPath, Reply(R"({"error":"invalid_client"})", 401));
    EXPECT_EQ(FailureOf([] {
                  Client().FetchToken({u"k", u"s"}, Clock);
              }),
              "HTTP/1.1 401 Unauthorized");
}

TEST_F(ClientTest, RecognitionPostsThePayloadToTheKindsEndpointWithTheTokenAsGiven) {
    const PreviewBitmap picture = Pattern();
    const PageBuffer expected = BuildBitmapRequestBody(picture);
    for (int kind = 0; kind < static_cast<int>(RecognitionKinds.size()); ++kind) {
        SCOPED_TRACE(kind);
        // Clears the request of the previous kind, so that exactly one is expected in each round.
        Service().Reset();
        RecognitionClient client = Client();
        client.Recognise(picture, kind, "24.a b&c");
        const std::vector<RecordedRequest> requests = Service().Requests();
        ASSERT_EQ(requests.size(), 1U);
        // The token goes into the query nearly untouched: the space becomes %20, as a request line
        // cannot hold one, but "&" stays as it is. A token with such a character is therefore not
        // escaped for the query.
        EXPECT_EQ(requests[0].RequestLine(), "POST " +
                                                 std::string(RecognitionKinds[kind].endpointPath) +
                                                 "?access_token=24.a%20b&c HTTP/1.0");
        EXPECT_NE(requests[0].Head().find("Content-Type: application/x-www-form-urlencoded\r\n"),
                  std::string::npos);
        // The small picture fits as a bitmap, so the body must be the same for every kind; only
        // the path changes.
        EXPECT_EQ(requests[0].Body(), expected.View());
    }
}

TEST_F(ClientTest, APictureTooLargeInEveryFormatIsNotSent) {
    // Noise of 4000 × 3000: over the limit as bitmap, as PNG and as JPEG down to quality 60.
    PreviewBitmap noise = PreviewBitmap::White32(4000, 3000);
    // A fixed start makes the same noise on each run, and unsigned arithmetic wraps without error.
    // The top byte is used because the low bits of such a generator repeat after short periods.
    std::uint32_t state = 1;
    for (std::uint8_t& byte : noise.pixels) {
        state = state * 1664525u + 1013904223u;
        byte = static_cast<std::uint8_t>(state >> 24);
    }
    // The outcome reports this by a flag and not by an exception, with no lines, and the service
    // must not have seen any request.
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
    // Result lines come back unescaped, so \" turns into a plain quote. When there are none,
    // because the list is empty or the reply is an error, the whole reply becomes the single line
    // and the user still sees what the service said.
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
    // Counts the calls of the endpoint function. The second one throws, so the token request fails
    // while the recognitions before and after it succeed.
    int reads = 0;
    RecognitionClient client([&]() -> ServiceEndpoint {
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
    // Three calls and three reads mean that building the client reads nothing and no endpoint is
    // kept. Only two requests arrive, and the failure does not affect the next call.
    EXPECT_EQ(reads, 3);
    EXPECT_EQ(Service().Requests().size(), 2U);
}

// The window's part in a renewal, without a window: the token field is a string, and the
// renewal makes the normal token request through the same client.
class FieldKeeper final : public TokenKeeper {
public:
    // The client is held by reference and must outlive the keeper.
    FieldKeeper(RecognitionClient& client, std::string initialField)
        : client_(client), field(std::move(initialField)) {}

    // Empties the field at once, so a renewal that brings no token leaves it empty and the refused
    // token does not return.
    void Forget() override {
        ++forgotten;
        field.clear();
    }
    std::optional<std::string> Renew() override {
        ++renewed;
        const std::optional<std::string> token = client_.FetchToken({u"k", u"s"}, Clock);
        // The field changes only when a token came back; the result is passed on either way, so
        // the caller can tell whether to repeat the recognition.
        if (token) {
            field = *token;
        }
        return token;
    }

private:
    RecognitionClient& client_;

public:
    // Public, as Press passes it in as the first token and the tests read it afterwards.
    std::string field;
    int forgotten = 0;
    int renewed = 0;
};

class Renewal : public ClientTest {
protected:
    RecognitionOutcome Press(FieldKeeper& keeper) {
        // Lives until both attempts are over, because the lambda below holds it by reference. The
        // token comes in as an argument, since the second attempt uses another one.
        const PreviewBitmap picture = Pattern();
        return RecogniseRenewingRefusedToken(
            [&](std::string_view token) { return client_.Recognise(picture, 0, token); },
            keeper.field, keeper);
    }
    // The request lines the service saw, in order.
    static std::vector<std::string> Lines() {
        // Token and recognition requests share one list, so it shows their order as well as their
        // number.
        std::vector<std::string> lines;
        for (const RecordedRequest& request : Service().Requests()) {
            lines.push_back(request.RequestLine());
        }
        return lines;
    }

    // One client serves the recognitions and the keeper's token request, as each test hands this
    // member to its FieldKeeper.
    RecognitionClient client_ = Client();
};

constexpr const char* Result = R"({"words_result":[{"words":"Glyphwell"}]})";

TEST_F(Renewal, ARefusedTokenIsForgottenRenewedOnceAndTheRecognitionRepeatedWithTheNewOne) {
    for (const int code : {110, 111}) {
        SCOPED_TRACE(code);
        Service().Reset();
        // The refusal of the old token must leave the queued result for the second attempt: had
        // the first one received it, the press would have ended after a single request.
        Service().RevokeToken("24.old", code);
        Service().QueueReply(TokenPath, Reply(R"({"access_token":"24.new"})"));
        Service().QueueReply(GeneralPath, Reply(Result));
        FieldKeeper keeper(client_, "24.old");
        const RecognitionOutcome outcome = Press(keeper);
        EXPECT_EQ(outcome.lines, std::vector<std::string>{"Glyphwell"});
        EXPECT_FALSE(outcome.tokenRefused);
        EXPECT_EQ(keeper.forgotten, 1);
        EXPECT_EQ(keeper.renewed, 1);
        EXPECT_EQ(keeper.field, "24.new");
        // The order matters: the refused attempt, then the token request, then the repeat with the
        // new token in its query.
        EXPECT_EQ(Lines(),
                  (std::vector<std::string>{
                      "POST /rest/2.0/ocr/v1/general_basic?access_token=24.old HTTP/1.0",
                      "POST /oauth/2.0/token HTTP/1.0",
                      "POST /rest/2.0/ocr/v1/general_basic?access_token=24.new HTTP/1.0"}));
    }
}

TEST_F(Renewal, WhenTheNewTokenIsRefusedTooItsReplyIsTheOutcomeAndNothingMoreIsTried) {
    Service().RevokeToken("24.old");
    // The second token is refused with another code than the first, so the 111 in the outcome
    // proves that it is the reply to the repeat.
    Service().RevokeToken("24.new", 111);
    Service().SetDefaultReply(TokenPath, Reply(R"({"access_token":"24.new"})"));
    FieldKeeper keeper(client_, "24.old");
    const RecognitionOutcome outcome = Press(keeper);
    EXPECT_EQ(outcome.lines,
              std::vector<std::string>{R"({"error_code":111,"error_msg":"Access token expired"})"});
    EXPECT_TRUE(outcome.tokenRefused);
    EXPECT_EQ(keeper.renewed, 1);
    // Recognition, token request and one repeat make three; a second renewal would add to them.
    EXPECT_EQ(Lines().size(), 3U);
}

TEST_F(Renewal, WithoutANewTokenTheFirstReplyStands) {
    Service().RevokeToken("24.old");
    Service().QueueReply(TokenPath, Reply(R"({"error":"invalid_client"})"));
    FieldKeeper keeper(client_, "24.old");
    const RecognitionOutcome outcome = Press(keeper);
    // The two raw literals are joined into one string, the reply to the first attempt. It stays
    // the outcome because the token reply holds no token to repeat with.
    EXPECT_EQ(outcome.lines, std::vector<std::string>{
                                 R"({"error_code":110,"error_msg":"Access token invalid or no )"
                                 R"(longer valid"})"});
    EXPECT_EQ(keeper.forgotten, 1);
    // The refused token was cleared before the renewal and nothing replaced it.
    EXPECT_EQ(keeper.field, "");
    // The first recognition and the token request; without a token there is no repeat.
    EXPECT_EQ(Lines().size(), 2U);
}

TEST_F(Renewal, NoRenewalForAnAcceptedTokenAnEmptyOneOrATextThatOnlyMentionsTheCode) {
    struct Case {
        const char* label;
        const char* token;
        const char* reply;
    };
    // An empty token is not renewed even when the reply carries code 110. In the third case the
    // text "error_code":110 stands inside a recognised word, so a plain search of the reply for it
    // would take a good result for a refusal. The last case shows that an error code alone is not
    // enough; it has to be one of those for a refused token.
    const Case cases[] = {
        {"accepted", "24.ok", Result},
        {"empty token", "", R"({"error_code":110,"error_msg":"Access token invalid"})"},
        {"recognised text", "24.ok",
         R"({"words_result":[{"words":""error_code":110"}],"words_result_num":1})"},
        {"other error", "24.ok", R"({"error_code":216202,"error_msg":"image size error"})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Service().Reset();
        Service().QueueReply(GeneralPath, Reply(c.reply));
        FieldKeeper keeper(client_, c.token);
        // The outcome is left aside here: the keeper's counters, its untouched field and the
        // single request show that no renewal began.
        Press(keeper);
        EXPECT_EQ(keeper.forgotten, 0);
        EXPECT_EQ(keeper.renewed, 0);
        EXPECT_EQ(keeper.field, c.token);
        EXPECT_EQ(Lines().size(), 1U);
    }
}

}  // namespace
}  // namespace glyphwell::testing
