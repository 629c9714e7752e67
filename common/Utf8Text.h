#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Text to and from UTF-8, without Qt: what every layer needs to check, decode or build
// the program's UTF-8 text.
namespace glyphwell {

// The length of the well-formed UTF-8 sequence at the start of the bytes (shortest form,
// no surrogates, at most U+10FFFF), or 0 when there is none.
std::size_t Utf8SequenceLength(std::string_view bytes);

// True when all of the bytes are well-formed UTF-8.
bool IsValidUtf8(std::string_view bytes);

// The code point of the well-formed sequence at the start of the bytes, its length in
// `length`; for a byte that starts none, U+FFFD with a length of 1. Not for empty bytes.
char32_t DecodeUtf8Sequence(std::string_view bytes, std::size_t& length);

// The text in UTF-16; each byte that starts no well-formed sequence becomes U+FFFD.
std::u16string Utf16FromUtf8(std::string_view text);

// Appends the UTF-8 form of a code point (which the caller keeps at most U+10FFFF).
void AppendUtf8(std::string& out, char32_t code);

// The bytes as UTF-8, each byte that starts no well-formed sequence replaced by U+FFFD.
std::string Utf8Lossy(std::string_view bytes);

// Each byte taken as the character of the same value.
std::string Latin1ToUtf8(std::string_view bytes);

// UTF-16 code units, two bytes each, to UTF-8; a lone surrogate becomes U+FFFD, an odd
// last byte is dropped.
std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian);

}  // namespace glyphwell
