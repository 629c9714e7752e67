/*
 * Opens a file through POSIX calls, asks fstat once whether it is regular and how long it is, then
 * serves its bytes in reads. A failed call leaves as SystemCallFailed with errno in both codes,
 * since POSIX has only the one.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "common/ReadOnlyFile.h"

namespace glyphwell {
namespace {

[[noreturn]] void ThrowLastError() {
    const int code = errno;
    throw SystemCallFailed({code, code});
}

}  // namespace

// POSIX has no lock against writers: `sharing` asks nothing here.
ReadOnlyFile::ReadOnlyFile(const std::filesystem::path& file, FileSharing)
    : descriptor_(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)) {
    if (descriptor_ < 0) {
        ThrowLastError();
    }
    struct stat info {};
    if (::fstat(descriptor_, &info) != 0) {
        // The destructor does not run when a constructor throws, so the descriptor is closed here;
        // errno is saved first because close may overwrite it.
        const int code = errno;
        ::close(descriptor_);
        throw SystemCallFailed({code, code});
    }
    regularFile_ = S_ISREG(info.st_mode);
    size_ = regularFile_ ? static_cast<std::uintmax_t>(info.st_size) : 0;
}

ReadOnlyFile::~ReadOnlyFile() {
    ::close(descriptor_);
}

std::size_t ReadOnlyFile::ReadSome(std::uint8_t* into, std::size_t room) {
    for (;;) {
        const ssize_t count = ::read(descriptor_, into, room);
        if (count >= 0) {
            return static_cast<std::size_t>(count);
        }
        // A signal that arrives before any byte was read is no failure: the read is tried again.
        if (errno != EINTR) {
            ThrowLastError();
        }
    }
}

}  // namespace glyphwell
