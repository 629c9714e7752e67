#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace glyphwell {

// The settings file's one section and its two keys.
inline constexpr std::string_view SettingsSection = "参数";
inline constexpr std::string_view AppIdKey = "AppID";
inline constexpr std::string_view SecretKeyKey = "SecretKey";

// The Config.ini of this run (store/SettingsPlace.h: beside the executable, or in the user's
// settings folder for an installed program). Throws Error when there is no place for it.
std::filesystem::path SettingsFilePath();

struct Credentials {
    std::string appId;      // the API key
    std::string secretKey;  // the secret key, in the clear
};

// Both credentials from the settings file, each empty when missing; the secret key is
// unprotected (or taken as it stands when it is not protected for this account). Never
// fails for the file's sake.
Credentials LoadCredentials(const std::filesystem::path& settingsFile);

// Error naming the settings file and how to enter the key again when the secret key is a
// protected value this account can no longer read (the per-user key that protected it was
// lost or damaged, or the file comes from another account): such a value is never sent.
void RequireReadableSecretKey(std::string_view secretKey,
                              const std::filesystem::path& settingsFile);

// Writes the API key and the protected secret key (an empty one stays empty) in one
// replacement of the file: both or neither. The secret is protected before anything is
// written; a missing folder is made first (FileAccess.h CreateFolderFor). Any failure:
// Error("Unable to write to <file>"), the file as it was. A caller that runs beside others
// holds the SettingsLock (SettingsLock.h) around it.
void SaveCredentials(const std::filesystem::path& settingsFile, const Credentials& credentials);

}  // namespace glyphwell
