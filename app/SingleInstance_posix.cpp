/*
 * Takes an exclusive flock on a file named after the lock and the session; the lock is what
 * counts, not the file, which stays behind when the process ends.
 */
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "app/InstanceFolder.h"
#include "app/SingleInstance.h"
#include "common/Errors.h"

namespace glyphwell {

bool HoldSingleInstanceLock(std::string_view name) {
    const std::string folder = InstanceFolder();
    const UniqueFd folderFd = OpenOwnFolder(folder);
    const std::string fileName = std::string(name) + SessionName() + ".lock";
    // Opened relative to folderFd, so the file lands in the folder just opened even if its path is
    // renamed meanwhile; O_NOFOLLOW makes a symbolic link fail here.
    UniqueFd lock(::openat(folderFd.Get(), fileName.c_str(),
                           O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600));
    if (lock.Get() < 0) {
        throw Error("无法创建锁文件 " + Quoted(folder + "/" + fileName) + "。" +
                    std::strerror(errno));
    }
    struct stat info {};
    if (::fstat(lock.Get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::getuid()) {
        throw Error("锁文件 " + Quoted(folder + "/" + fileName) + " 不是当前用户的普通文件");
    }
    if (::flock(lock.Get(), LOCK_EX | LOCK_NB) != 0) {
        // The lock belongs to this one open of the file, so a second call with the same name in
        // this process gets false too.
        if (errno == EWOULDBLOCK) {
            return false;
        }
        throw Error("无法锁定文件 " + Quoted(folder + "/" + fileName) + "。" +
                    std::strerror(errno));
    }
    // Kept open on purpose until the process ends: the kernel then drops the lock.
    static_cast<void>(lock.Release());
    return true;
}

}  // namespace glyphwell
