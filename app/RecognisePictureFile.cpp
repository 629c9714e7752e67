#include "app/RecognisePictureFile.h"

#include <string_view>

#include "common/ErrorText.h"
#include "common/Errors.h"
#include "common/FileMessages.h"
#include "imaging/PictureFile.h"
#include "localocr/LocalRecognizer.h"
#include "service/EngineChoice.h"
#include "service/RecognitionClient.h"
#include "service/ServiceEndpoint.h"
#include "session/TokenSession.h"
#include "store/Credentials.h"
#include "store/TokenCache.h"

namespace glyphwell {
namespace {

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

std::string TokenNotKeptMessage(std::string_view failure) {
    return WithClosingPeriod(std::string(failure)) +
           " 这个 token 只用于本次运行，下次运行会重新获取。";
}

std::vector<std::string> RecognisePictureFile(const std::filesystem::path& file, int kind,
                                              std::ostream* notes, std::ostream* warnings) {
    const PreviewBitmap picture = LoadPictureFileByContent(file);
    const Credentials credentials = LoadCredentials(SettingsFilePath());
    RecognitionClient client;
    const TokenSession session(client, TokenCachePath(), SettingsFilePath());
    std::string token;
    try {
        token = session.CachedToken().value_or(std::string());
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
    // The token the window would fetch at a press with an empty token field, cached the
    // same way. Unlike the window, which goes on to an exchange that cannot succeed, a
    // script stops here with the window's text for the failure.
    // A token that cannot be kept (no place for set.dat) still serves this run; that it
    // was not kept, and where it should have gone, is said once.
    std::string keepFailure;
    if (token.empty()) {
        token = session.FetchToken(credentials, &keepFailure);
    }
    std::vector<std::string> lines =
        session
            .Recognise(
                [&](std::string_view attemptToken) {
                    return client.Recognise(picture, kind, attemptToken);
                },
                token, credentials, &keepFailure)
            .lines;
    if (!keepFailure.empty() && warnings != nullptr) {
        *warnings << TokenNotKeptMessage(keepFailure) << "\n" << std::flush;
    }
    return lines;
}

}  // namespace glyphwell
