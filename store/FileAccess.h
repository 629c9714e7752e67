#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/FileMessages.h"

namespace glyphwell {

// What the operating system says about one of its error codes (errno here, GetLastError
// on Windows), without a trailing line break.
std::string SystemErrorText(int code);

// The whole file, read with others allowed to read but not to write it, when it is a
// regular file of at most maxBytes: anything else is refused before any of it is read.
// Error(CannotOpenFileMessage) when it cannot be opened or read, is not a regular file
// (NotARegularFileReason) or is larger (LargerThanReason).
std::string ReadFileBytes(const std::filesystem::path& file, std::size_t maxBytes);

// Puts exactly these bytes in the file: they are written to a new file beside it, flushed
// to disk and renamed over it, so a failure at any point leaves an existing file whole.
// A file that already exists keeps its permissions; a read-only one (no write permission
// for anyone, or none for this user) is not replaced, even by root. Temporary files of earlier
// saves that never ended (the process killed meanwhile) are removed first. Error(
// CannotCreateFileMessage) naming the target file on any failure.
void ReplaceFileContents(const std::filesystem::path& file, std::string_view bytes);

// Whether ReplaceFileContents can be expected to succeed: the file's folder is a folder
// this user may write, and the file, when it exists, is a regular file that is not
// read-only. A check before work
// that should not be done for nothing (a secret protected for a file that cannot be
// written); the replacement still reports what really happens.
bool CanReplaceFile(const std::filesystem::path& file);

// Creates the file's folder when it is missing, with every missing folder above it: private
// to the user (0700 here), as the user's settings folders are. A folder that is there (or
// anything else in its place, which the write then refuses) is left alone. Error(
// CannotCreateFileMessage) naming the file when a folder cannot be made.
void CreateFolderFor(const std::filesystem::path& file);

// The file's folder and those above it that do not exist, the outermost first: what
// CreateFolderFor makes, in that order.
std::vector<std::filesystem::path> MissingFoldersOf(const std::filesystem::path& file);

}  // namespace glyphwell
