#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace glyphwell {

// "'<text>' is not a valid integer value": the conversion error (the report adds the ".").
// A NUL in the text is written as \0.
std::string NotAnIntegerMessage(std::string_view text);

// A signed 64-bit number written as any number of leading spaces, an optional "+" or "-",
// one or more decimal digits and nothing after them. Anything else, the empty text and a
// number outside the 64-bit range included, throws Error(NotAnIntegerMessage(text)).
std::int64_t StrToInt64(std::string_view text);

}  // namespace glyphwell
