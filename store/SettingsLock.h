#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

namespace glyphwell {

// Held while a run reads and rewrites the settings files (the keys in Config.ini, the token
// that belongs to them in set.dat), so that runs at the same time take turns instead of
// mixing one run's AppID with another's SecretKey. One lock per settings folder, taken by
// every run of this user (on Windows by every run of the session) that uses it.
class SettingsLock {
public:
    // Far longer than any save takes: a run that holds the lock longer is stuck.
    static constexpr std::chrono::milliseconds DefaultPatience{30000};

    // Waits up to `patience` for runs that hold it. Nothing to hold when the file's folder
    // does not exist yet. Error(SettingsHeldMessage) when another run keeps it longer.
    explicit SettingsLock(const std::filesystem::path& settingsFile,
                          std::chrono::milliseconds patience = DefaultPatience);
    ~SettingsLock();
    SettingsLock(const SettingsLock&) = delete;
    SettingsLock& operator=(const SettingsLock&) = delete;

    struct Held;

private:
    std::unique_ptr<Held> held_;
};

// "另一个 Glyphwell 正在使用“<file>”，请等它结束后再试".
std::string SettingsHeldMessage(const std::filesystem::path& settingsFile);

}  // namespace glyphwell
