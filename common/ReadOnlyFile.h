#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <filesystem>

#include "common/BoundedFile.h"

namespace glyphwell {

// Thrown by ReadOnlyFile when a system call fails; ReadBoundedFile words it.
class SystemCallFailed : public std::exception {
public:
    explicit SystemCallFailed(SystemFailure failure) : failure_(failure) {}
    const SystemFailure& Failure() const { return failure_; }
    const char* what() const noexcept override { return "a file system call failed"; }

private:
    SystemFailure failure_;
};

// A file opened for reading from its start, without waiting, and looked at once; closed
// with the object. The platform's half of ReadBoundedFile (ReadOnlyFile_posix/_win.cpp).
class ReadOnlyFile {
public:
    ReadOnlyFile(const std::filesystem::path& file, FileSharing sharing);
    ~ReadOnlyFile();
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    bool IsRegularFile() const { return regularFile_; }
    std::uintmax_t Size() const { return size_; }  // of a regular file, when it was opened

    // Up to `room` bytes into `into`; 0 at the end of the file.
    std::size_t ReadSome(std::uint8_t* into, std::size_t room);

private:
    int descriptor_ = -1;  // a POSIX descriptor; on Windows the C runtime's
    bool regularFile_ = false;
    std::uintmax_t size_ = 0;
};

}  // namespace glyphwell
