#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "app/SingleInstance.h"

namespace glyphwell {
namespace {

// The user's runtime directory, or a private folder of the user's under the temp dir.
std::string RuntimeDirectory() {
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && *runtime) {
        return runtime;
    }
    const char* temp = std::getenv("TMPDIR");
    std::string folder = std::string(temp != nullptr && *temp ? temp : "/tmp") + "/glyphwell-" +
                         std::to_string(getuid());
    mkdir(folder.c_str(), 0700);
    struct stat info {};
    // Refuse a folder that someone else made or that is a link to elsewhere.
    if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid() ||
        (info.st_mode & 077) != 0) {
        return {};
    }
    return folder;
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
    const std::string folder = RuntimeDirectory();
    if (folder.empty()) {
        return false;
    }
    const std::string path = folder + "/" + std::string(name) + SessionName() + ".lock";
    const int descriptor = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (descriptor < 0) {
        return false;
    }
    if (flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        close(descriptor);
        return false;
    }
    // Kept open on purpose until the process ends: the kernel then drops the lock.
    return true;
}

}  // namespace glyphwell
