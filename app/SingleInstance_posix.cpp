#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "app/SingleInstance.h"
#include "common/Errors.h"

namespace glyphwell {
namespace {

// Owns one descriptor until the end of the scope, unless released.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Descriptor(Descriptor&& other) noexcept : fd_(other.Release()) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return fd_; }
    int Release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

std::string Quoted(const std::string& path) {
    return "\"" + path + "\"";
}

[[noreturn]] void ThrowUnsafeFolder(const std::string& folder, const char* reason) {
    throw Error("The folder " + Quoted(folder) +
                " cannot hold the single-instance lock: " + reason);
}

// The folder for the lock: XDG_RUNTIME_DIR, else a private folder of the user's under
// the home cache (created 0700 when missing). Never the shared temp folder, where
// anyone could make the name first.
std::string LockFolder() {
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && *runtime) {
        return runtime;
    }
    std::string cache;
    if (const char* xdgCache = std::getenv("XDG_CACHE_HOME"); xdgCache != nullptr && *xdgCache) {
        cache = xdgCache;
    } else if (const char* home = std::getenv("HOME"); home != nullptr && *home) {
        cache = std::string(home) + "/.cache";
    } else {
        throw Error(
            "No folder for the single-instance lock: neither XDG_RUNTIME_DIR nor HOME is set");
    }
    ::mkdir(cache.c_str(), 0700);
    const std::string folder = cache + "/glyphwell";
    ::mkdir(folder.c_str(), 0700);
    return folder;
}

// The folder opened without following a link, and checked through what was opened:
// ours, a folder, and closed to everyone else.
Descriptor OpenOwnFolder(const std::string& folder) {
    Descriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (fd.Get() < 0) {
        const int error = errno;
        struct stat link {};
        if (::lstat(folder.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
            ThrowUnsafeFolder(folder, "it is a symbolic link");
        }
        if (error == ENOTDIR) {
            ThrowUnsafeFolder(folder, "it is not a folder");
        }
        ThrowUnsafeFolder(folder, std::strerror(error));
    }
    struct stat info {};
    if (::fstat(fd.Get(), &info) != 0) {
        ThrowUnsafeFolder(folder, std::strerror(errno));
    }
    if (info.st_uid != ::getuid()) {
        ThrowUnsafeFolder(folder, "it belongs to another user");
    }
    if ((info.st_mode & 077) != 0) {
        ThrowUnsafeFolder(folder, "other users have access to it");
    }
    return fd;
}

// One graphical session is one display: ":0", ":1.0" and "host:2" each get their own lock.
std::string SessionName() {
    const char* display = std::getenv("DISPLAY");
    std::string name = display != nullptr ? display : "";
    if (const auto dot = name.rfind('.'); dot != std::string::npos && dot > name.rfind(':')) {
        name.erase(dot);  // the screen number does not make another session
    }
    for (char& c : name) {
        if (c == '/' || c == ':') {
            c = '_';
        }
    }
    return name;
}

}  // namespace

bool HoldSingleInstanceLock(std::string_view name) {
    const std::string folder = LockFolder();
    const Descriptor folderFd = OpenOwnFolder(folder);
    const std::string fileName = std::string(name) + SessionName() + ".lock";
    Descriptor lock(::openat(folderFd.Get(), fileName.c_str(),
                             O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600));
    if (lock.Get() < 0) {
        throw Error("Cannot create the lock file " + Quoted(folder + "/" + fileName) + ". " +
                    std::strerror(errno));
    }
    struct stat info {};
    if (::fstat(lock.Get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::getuid()) {
        throw Error("The lock file " + Quoted(folder + "/" + fileName) +
                    " is not a file of this user's");
    }
    if (::flock(lock.Get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) {
            return false;
        }
        throw Error("Cannot lock the file " + Quoted(folder + "/" + fileName) + ". " +
                    std::strerror(errno));
    }
    // Kept open on purpose until the process ends: the kernel then drops the lock.
    static_cast<void>(lock.Release());
    return true;
}

}  // namespace glyphwell
