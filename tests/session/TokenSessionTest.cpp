// The access token of a run, without a display: the token request and what it gives, what
// set.dat holds after each step, and the renewal of a token the service refuses, against the
// local HTTPS test service.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/Errors.h"
#include "common/ProductSettings.h"
#include "imaging/PreviewBitmap.h"
#include "service/RecognitionClient.h"
#include "session/TokenSession.h"
#include "store/LocalClock.h"
#include "store/TokenCache.h"
#include "tests/session/RecordingView.h"
#include "tests/support/FailureOf.h"
#include "tests/support/ProcessEnvironment.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/TestService.h"

namespace glyphwell::testing {
namespace {

// Replies are queued per path, and the same paths appear in the request lines the tests expect.
constexpr std::string_view TokenPath = "/oauth/2.0/token";
constexpr std::string_view GeneralPath = "/rest/2.0/ocr/v1/general_basic";
constexpr const char* Result = R"({"words_result":[{"words":"Glyphwell"}]})";
// SetUp writes this pair to Config.ini, so a token kept under it is accepted until a test rewrites
// the settings.
const Credentials Keys{"k", "s"};

// One service for the whole suite: starting it makes certificates, which takes a while.
// Each test has its own folder for set.dat and its own per-user key.
class TokenSessionTest : public ::testing::Test {
protected:
    // TokenRenewal inherits this, so each of the two suites starts a service of its own, and the
    // first is gone before the second begins.
    static void SetUpTestSuite() { service_ = std::make_unique<TestService>(); }
    static void TearDownTestSuite() { service_.reset(); }
    // Runs before each test because the service is shared: replies and requests left by one test
    // would otherwise show up in the next.
    void SetUp() override {
        service_->Reset();
        SetVariable("XDG_DATA_HOME", (folder_ / "data").string());
        // The settings hold the keys the tokens are fetched with (in the clear, as by hand).
        WriteSettings(Keys);
    }
    // Replaces the whole of Config.ini. Binary mode keeps the CR LF line ends as written, and the
    // temporary stream closes the file at the end of the statement, before a session can read it.
    void WriteSettings(const Credentials& keys) const {
        std::ofstream(folder_ / "Config.ini", std::ios::binary)
            << "[参数]\r\nAppID=" << keys.appId << "\r\nSecretKey=" << keys.secretKey << "\r\n";
    }

    static TestService& Service() { return *service_; }
    static TestReply Reply(std::string body, int status = 200) {
        TestReply reply;
        reply.status = status;
        reply.body = std::move(body);
        return reply;
    }
    // The request lines the service saw, in order.
    static std::vector<std::string> Lines() {
        std::vector<std::string> lines;
        for (const RecordedRequest& request : Service().Requests()) {
            lines.push_back(request.RequestLine());
        }
        return lines;
    }
    // set.dat's token as the next start would read it.
    std::optional<std::string> NextStartsToken() const {
        // Two kinds of "nothing" must be told apart: std::nullopt when no token is in force (say,
        // after Forget), and an empty string when an empty token was kept and its time still runs.
        return ReadTokenCache(CacheFile(), LocalSecondsNow());
    }
    std::filesystem::path CacheFile() const { return folder_ / "set.dat"; }

