#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace glyphwell {

// The path as UTF-8 text, for messages (the same on every platform).
std::string PathUtf8(const std::filesystem::path& path);

// "Cannot open file "<path>". <reason>" and "Cannot create file "<path>". <reason>".
std::string CannotOpenFileMessage(const std::filesystem::path& path, std::string_view reason);
std::string CannotCreateFileMessage(const std::filesystem::path& path, std::string_view reason);

}  // namespace glyphwell
