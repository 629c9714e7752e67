#pragma once

#include <string>
#include <string_view>

namespace glyphwell {

// The message a reply body that is not valid UTF-8 fails with.
inline constexpr std::string_view NoUnicodeMappingMessage =
    "No mapping for the Unicode character exists in the target multi-byte code page";

// The bytes as text, or Error(NoUnicodeMappingMessage) when they are not valid UTF-8.
std::string DecodeUtf8Strict(std::string bytes);

}  // namespace glyphwell