    // Must stay declared before session_, whose initialiser uses both folder_ and client_: members
    // are initialised in the order of their declaration.
    TemporaryFolder folder_;
    // The function asks for the port when the client calls it, so it needs service_ to be alive
    // then; service_ is static, hence the empty capture.
    RecognitionClient client_{[] {
        return ServiceEndpoint{"127.0.0.1", service_->HttpsPort(), service_->CaFile()};
    }};
    TokenSession session_{client_, folder_ / "set.dat", folder_ / "Config.ini"};

private:
    static std::unique_ptr<TestService> service_;
};

std::unique_ptr<TestService> TokenSessionTest::service_;

TEST_F(TokenSessionTest, ATokenRequestEndsInOneOfThreeWaysAndKeepsNothingByItself) {
    struct Case {
        const char* label;
        TestReply reply;
        TokenReply::End end;
        std::string token;
        std::string message;
    };
    const std::string failed = "获取token出错,请联系客服" + std::string(settings::SupportContact);
    // The second case has the member but no closing quote, and counts as received with an empty
    // token. The third and fourth share one body: with status 200 it means NoToken, with 401
    // ExchangeFailed, so the status decides before the body does.
    const Case cases[] = {
        {"token", Reply(R"({"access_token":"24.abc"})"), TokenReply::End::Received, "24.abc", ""},
        {"unclosed token", Reply(R"({"access_token":"24.abc)"), TokenReply::End::Received, "", ""},
        {"no token", Reply(R"({"error":"invalid_client"})"), TokenReply::End::NoToken, "",
         "取得的token为空"},
        {"error status", Reply(R"({"error":"invalid_client"})", 401),
         TokenReply::End::ExchangeFailed, "", failed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Empties the list of requests, so that Lines() below holds just the one made by this
        // case.
        Service().Reset();
        Service().QueueReply(TokenPath, c.reply);
        const TokenReply reply = session_.RequestToken(Keys);
        EXPECT_EQ(reply.end, c.end);
        EXPECT_EQ(reply.token, c.token);
        EXPECT_EQ(reply.message, c.message);
        EXPECT_EQ(Lines(), std::vector<std::string>{"POST /oauth/2.0/token HTTP/1.0"});
        EXPECT_FALSE(std::filesystem::exists(CacheFile()));
    }
}

TEST_F(TokenSessionTest, TheViewBeginsBeforeTheExchangeAndTheKeysAreReadAgainAfterIt) {
    RecordingView view;
    int reads = 0;
    const TokenReply reply = session_.RequestToken(
        [&]() -> Credentials {
            // The key reader writes into the view's own list, which puts its reads and the view's
            // calls into one sequence.
            view.calls.push_back("keys");
            // The two reads give different AppIDs, so the request body shows which of them was
            // sent.
            return ++reads == 1 ? Credentials{"before", "s"} : Credentials{"after", "s"};
        },
        view);
    EXPECT_EQ(reply.end, TokenReply::End::Received);
    // The first read comes before Begin, so keys that cannot be read stop the request before the
    // view shows anything. The second comes after Begin and supplies what Run sends.
    EXPECT_EQ(view.calls, (std::vector<std::string>{"keys", "begin", "keys", "run"}));
    const std::vector<RecordedRequest> requests = Service().Requests();
    ASSERT_EQ(requests.size(), 1U);
    // The blank line before and the line end after make the match a whole value, not a piece of a
    // longer one.
    EXPECT_NE(requests[0].Body().find("\r\n\r\nafter\r\n"), std::string::npos)
        << requests[0].Body();
}

TEST_F(TokenSessionTest, ATokenIsKeptOnlyWhileTheSettingsHoldTheKeysItWasFetchedWith) {
    struct Case {
        const char* label;
        Credentials stored;
        bool kept;
    };
    for (const Case& c : {Case{"the same keys", Keys, true},
                          Case{"another AppID", {"other", Keys.secretKey}, false},
                          Case{"another SecretKey", {Keys.appId, "other"}, false},
                          Case{"no keys", {"", ""}, false}}) {
        SCOPED_TRACE(c.label);
        WriteSettings(Keys);
        // Each case starts from a stored token, so a refused Keep can be seen to leave the old one
        // in place and not merely to write nothing new.
        ASSERT_TRUE(session_.Keep("24.before", Keys));
        WriteSettings(c.stored);  // another run changed them meanwhile
        EXPECT_EQ(session_.Keep("24.fetched", Keys), c.kept);
        EXPECT_EQ(NextStartsToken(), c.kept ? "24.fetched" : "24.before");
    }
}

TEST_F(TokenSessionTest, ATokenThatCannotBeKeptIsStillTheRunsWhenTheCallerSaysWhereToTell) {
    // A plain file in the place of the parent folder makes the write fail even for root, whom file
    // permissions would not stop.
    std::ofstream(folder_ / "plain") << "a file where the cache folder should be";
    const std::filesystem::path cache = folder_ / "plain" / "set.dat";
    const TokenSession session(client_, cache, folder_ / "Config.ini");
    // A default reply, not a queued one, because the token is fetched twice below.
    Service().SetDefaultReply(TokenPath, Reply(R"({"access_token":"24.fetched"})"));
    std::string keepFailure;
    EXPECT_EQ(session.FetchToken(Keys, &keepFailure), "24.fetched");
    EXPECT_EQ(keepFailure, "Cannot create file \"" + cache.string() + "\". Not a directory");
    // Without a string to put the message in, the same failure is thrown, and the fetched token
    // does not reach the caller.
    EXPECT_EQ(FailureOf([&] { session.FetchToken(Keys); }), keepFailure) << "no one to tell";
}

// A failed exchange comes back as End::ExchangeFailed, but Abort must leave RequestToken as an
// exception, so that a caller does not take a closing window for a service error.
TEST_F(TokenSessionTest, AbortFromTheExchangePassesThroughAsTheWindowCloses) {
    class ClosingView final : public TokenRequestView {
        std::optional<std::string> Run(const TokenExchange&) override { throw Abort(); }
    } view;
    EXPECT_THROW(session_.RequestToken([] { return Keys; }, view), Abort);
}

TEST_F(TokenSessionTest, KeepStoresTheTokenForTwentyEightDaysAndForgetEndsItAtOnce) {
    const std::int64_t before = LocalSecondsNow();
    ASSERT_TRUE(session_.Keep("24.kept", Keys));
    const std::int64_t after = LocalSecondsNow();
    EXPECT_EQ(ReadTokenCache(CacheFile(), after + TokenLifetimeSeconds - 1), "24.kept");
    EXPECT_EQ(ReadTokenCache(CacheFile(), before + TokenLifetimeSeconds), std::nullopt);
    EXPECT_EQ(session_.CachedToken(), "24.kept");

    session_.Forget();
    EXPECT_EQ(session_.CachedToken(), std::nullopt);
    // Seen from a second before the test began, the file's time has not run out yet. The empty
    // string therefore shows that the token itself is gone, where an expired file would give
    // std::nullopt.
    EXPECT_EQ(ReadTokenCache(CacheFile(), before - 1), "") << "no token line, only the time";
}

TEST_F(TokenSessionTest, FetchTokenKeepsWhatCameOrThrowsTheRequestsMessage) {
    Service().QueueReply(TokenPath, Reply(R"({"access_token":"24.fetched"})"));
    EXPECT_EQ(session_.FetchToken(Keys), "24.fetched");
    EXPECT_EQ(NextStartsToken(), "24.fetched");

    // Removes what the successful fetch stored, so that the check for the file further down proves
    // that neither failure wrote one.
    std::filesystem::remove(CacheFile());
    Service().QueueReply(TokenPath, Reply(R"({"error":"invalid_client"})"));
    EXPECT_EQ(FailureOf([&] { session_.FetchToken(Keys); }), "取得的token为空");
    Service().QueueReply(TokenPath, Reply("", 500));
    EXPECT_EQ(FailureOf([&] { session_.FetchToken(Keys); }),
              "获取token出错,请联系客服" + std::string(settings::SupportContact));
    EXPECT_FALSE(std::filesystem::exists(CacheFile()));

    // An empty token is a token: kept as the time line alone.
    Service().QueueReply(TokenPath, Reply(R"({"access_token":"24.unclosed)"));
    // The unclosed value counts as received, so FetchToken returns and keeps an empty string where
    // a reply without a token would make it throw.
    EXPECT_EQ(session_.FetchToken(Keys), "");
    EXPECT_EQ(NextStartsToken(), "");
}

// The window's part in a renewal, without a window: the token field is a string, and the
// renewal makes the normal token request through the same session.
class FieldHolder final : public TokenHolder {
public:
    FieldHolder(const TokenSession& session, std::string initialField)
        : session_(session), field(std::move(initialField)) {}

    // Clears the field alone. Ending the token in set.dat is left to the session, which the tests
    // below check through NextStartsToken.
    void Forget() override {
        ++forgotten;
        field.clear();
    }
    std::optional<std::string> Renew() override {
        ++renewed;
        const TokenReply reply = session_.RequestToken(Keys);
        // std::nullopt tells the session that there is no new token, so it does not repeat the
        // recognition and the first reply stands.
        if (reply.end != TokenReply::End::Received) {
            return std::nullopt;
        }
        field = reply.token;
        // The holder stores the new token itself. Keep succeeds because Config.ini still holds the
        // keys the token was requested with.
        EXPECT_TRUE(session_.Keep(reply.token, Keys));
        return reply.token;
    }

private:
    const TokenSession& session_;

public:
    std::string field;
    int forgotten = 0;
    int renewed = 0;
};

// A 3×2 32-bit picture whose pixels all differ.
PreviewBitmap Pattern() {
    PreviewBitmap picture = PreviewBitmap::White32(3, 2);
    // The picture has 3 * 2 * 4 = 24 bytes, so the values run from 1 to 23 * 7 + 1 = 162. They
    // stay below 256, the cast wraps nothing, and no two bytes are equal.
    for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
        picture.pixels[i] = static_cast<std::uint8_t>(i * 7 + 1);
    }
    return picture;
}

class TokenRenewal : public TokenSessionTest {
protected:
    // The token is a parameter and not captured, which lets the session run the same recognition
    // again with another token. The function captures this, so it must not outlive the test.
    RecognitionAttempt Attempt() {
        return [this](std::string_view token) { return client_.Recognise(picture_, 0, token); };
    }
    RecognitionOutcome Press(FieldHolder& holder) {
        return session_.Recognise(Attempt(), holder.field, holder);
    }

    const PreviewBitmap picture_ = Pattern();
};

TEST_F(TokenRenewal, ARefusedTokenIsForgottenRenewedOnceAndTheRecognitionRepeatedWithTheNewOne) {
    for (const int code : {110, 111}) {
        SCOPED_TRACE(code);
        Service().Reset();
        // Puts the old token into set.dat, so that the check at the end sees it replaced and not
        // just written.
        ASSERT_TRUE(session_.Keep("24.old", Keys));
        Service().RevokeToken("24.old", code);
        Service().QueueReply(TokenPath, Reply(R"({"access_token":"24.new"})"));
        Service().QueueReply(GeneralPath, Reply(Result));
        FieldHolder holder(session_, "24.old");
        const RecognitionOutcome outcome = Press(holder);
        EXPECT_EQ(outcome.lines, std::vector<std::string>{"Glyphwell"});
        // The flag describes the reply that became the outcome: the first one was refused, but the
        // repeated one was accepted.
        EXPECT_FALSE(outcome.tokenRefused);
        EXPECT_EQ(holder.forgotten, 1);
        EXPECT_EQ(holder.renewed, 1);
        EXPECT_EQ(holder.field, "24.new");
        EXPECT_EQ(NextStartsToken(), "24.new");
        EXPECT_EQ(Lines(),
                  (std::vector<std::string>{
                      "POST /rest/2.0/ocr/v1/general_basic?access_token=24.old HTTP/1.0",
                      "POST /oauth/2.0/token HTTP/1.0",
                      "POST /rest/2.0/ocr/v1/general_basic?access_token=24.new HTTP/1.0"}));
    }
}

TEST_F(TokenRenewal, WhenTheNewTokenIsRefusedTooItsReplyIsTheOutcomeAndNothingMoreIsTried) {
    Service().RevokeToken("24.old");
    Service().RevokeToken("24.new", 111);
    // As a default reply this would serve a second renewal too, so the count of three requests
    // shows that none was tried.
    Service().SetDefaultReply(TokenPath, Reply(R"({"access_token":"24.new"})"));
    FieldHolder holder(session_, "24.old");
    const RecognitionOutcome outcome = Press(holder);
    // A refusal that stands is handed on as text: the reply's body becomes the only line of the
    // outcome.
    EXPECT_EQ(outcome.lines,
              std::vector<std::string>{R"({"error_code":111,"error_msg":"Access token expired"})"});
    EXPECT_TRUE(outcome.tokenRefused);
    EXPECT_EQ(holder.renewed, 1);
    EXPECT_EQ(Lines().size(), 3U);
}

TEST_F(TokenRenewal, WithoutANewTokenTheFirstReplyStandsAndSetDatHoldsNoToken) {
    ASSERT_TRUE(session_.Keep("24.old", Keys));
    Service().RevokeToken("24.old");
    Service().QueueReply(TokenPath, Reply(R"({"error":"invalid_client"})"));
    FieldHolder holder(session_, "24.old");
    const RecognitionOutcome outcome = Press(holder);
    EXPECT_EQ(outcome.lines, std::vector<std::string>{
                                 R"({"error_code":110,"error_msg":"Access token invalid or no )"
                                 R"(longer valid"})"});
    EXPECT_EQ(holder.forgotten, 1);
    EXPECT_EQ(holder.field, "");
    // The holder cleared only its field, so it was the session that ended the token in set.dat,
    // before it was known whether a new one would come.
    EXPECT_EQ(NextStartsToken(), std::nullopt);
    // The refused recognition and the token request; without a new token there is no third.
    EXPECT_EQ(Lines().size(), 2U);
}

TEST_F(TokenRenewal, NoRenewalForAnAcceptedTokenAnEmptyOneOrATextThatOnlyMentionsTheCode) {
    struct Case {
        const char* label;
        const char* token;
        const char* reply;
    };
    // An empty token is not renewed even when the reply carries code 110. The recognised text
    // contains the exact characters "error_code":110 inside words_result, so finding them
    // somewhere in the reply must not be enough to count as a refusal.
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
        ASSERT_TRUE(session_.Keep(c.token, Keys));
        Service().QueueReply(GeneralPath, Reply(c.reply));
        FieldHolder holder(session_, c.token);
        Press(holder);
        EXPECT_EQ(holder.forgotten, 0);
        EXPECT_EQ(holder.renewed, 0);
        EXPECT_EQ(holder.field, c.token);
        EXPECT_EQ(NextStartsToken(), c.token) << "set.dat as it was";
        EXPECT_EQ(Lines().size(), 1U);
    }
}

TEST_F(TokenRenewal, WithoutATokenFieldTheRenewalFetchesAndKeepsAndItsFailureLeavesTheFirstReply) {
    // A script's run: set.dat is where the token is held.
    ASSERT_TRUE(session_.Keep("24.old", Keys));
    Service().RevokeToken("24.old");
    Service().QueueReply(TokenPath, Reply(R"({"access_token":"24.new"})"));
    Service().QueueReply(GeneralPath, Reply(Result));
    // Given keys in place of a holder, the session fetches the new token and stores it in set.dat
    // by itself.
    EXPECT_EQ(session_.Recognise(Attempt(), "24.old", Keys).lines,
              std::vector<std::string>{"Glyphwell"});
    EXPECT_EQ(NextStartsToken(), "24.new");

    // The second half builds on the first: set.dat still holds "24.new", which is now the token to
    // be refused.
    Service().Reset();
    Service().RevokeToken("24.new");
    Service().QueueReply(TokenPath, Reply("", 500));
    // FetchToken throws when the service answers 500, but here that error must not reach the
    // caller: the refused reply is returned, and set.dat no longer gives a token.
    const RecognitionOutcome outcome = session_.Recognise(Attempt(), "24.new", Keys);
    EXPECT_TRUE(outcome.tokenRefused);
    EXPECT_EQ(NextStartsToken(), std::nullopt);
    EXPECT_EQ(Lines(), (std::vector<std::string>{
                           "POST /rest/2.0/ocr/v1/general_basic?access_token=24.new HTTP/1.0",
                           "POST /oauth/2.0/token HTTP/1.0"}));
}

}  // namespace
}  // namespace glyphwell::testing
