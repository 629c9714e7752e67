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
    // A protected value that cannot be opened arrives here still in its stored base64 form.
    credentials.secretKey =
        UnprotectValue(ReadProfileString(settingsFile, SettingsSection, SecretKeyKey));
    return credentials;
}

void RequireReadableSecretKey(std::string_view secretKey,
                              const std::filesystem::path& settingsFile) {
    if (IsProtectedForm(secretKey)) {
        throw Error("“" + PathUtf8(settingsFile) +
                    "”中保存的 SecretKey 在这个账户下已无法读取：保护它的密钥丢失或已损坏。请在"
                    "该文件的 [" +
                    std::string(SettingsSection) + "] 节中以明文重新写入 SecretKey=<密钥>");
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
