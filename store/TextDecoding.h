#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/Utf8Text.h"

namespace glyphwell {

// The bytes as UTF-8, each ill-formed sequence replaced by U+FFFD.
std::string Utf8Lossy(std::string_view bytes);

// Each byte taken as the character of the same value.
std::string Latin1ToUtf8(std::string_view bytes);

// UTF-16 code units to UTF-8; a lone surrogate becomes U+FFFD, an odd last byte is dropped.
std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian);

// A text file's bytes as UTF-8: a byte-order mark (EF BB BF, FF FE, FE FF) says UTF-8,
// UTF-16 little- or big-endian and is dropped; any other file is in the ANSI code page.
std::string DecodeTextFile(std::string_view bytes);

// Lines split at CR LF, a lone CR and a lone LF; a break at the very end adds no line.
std::vector<std::string> SplitLines(std::string_view text);

}  // namespace glyphwell
