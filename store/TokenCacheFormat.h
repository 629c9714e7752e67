#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace glyphwell {

// The bytes of set.dat: "token=<stored>" CR LF when there is a token, then
// "time=<expiry in decimal>" CR LF. The stored token is already in its protected form.
std::string TokenCacheText(std::string_view storedToken, std::int64_t expiry);

// The value of the first line that begins with the name (any letter case) directly
// followed by "=": the rest of that line, untrimmed. The empty text when no line has it.
std::string ValueOfName(const std::vector<std::string>& lines, std::string_view name);

}  // namespace glyphwell
