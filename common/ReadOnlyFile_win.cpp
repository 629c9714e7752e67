#include <windows.h>
// After windows.h:
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>

#include "common/ReadOnlyFile.h"

namespace glyphwell {
namespace {

// The C runtime keeps both codes of its last failure: errno, and in _doserrno the
// system's code it mapped errno from.
SystemFailure LastRuntimeFailure() {
    return {errno, static_cast<int>(_doserrno)};
}

}  // namespace

// Opened through the C runtime rather than CreateFileW, so that a failure comes with both
// codes. Without sharing for writers, as CreateFileW with FILE_SHARE_READ; with it, as
// _wfopen.
ReadOnlyFile::ReadOnlyFile(const std::filesystem::path& file, FileSharing sharing) {
    const int share = sharing == FileSharing::OthersMayRead ? _SH_DENYWR : _SH_DENYNO;
    if (::_wsopen_s(&descriptor_, file.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT, share,
                    _S_IREAD) != 0) {
        descriptor_ = -1;
        throw SystemCallFailed(LastRuntimeFailure());
    }
    const HANDLE handle = reinterpret_cast<HANDLE>(::_get_osfhandle(descriptor_));
    regularFile_ = ::GetFileType(handle) == FILE_TYPE_DISK;
    if (!regularFile_) {
        return;
    }
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(handle, &size)) {
        const SystemFailure failure{EIO, static_cast<int>(::GetLastError())};
        ::_close(descriptor_);
        throw SystemCallFailed(failure);
    }
    size_ = static_cast<std::uintmax_t>(size.QuadPart);
}

ReadOnlyFile::~ReadOnlyFile() {
    if (descriptor_ >= 0) {
        ::_close(descriptor_);
    }
}

std::size_t ReadOnlyFile::ReadSome(std::uint8_t* into, std::size_t room) {
    const int count = ::_read(descriptor_, into, static_cast<unsigned>(room));
    if (count < 0) {
        throw SystemCallFailed(LastRuntimeFailure());
    }
    return static_cast<std::size_t>(count);
}

}  // namespace glyphwell
