#include "store/Credentials.h"

#include "common/ExecutableDirectory.h"
#include "store/DataProtection.h"
#include "store/ProfileStrings.h"

namespace glyphwell {

std::filesystem::path SettingsFilePath() {
    return ExecutableDirectory() / "Config.ini";
}

Credentials LoadCredentials(const std::filesystem::path& settingsFile) {
    Credentials credentials;
    credentials.appId = ReadProfileString(settingsFile, SettingsSection, AppIdKey);
    credentials.secretKey =
        UnprotectValue(ReadProfileString(settingsFile, SettingsSection, SecretKeyKey));
    return credentials;
}

void SaveCredentials(const std::filesystem::path& settingsFile, const Credentials& credentials) {
    WriteProfileString(settingsFile, SettingsSection, AppIdKey, credentials.appId);
    WriteProfileString(settingsFile, SettingsSection, SecretKeyKey,
                       ProtectValue(credentials.secretKey));
}

}  // namespace glyphwell
