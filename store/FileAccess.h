#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "common/FileMessages.h"

namespace glyphwell {

// What the operating system says about one of its error codes (errno here, GetLastError
// on Windows), without a trailing line break.
std::string SystemErrorText(int code);

// The whole file, read with others allowed to read but not to write it.
// Error(CannotOpenFileMessage) when it cannot be opened or read.
std::string ReadFileBytes(const std::filesystem::path& file);

// Puts exactly these bytes in the file: they are written to a new file beside it, flushed
// to disk and renamed over it, so a failure at any point leaves an existing file whole.
// A file that already exists keeps its permissions. Error(CannotCreateFileMessage) naming
// the target file on any failure.
void ReplaceFileContents(const std::filesystem::path& file, std::string_view bytes);

}  // namespace glyphwell
