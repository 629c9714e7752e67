#include "store/TokenCache.h"

#include "common/ErrorText.h"
#include "common/FileMessages.h"
#include "store/DataProtection.h"
#include "store/FileAccess.h"
#include "store/IntegerText.h"
#include "store/SettingsPlace.h"
#include "store/TextDecoding.h"
#include "store/TokenCacheFormat.h"

namespace glyphwell {

std::filesystem::path TokenCachePath() {
    return SettingsPlaceOfThisRun().tokenCacheFile;
}

void SaveTokenCache(const std::filesystem::path& file, std::string_view token,
                    std::int64_t expiry) {
    // Protected values are base64 and the time is digits: the text is ASCII, the same bytes
    // in every ANSI code page.
    const std::string text = TokenCacheText(ProtectValue(token), expiry);
    CreateFolderFor(file);
    ReplaceFileContents(file, text);
}

void ForgetCachedToken(const std::filesystem::path& file, std::int64_t now) {
    // A folder in its place holds no token either (ReadTokenCache reads it as missing).
    std::error_code error;
    const auto type = std::filesystem::status(file, error).type();
    if (type != std::filesystem::file_type::not_found &&
        type != std::filesystem::file_type::directory) {
        SaveTokenCache(file, {}, now);
    }
}

std::optional<std::string> ReadTokenCache(const std::filesystem::path& file, std::int64_t now) {
    std::error_code error;
    const auto status = std::filesystem::status(file, error);
    // Other kinds of file go on to ReadFileBytes, whose error reaches the caller.
    if (status.type() == std::filesystem::file_type::not_found ||
        status.type() == std::filesystem::file_type::directory) {
        return std::nullopt;
    }
    const std::vector<std::string> lines =
        SplitLines(DecodeTextFile(ReadFileBytes(file, MaxTokenCacheBytes)));
    // A missing time line yields empty text, which StrToInt64 rejects, so such a file throws and
    // does not pass as expired.
    const std::int64_t expiry = StrToInt64(ValueOfName(lines, "time"));
    // The expiry second itself is already too late: with 1000, the token is returned at 999 but
    // not at 1000.
    if (now >= expiry) {
        return std::nullopt;
    }
    std::string token = UnprotectValue(ValueOfName(lines, "token"));
    if (IsProtectedForm(token)) {
        return std::string();  // protected, but no longer readable here: never sent
    }
    return token;
}

std::string DamagedTokenCacheMessage(const std::filesystem::path& file, std::string_view reason) {
    return WithClosingPeriod(std::string(reason)) + " The token cache \"" + PathUtf8(file) +
           "\" cannot be used: delete it and a new token is fetched";
}

}  // namespace glyphwell
