#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>

#include "common/Errors.h"
#include "common/UniqueFd.h"
#include "store/FileAccess.h"
#include "store/TemporaryFile.h"

namespace glyphwell {
namespace {

[[noreturn]] void ThrowCannotCreate(const std::filesystem::path& file, int code) {
    throw Error(CannotCreateFileMessage(file, SystemErrorText(code)));
}

// The file a save really replaces: the target of a symbolic link, not the link.
std::filesystem::path RealTarget(const std::filesystem::path& file) {
    std::error_code error;
    if (std::filesystem::is_symlink(file, error)) {
        std::filesystem::path resolved = std::filesystem::weakly_canonical(file, error);
        if (!error) {
            return resolved;
        }
    }
    return file;
}

// Leftovers of saves that never ended: the process was killed between creating its
// temporary file and renaming it. Only names of this program's own making are touched:
// "." + the file's name + "." + eight hexadecimal digits + ".tmp". A save holds a lock on
// its temporary file until it is renamed, so a file whose lock can be had is nobody's; a
// save still writing is left alone.
void RemoveStrayTemporaryFiles(const std::filesystem::path& folder, const std::string& fileName) {
    const std::string prefix = "." + fileName + ".";
    std::error_code error;
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        if (name.size() != prefix.size() + 12 || !name.starts_with(prefix) ||
            !name.ends_with(".tmp")) {
            continue;
        }
        const std::string_view digits = std::string_view(name).substr(prefix.size(), 8);
        if (digits.find_first_not_of("0123456789abcdef") != std::string_view::npos) {
            continue;
        }
        const UniqueFd stray(
            ::open(entry->path().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat opened {};
        struct stat named {};
        if (stray.Get() < 0 || ::flock(stray.Get(), LOCK_EX | LOCK_NB) != 0 ||
            ::fstat(stray.Get(), &opened) != 0 || !S_ISREG(opened.st_mode) ||
            ::lstat(entry->path().c_str(), &named) != 0 || named.st_ino != opened.st_ino ||
            named.st_dev != opened.st_dev) {
            continue;  // in use, renamed meanwhile, or not a file
        }
        ::unlink(entry->path().c_str());
    }
}

// Whether an existing file is made read-only (no write permission for anyone): such a file
// is not replaced, even by root, as the profile API leaves a read-only file alone.
bool IsReadOnlyFile(const std::filesystem::path& file) {
    struct stat info {};
    return ::stat(file.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           ((info.st_mode & 0222) == 0 || ::access(file.c_str(), W_OK) != 0);
}

}  // namespace

bool CanReplaceFile(const std::filesystem::path& file) {
    const std::filesystem::path target = RealTarget(file);
    std::filesystem::path folder = target.parent_path();
    if (folder.empty()) {
        folder = ".";
    }
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) ||
        ::access(folder.c_str(), W_OK | X_OK) != 0) {
        return false;
    }
    // Nothing but a regular file is replaced: a folder in its place stays.
    return ::stat(target.c_str(), &info) != 0 ? errno == ENOENT
                                              : S_ISREG(info.st_mode) && !IsReadOnlyFile(target);
}

void CreateFolderFor(const std::filesystem::path& file) {
    for (const std::filesystem::path& folder : MissingFoldersOf(file)) {
        if (::mkdir(folder.c_str(), 0700) != 0) {
            if (errno == EEXIST) {
                continue;  // made meanwhile by another program
            }
            ThrowCannotCreate(file, errno);
        }
        ::chmod(folder.c_str(), 0700);  // whatever the umask took away from the owner
    }
}

std::string SystemErrorText(int code) {
    char buffer[256] = {};
    // GNU strerror_r returns the text, which need not be in the buffer.
    return ::strerror_r(code, buffer, sizeof buffer);
}

void ReplaceFileContents(const std::filesystem::path& file, std::string_view bytes) {
    const std::filesystem::path target = RealTarget(file);
    std::filesystem::path folder = target.parent_path();
    if (folder.empty()) {
        folder = ".";
    }

    if (IsReadOnlyFile(target)) {
        ThrowCannotCreate(file, EACCES);
    }
    RemoveStrayTemporaryFiles(folder, target.filename().string());

    // A fresh name beside the target, so that the rename stays within one file system.
    std::random_device random;
    std::filesystem::path tempPath;
    int rawFd = -1;
    for (int attempt = 0; rawFd < 0; ++attempt) {
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, ".%08x.tmp", static_cast<unsigned>(random()));
        tempPath = folder / ("." + target.filename().string() + suffix);
        rawFd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (rawFd < 0 && (errno != EEXIST || attempt == 99)) {
            ThrowCannotCreate(file, errno);
        }
    }
    UniqueFd fd(rawFd);
    TemporaryFile temp(tempPath);
    // Held on a descriptor of its own until the file is renamed: another save sees that it is
    // in use, and closing the written one (to see its errors) does not let it go.
    const UniqueFd inUse(::open(tempPath.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (inUse.Get() < 0 || ::flock(inUse.Get(), LOCK_EX | LOCK_NB) != 0) {
        ThrowCannotCreate(file, errno);
    }

    struct stat existing {};
    if (::stat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) {
        ::fchmod(fd.Get(), existing.st_mode & 07777);  // best effort: keep the old permissions
    }
    if (!WriteAll(fd.Get(), bytes) || ::fsync(fd.Get()) != 0 || fd.Close() != 0) {
        ThrowCannotCreate(file, errno);
    }
    if (::rename(temp.Path().c_str(), target.c_str()) != 0) {
        ThrowCannotCreate(file, errno);
    }
    temp.Commit();

    // Make the rename itself durable; a failure here no longer endangers either version.
    UniqueFd folderFd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folderFd.Get() >= 0) {
        ::fsync(folderFd.Get());
    }
}

}  // namespace glyphwell
