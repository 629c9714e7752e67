#include "store/Credentials.h"

#include "common/Errors.h"
#include "common/FileMessages.h"
#include "store/DataProtection.h"
#include "store/FileAccess.h"
#include "store/ProfileStrings.h"
#include "store/SettingsPlace.h"

namespace glyphwell {

std::filesystem::path SettingsFilePath() {
    return SettingsPlaceOfThisRun().settingsFile;
}

Credentials LoadCredentials(const std::filesystem::path& settingsFile) {
    Credentials credentials;
    credentials.appId = ReadProfileString(settingsFile, SettingsSection, AppIdKey);
    credentials.secretKey =
        UnprotectValue(ReadProfileString(settingsFile, SettingsSection, SecretKeyKey));
    return credentials;
}

void RequireReadableSecretKey(std::string_view secretKey,
                              const std::filesystem::path& settingsFile) {
    if (IsProtectedForm(secretKey)) {
        throw Error("The secret key stored in \"" + PathUtf8(settingsFile) +
                    "\" can no longer be read on this account: the key that protected it is "
                    "missing or damaged. Write the secret key again in the clear as "
                    "SecretKey=<secret key> in section [" +
                    std::string(SettingsSection) + "] of that file");
    }
}

void SaveCredentials(const std::filesystem::path& settingsFile, const Credentials& credentials) {
    try {
        CreateFolderFor(settingsFile);
    } catch (const Error&) {
        throw Error(UnableToWriteMessage(settingsFile));
    }
    // Protected first, so that a key that cannot be had changes nothing, but only for a file
    // that can be written: no per-user key is made for nothing. Then both in one write.
    std::string protectedSecret;
    try {
        if (!CanReplaceFile(settingsFile)) {
            throw Error(UnableToWriteMessage(settingsFile));
        }
        protectedSecret = ProtectValue(credentials.secretKey);
    } catch (const Error&) {
        throw Error(UnableToWriteMessage(settingsFile));
    }
    WriteProfileStrings(settingsFile, SettingsSection,
                        {{AppIdKey, credentials.appId}, {SecretKeyKey, protectedSecret}});
}

}  // namespace glyphwell
