#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace glyphwell {

// The result lines of a recognition reply (UTF-8 text), read by a fixed text search
// rather than a JSON parser: one line for each occurrence of `words":` (so any key
// ending in "words" counts), in order, holding the string value that follows it with
// its JSON escapes decoded. A value that is not closed gives an empty line. A reply
// without `words":` anywhere is returned whole as the one line.
//
// A decoded value may hold line breaks (from "\n" or "\r"); they stay inside its line.
std::vector<std::string> ExtractResultLines(std::string_view replyUtf8);

}  // namespace glyphwell
