/*
 * Picks the folder that holds the single-instance lock from environment variables, and opens it
 * only if its type, owner and mode bits fit. InstanceFolderPath just works out the path;
 * InstanceFolder adds the creation of the fallback folder. OpenOwnFolder takes such a path and
 * hands back the checked descriptor. SessionName separately turns DISPLAY into text that can be
 * part of a file name.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "app/InstanceFolder.h"
#include "common/Errors.h"

namespace glyphwell {
namespace {

[[noreturn]] void ThrowUnsafeFolder(const std::string& folder, const char* reason) {
    throw Error("文件夹 " + Quoted(folder) + " 不能存放单实例锁：" + reason);
}

}  // namespace

std::string Quoted(std::string_view path) {
    return "\"" + std::string(path) + "\"";
}

std::string InstanceFolderPath() {
    // The XDG rules: a relative value is ignored, as if the variable were not set; taken
    // against the working folder it would give each folder an instance of its own.
    const auto absolute = [](const char* variable) -> const char* {
        const char* value = std::getenv(variable);
        return value != nullptr && value[0] == '/' ? value : nullptr;
    };
    if (const char* runtime = absolute("XDG_RUNTIME_DIR")) {
        return runtime;
    }
    if (const char* xdgCache = absolute("XDG_CACHE_HOME")) {
        return std::string(xdgCache) + "/glyphwell";
    }
    if (const char* home = absolute("HOME")) {
        return std::string(home) + "/.cache/glyphwell";
    }
    throw Error("没有存放单实例锁的文件夹：XDG_RUNTIME_DIR 和 HOME 都没有设为绝对路径的文件夹");
}

std::string InstanceFolder() {
    const std::string folder = InstanceFolderPath();
    // Repeats the test InstanceFolderPath makes, so folders are created only when the path came
    // from the cache variables.
    if (std::getenv("XDG_RUNTIME_DIR") == nullptr || std::getenv("XDG_RUNTIME_DIR")[0] != '/') {
        // The private folder under the cache, made when missing.
        ::mkdir(folder.substr(0, folder.rfind('/')).c_str(), 0700);
        ::mkdir(folder.c_str(), 0700);
    }
    return folder;
}

UniqueFd OpenOwnFolder(const std::string& folder) {
    UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (fd.Get() < 0) {
        // Saved at once, because the lstat below may overwrite errno.
        const int error = errno;
        struct stat link {};
        // Only picks the message: the open has failed already, and its error for a link can be the
        // same ENOTDIR as for a plain file.
        if (::lstat(folder.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
            ThrowUnsafeFolder(folder, "它是一个符号链接");
        }
        if (error == ENOTDIR) {
            ThrowUnsafeFolder(folder, "它不是文件夹");
        }
        ThrowUnsafeFolder(folder, std::strerror(error));
    }
    struct stat info {};
    if (::fstat(fd.Get(), &info) != 0) {
        ThrowUnsafeFolder(folder, std::strerror(errno));
    }
    if (info.st_uid != ::getuid()) {
        ThrowUnsafeFolder(folder, "它属于另一个用户");
    }
    // Any group or other bit refuses the folder: 0700 & 077 is 0 and passes, 0750 & 077 is 050 and
    // does not.
    if ((info.st_mode & 077) != 0) {
        ThrowUnsafeFolder(folder, "其他用户也能访问它");
    }
    return fd;
}

std::string SessionName() {
    const char* display = std::getenv("DISPLAY");
    std::string name = display != nullptr ? display : "";
    // Cuts the screen number only after the last colon: ":1.0" becomes ":1" and then "_1", while
    // the dots in "a.b:2" stay. Without a colon rfind gives npos, the largest value, so nothing is
    // cut.
    if (const auto dot = name.rfind('.'); dot != std::string::npos && dot > name.rfind(':')) {
        name.erase(dot);
    }
    for (char& c : name) {
        if (c == '/' || c == ':') {
            c = '_';
        }
    }
    return name;
}

}  // namespace glyphwell
