#include "app/RecognisePictureFile.h"

#include <exception>
#include <optional>

#include "common/Errors.h"
#include "common/ProductSettings.h"
#include "common/Utf8Text.h"
#include "imaging/PictureFile.h"
#include "localocr/LocalRecognizer.h"
#include "service/EngineChoice.h"
#include "service/RecognitionClient.h"
#include "service/TokenRenewal.h"
#include "store/Credentials.h"
#include "store/LocalClock.h"
#include "store/TokenCache.h"

namespace glyphwell {
namespace {

// The token the window would fetch at a press with an empty token field, cached the same
// way. Unlike the window, which goes on to an exchange that cannot succeed, a script stops
// here with the window's text for the failure.
std::string FetchAndCacheToken(const RecognitionClient& client, const Credentials& credentials) {
    std::optional<std::string> token;
    try {
        token = client.FetchToken(
            {Utf16FromUtf8(credentials.appId), Utf16FromUtf8(credentials.secretKey)}, LocalNow());
    } catch (const std::exception&) {
        throw Error("获取token出错,请联系客服" + std::string(settings::SupportContact));
    }
    if (!token) {
        throw Error("取得的token为空");
    }
    SaveTokenCache(TokenCachePath(), *token, LocalSecondsNow() + TokenLifetimeSeconds);
    return *token;
}

// set.dat, for the renewal of a token the service refuses, as the window renews it.
class ScriptTokenKeeper final : public TokenKeeper {
public:
    ScriptTokenKeeper(const RecognitionClient& client, const Credentials& credentials)
        : client_(client), credentials_(credentials) {}

    void Forget() override { SaveTokenCache(TokenCachePath(), {}, LocalSecondsNow()); }

    std::optional<std::string> Renew() override {
        try {
            return FetchAndCacheToken(client_, credentials_);
        } catch (const Error&) {
            return std::nullopt;  // the first reply stands, as in the window
        }
    }

private:
    const RecognitionClient& client_;
    const Credentials& credentials_;
};

}  // namespace

std::vector<std::string> RecognisePictureFile(const std::filesystem::path& file, int kind) {
    const PreviewBitmap picture = LoadPictureFileByContent(file);
    const Credentials credentials = LoadCredentials(SettingsFilePath());
    std::string token = ReadTokenCache(TokenCachePath(), LocalSecondsNow()).value_or(std::string());
    if (UsesBuiltInEngine(token, credentials.appId)) {
        return LocalRecognizer().Recognise(picture);
    }
    RecognitionClient client;
    if (token.empty()) {
        token = FetchAndCacheToken(client, credentials);
    }
    ScriptTokenKeeper keeper(client, credentials);
    return RecogniseRenewingRefusedToken(
               [&](std::string_view attemptToken) {
                   return client.Recognise(picture, kind, attemptToken);
               },
               token, keeper)
        .lines;
}

}  // namespace glyphwell
