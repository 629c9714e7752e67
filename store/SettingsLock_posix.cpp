#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "common/Errors.h"
#include "common/FileMessages.h"
#include "common/UniqueFd.h"
#include "store/SettingsLock.h"

namespace glyphwell {
namespace {

constexpr std::chrono::milliseconds RetryStep{5};

}  // namespace

// The folder itself is locked: a lock file would be one more file in the program's folder,
// and the files inside are replaced by renaming, so locking them would lock nothing.
struct SettingsLock::Held {
    UniqueFd folder;
};

SettingsLock::SettingsLock(const std::filesystem::path& settingsFile,
                           std::chrono::milliseconds patience)
    : held_(std::make_unique<Held>()) {
    std::filesystem::path folder = settingsFile.parent_path();
    if (folder.empty()) {
        folder = ".";
    }
    held_->folder = UniqueFd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (held_->folder.Get() < 0) {
        return;  // no folder yet, or none that can be opened: the save then says what is wrong
    }
    const auto deadline = std::chrono::steady_clock::now() + patience;
    // Polled rather than waited for: a lock kept by someone else must not keep us for ever.
    for (;;) {
        if (::flock(held_->folder.Get(), LOCK_EX | LOCK_NB) == 0) {
            return;
        }
        const int error = errno;
        if (error == EINTR) {
            continue;
        }
        if (error != EWOULDBLOCK) {
            return;  // a file system without locks: nothing to take turns with
        }
        if (std::chrono::steady_clock::now() > deadline) {
            throw Error(SettingsHeldMessage(settingsFile));
        }
        std::this_thread::sleep_for(RetryStep);
    }
}

SettingsLock::~SettingsLock() = default;  // closing the folder drops the lock

std::string SettingsHeldMessage(const std::filesystem::path& settingsFile) {
    return "另一个 Glyphwell 正在使用“" + PathUtf8(settingsFile) + "”，请等它结束后再试";
}

}  // namespace glyphwell
