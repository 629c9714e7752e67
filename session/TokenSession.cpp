#include "session/TokenSession.h"

#include <exception>
#include <utility>

#include "common/Errors.h"
#include "common/ProductSettings.h"
#include "common/Utf8Text.h"
#include "store/LocalClock.h"
#include "store/SettingsLock.h"
#include "store/TokenCache.h"

namespace glyphwell {
namespace {

// Renewal for a caller without a token field: a new token is fetched and kept, and a
// failure of that leaves the first reply standing.
class CacheOnlyHolder final : public TokenHolder {
public:
    CacheOnlyHolder(const TokenSession& session, const Credentials& credentials,
                    std::string* keepFailure)
        : session_(session), credentials_(credentials), keepFailure_(keepFailure) {}

    void Forget() override {}

    std::optional<std::string> Renew() override {
        try {
            return session_.FetchToken(credentials_, keepFailure_);
        } catch (const Error&) {
            return std::nullopt;
        }
    }

private:
    const TokenSession& session_;
    const Credentials& credentials_;
    std::string* keepFailure_;
};

}  // namespace

std::string TokenRequestFailedMessage() {
    return "获取token出错,请联系客服" + std::string(settings::SupportContact);
}

TokenSession::TokenSession(const RecognitionClient& client, std::filesystem::path cacheFile,
                           std::filesystem::path settingsFile)
    : client_(client), cacheFile_(std::move(cacheFile)), settingsFile_(std::move(settingsFile)) {}

std::optional<std::string> TokenSession::CachedToken() const {
    return ReadTokenCache(cacheFile_, LocalSecondsNow());
}

TokenReply TokenSession::RequestToken(const CredentialsSource& keys, TokenRequestView& view) const {
    RequireReadableSecretKey(keys().secretKey, settingsFile_);
    view.Begin();
    std::optional<std::string> token;
    Credentials credentials;
    try {
        credentials = keys();
        const TokenCredentials sent{Utf16FromUtf8(credentials.appId),
                                    Utf16FromUtf8(credentials.secretKey)};
        // The multipart boundary comes from the clock as the exchange starts.
        token = view.Run([&] { return client_.FetchToken(sent, LocalNow()); });
    } catch (const Abort&) {
        throw;
    } catch (const std::exception&) {
        return {TokenReply::End::ExchangeFailed, {}, TokenRequestFailedMessage(), {}};
    }
    if (!token) {
        return {TokenReply::End::NoToken, {}, std::string(EmptyTokenMessage), {}};
    }
    return {TokenReply::End::Received, std::move(*token), {}, std::move(credentials)};
}

TokenReply TokenSession::RequestToken(const Credentials& credentials) const {
    TokenRequestView atOnce;
    return RequestToken([&] { return credentials; }, atOnce);
}

bool TokenSession::Keep(std::string_view token, const Credentials& fetchedWith) const {
    // Under the lock a change of keys (which forgets the token) comes wholly before or after.
    const SettingsLock lock(settingsFile_);
    const Credentials stored = LoadCredentials(settingsFile_);
    if (stored.appId != fetchedWith.appId || stored.secretKey != fetchedWith.secretKey) {
        return false;
    }
    SaveTokenCache(cacheFile_, token, LocalSecondsNow() + TokenLifetimeSeconds);
    return true;
}

void TokenSession::Forget() const {
    SaveTokenCache(cacheFile_, {}, LocalSecondsNow());
}

std::string TokenSession::FetchToken(const Credentials& credentials,
                                     std::string* keepFailure) const {
    const TokenReply reply = RequestToken(credentials);
    if (reply.end != TokenReply::End::Received) {
        throw Error(reply.message);
    }
    try {
        // Keys changed by another run meanwhile: this run still goes on with the keys it
        // started with, but their token is not kept for the next.
        static_cast<void>(Keep(reply.token, reply.sentWith));
    } catch (const Error& error) {
        if (keepFailure == nullptr) {
            throw;
        }
        *keepFailure = error.what();
    }
    return reply.token;
}

RecognitionOutcome TokenSession::Recognise(const RecognitionAttempt& attempt,
                                           std::string_view token, TokenHolder& holder) const {
    RecognitionOutcome first = attempt(token);
    if (!first.tokenRefused || token.empty()) {
        return first;
    }
    holder.Forget();
    Forget();
    const std::optional<std::string> renewed = holder.Renew();
    if (!renewed || renewed->empty()) {
        return first;
    }
    return attempt(*renewed);
}

RecognitionOutcome TokenSession::Recognise(const RecognitionAttempt& attempt,
                                           std::string_view token, const Credentials& credentials,
                                           std::string* keepFailure) const {
    CacheOnlyHolder holder(*this, credentials, keepFailure);
    return Recognise(attempt, token, holder);
}

}  // namespace glyphwell
