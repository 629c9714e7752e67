#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace glyphwell {

// The length of the well-formed UTF-8 sequence at the start of the bytes (shortest form,
// no surrogates, at most U+10FFFF), or 0 when there is none.
std::size_t Utf8SequenceLength(std::string_view bytes);

// True when all of the bytes are well-formed UTF-8.
bool IsValidUtf8(std::string_view bytes);

// Appends the UTF-8 form of a code point (which the caller keeps at most U+10FFFF).
void AppendUtf8(std::string& out, char32_t code);

}  // namespace glyphwell
