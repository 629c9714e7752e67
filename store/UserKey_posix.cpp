#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/rand.h>
#include <pwd.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/Errors.h"
#include "common/HexDigits.h"
#include "common/ProductSettings.h"
#include "common/UniqueFd.h"
#include "store/FileAccess.h"
#include "store/UserKey.h"

namespace glyphwell {
namespace {

std::filesystem::path HomeFolder() {
    if (const char* home = std::getenv("HOME"); home != nullptr && *home == '/') {
        return home;
    }
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
        found != nullptr && found->pw_dir != nullptr) {
        return found->pw_dir;
    }
    return "/";
}

[[noreturn]] void ThrowCannotCreate(int code) {
    throw Error(CannotCreateFileMessage(UserKeyFile(), SystemErrorText(code)));
}

// Our own folder, 0700 whatever the umask; a folder of another user is refused.
void EnsureKeyFolder() {
    const std::filesystem::path folder = UserKeyFolder();
    std::error_code error;
    std::filesystem::create_directories(folder.parent_path(), error);
    if (error) {
        ThrowCannotCreate(error.value());
    }
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        ThrowCannotCreate(errno);
    }
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0) {
        ThrowCannotCreate(errno);
    }
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) {
        ThrowCannotCreate(EACCES);
    }
    if ((info.st_mode & 07777) != 0700 && ::chmod(folder.c_str(), 0700) != 0) {
        ThrowCannotCreate(errno);
    }
}

enum class KeyRead { Loaded, Missing, Unusable };

// Only a regular file of this user with exactly the key's size counts; its permissions are
// narrowed to 0600 should something have widened them.
KeyRead ReadKeyFile(UserKey& key) {
    UniqueFd fd(::open(UserKeyFile().c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    if (fd.Get() < 0) {
        return errno == ENOENT || errno == ENOTDIR ? KeyRead::Missing : KeyRead::Unusable;
    }
    struct stat info {};
    if (::fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid() ||
        info.st_size != static_cast<off_t>(UserKey::Size)) {
        return KeyRead::Unusable;
    }
    if ((info.st_mode & 07777) != 0600) {
        ::fchmod(fd.Get(), 0600);
    }
    std::size_t got = 0;
    while (got < UserKey::Size) {
        const ssize_t count = ::read(fd.Get(), key.Data() + got, UserKey::Size - got);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            return KeyRead::Unusable;
        }
        got += static_cast<std::size_t>(count);
    }
    return KeyRead::Loaded;
}

// Writes a new key to a private temporary file and links it into place; linking never
// replaces, so when another program got there first its key is the one in use.
void CreateKeyFile() {
    UserKey key;
    unsigned char nameBits[8];
    if (RAND_bytes(key.Data(), UserKey::Size) != 1 || RAND_bytes(nameBits, sizeof nameBits) != 1) {
        ThrowCannotCreate(EIO);
    }
    std::string suffix;
    for (const unsigned char b : nameBits) {
        suffix += LowerHexDigit(b >> 4);
        suffix += LowerHexDigit(b);
    }
    const std::filesystem::path keyFile = UserKeyFile();
    const std::filesystem::path temp = keyFile.parent_path() / ("." + suffix + ".tmp");
    UniqueFd fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (fd.Get() < 0) {
        ThrowCannotCreate(errno);
    }
    struct Unlinker {
        const std::filesystem::path& path;
        ~Unlinker() { ::unlink(path.c_str()); }
    } removeTemp{temp};

    const bool written =
        ::fchmod(fd.Get(), 0600) == 0 &&
        WriteAll(fd.Get(),
                 std::string_view(reinterpret_cast<const char*>(key.Data()), UserKey::Size));
    if (!written || ::fsync(fd.Get()) != 0 || fd.Close() != 0) {
        ThrowCannotCreate(errno);
    }
    if (::link(temp.c_str(), keyFile.c_str()) == 0 || errno == EEXIST) {
        return;
    }
    // File systems without hard links: a rename that refuses to replace does the same.
    if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, keyFile.c_str(), RENAME_NOREPLACE) == 0 ||
        errno == EEXIST) {
        return;
    }
    ThrowCannotCreate(errno);
}

}  // namespace

UserKey::~UserKey() {
    OPENSSL_cleanse(bytes_.data(), bytes_.size());
}

std::filesystem::path UserKeyFolder() {
    // The XDG rules ignore a relative XDG_DATA_HOME.
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    const std::filesystem::path base = dataHome != nullptr && *dataHome == '/'
                                           ? std::filesystem::path(dataHome)
                                           : HomeFolder() / ".local" / "share";
    return base / std::string(settings::ProductName);
}

std::filesystem::path UserKeyFile() {
    return UserKeyFolder() / "user.key";
}

std::optional<UserKey> LoadUserKey() {
    UserKey key;
    if (ReadKeyFile(key) != KeyRead::Loaded) {
        return std::nullopt;
    }
    return key;
}

UserKey LoadOrCreateUserKey() {
    UserKey key;
    KeyRead read = ReadKeyFile(key);
    if (read == KeyRead::Missing) {
        EnsureKeyFolder();
        CreateKeyFile();
        read = ReadKeyFile(key);
    }
    if (read != KeyRead::Loaded) {
        // Never replace a key file that is there: values protected under it would be lost.
        throw Error(CannotOpenFileMessage(UserKeyFile(), "Not a valid key file"));
    }
    return key;
}

}  // namespace glyphwell
