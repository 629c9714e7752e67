/*
 * Holds the parts of file access that need no direct system calls: the bounded read of a whole
 * file, with its failures worded for settings files, and the search for the folders a file still
 * lacks.
 */
#include "store/FileAccess.h"

#include <cstdint>
#include <vector>

#include "common/BoundedFile.h"

namespace glyphwell {
namespace {

// Settings files give the system's reason in its own words, and the path as given.
std::string SettingsFileReadMessage(const std::filesystem::path& file,
                                    const FileReadFailure& failure) {
    switch (failure.cause) {
        case FileReadFailure::Cause::SystemCall:
            return CannotOpenFileMessage(file, SystemErrorText(failure.system.systemCode));
        case FileReadFailure::Cause::NotARegularFile:
            return CannotOpenFileMessage(file, NotARegularFileReason);
        case FileReadFailure::Cause::LargerThanBound:
        case FileReadFailure::Cause::GrewPastBound:
            break;
    }
    // Both size causes end here and share one wording, whether the file was too large at first or
    // grew while being read.
    return CannotOpenFileMessage(file,
                                 LargerThanReason(static_cast<std::size_t>(failure.maxBytes)));
}

}  // namespace

std::vector<std::filesystem::path> MissingFoldersOf(const std::filesystem::path& file) {
    std::vector<std::filesystem::path> missing;
    // Walks upwards until something exists, the path runs out or the root is its own parent. With
    // only /a there, /a/b/c/f gives /a/b, then /a/b/c. The link itself is examined, so a dangling
    // one counts as present.
    for (std::filesystem::path at = file.parent_path(); !at.empty() && at != at.parent_path();
         at = at.parent_path()) {
        std::error_code error;
        if (std::filesystem::symlink_status(at, error).type() !=
            std::filesystem::file_type::not_found) {
            break;
        }
        missing.insert(missing.begin(), at);
    }
    return missing;
}

std::string ReadFileBytes(const std::filesystem::path& file, std::size_t maxBytes) {
    const std::vector<std::uint8_t> bytes =
        ReadBoundedFile(file, maxBytes, FileSharing::OthersMayRead, SettingsFileReadMessage);
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace glyphwell
