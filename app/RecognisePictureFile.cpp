#include "app/RecognisePictureFile.h"

#include <exception>
#include <optional>

#include "common/Errors.h"
#include "common/FileMessages.h"
#include "common/ProductSettings.h"
#include "common/Utf8Text.h"
#include "imaging/PictureFile.h"
#include "localocr/LocalRecognizer.h"
#include "service/EngineChoice.h"
#include "service/RecognitionClient.h"
#include "service/ServiceEndpoint.h"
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
    RequireReadableSecretKey(credentials.secretKey, SettingsFilePath());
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

// The engine line of --verbose: which one, and what in the settings files chose it.
std::string EngineNote(bool builtIn, std::string_view token) {
    if (builtIn) {
        return "engine: built-in recogniser (no AppID in \"" + PathUtf8(SettingsFilePath()) +
               "\" and no token in \"" + PathUtf8(TokenCachePath()) + "\")";
    }
    const ServiceEndpoint endpoint = ServiceEndpointFromEnvironment();
    return "engine: cloud service at " + endpoint.host + ":" + std::to_string(endpoint.port) +
           (token.empty() ? " (AppID from \"" + PathUtf8(SettingsFilePath()) + "\")"
                          : " (token from \"" + PathUtf8(TokenCachePath()) + "\")");
}

}  // namespace

std::vector<std::string> RecognisePictureFile(const std::filesystem::path& file, int kind,
                                              std::ostream* notes) {
    const PreviewBitmap picture = LoadPictureFileByContent(file);
    const Credentials credentials = LoadCredentials(SettingsFilePath());
    std::string token;
    try {
        token = ReadTokenCache(TokenCachePath(), LocalSecondsNow()).value_or(std::string());
    } catch (const Error& error) {
        // Without an AppID a damaged cache cannot matter: the built-in recogniser needs no
        // token. With one, the cloud would need it: say which file to delete.
        if (!credentials.appId.empty()) {
            throw Error(DamagedTokenCacheMessage(TokenCachePath(), error.what()));
        }
    }
    const bool builtIn = UsesBuiltInEngine(token, credentials.appId);
    if (notes != nullptr) {
        *notes << EngineNote(builtIn, token) << "\n" << std::flush;
    }
    if (builtIn) {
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
