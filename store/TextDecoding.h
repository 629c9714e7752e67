#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace glyphwell {

// A text file's bytes as UTF-8: a byte-order mark (EF BB BF, FF FE, FE FF) says UTF-8,
// UTF-16 little- or big-endian and is dropped; any other file is in the ANSI code page.
std::string DecodeTextFile(std::string_view bytes);

// Lines split at CR LF, a lone CR and a lone LF; a break at the very end adds no line.
std::vector<std::string> SplitLines(std::string_view text);

}  // namespace glyphwell
