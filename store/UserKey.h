#pragma once

#include <array>
#include <filesystem>
#include <optional>

// The per-user key that protects stored secrets where the system offers no such service
// (Linux). Not used on Windows.
namespace glyphwell {

// 256 key bits, wiped from memory when the object goes.
class UserKey {
public:
    static constexpr std::size_t Size = 32;
    UserKey() = default;
    UserKey(const UserKey& other) = default;
    UserKey& operator=(const UserKey& other) = default;
    ~UserKey();
    unsigned char* Data() { return bytes_.data(); }
    const unsigned char* Data() const { return bytes_.data(); }

private:
    std::array<unsigned char, Size> bytes_{};
};

// $XDG_DATA_HOME/Glyphwell (an absolute XDG_DATA_HOME only), else ~/.local/share/Glyphwell.
// The environment is read at every call.
std::filesystem::path UserKeyFolder();
std::filesystem::path UserKeyFile();

// The user's key, or nothing when there is none or it is not a usable key of this user.
std::optional<UserKey> LoadUserKey();

// The user's key, created when there is none: folder 0700, file 0600, put in place in one
// step so that of two programs creating it at once, both end up with the same key.
// Throws Error("Cannot create file "<key file>". <reason>").
UserKey LoadOrCreateUserKey();

}  // namespace glyphwell
