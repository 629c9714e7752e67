#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace glyphwell {

// The path as UTF-8 text with the system's separators, for messages.
std::string PathUtf8(const std::filesystem::path& path);

// The path a UTF-8 text names (on Windows a char text would be read in the ANSI code page).
std::filesystem::path Utf8Path(std::string_view utf8);

// "Cannot open file "<path>". <reason>" and "Cannot create file "<path>". <reason>".
std::string CannotOpenFileMessage(const std::filesystem::path& path, std::string_view reason);
std::string CannotCreateFileMessage(const std::filesystem::path& path, std::string_view reason);

// The reasons given when a file is not read at all: a FIFO, a device or a folder in a
// settings file's place, or a file over its bound ("The file is larger than 64 KiB").
inline constexpr std::string_view NotARegularFileReason = "Not a regular file";
std::string LargerThanReason(std::size_t maxBytes);

}  // namespace glyphwell
