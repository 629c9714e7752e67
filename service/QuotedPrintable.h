#pragma once

#include <string>
#include <string_view>

namespace glyphwell {

// A form value as the quoted-printable text of one multipart part (RFC 2045).
//
// Each UTF-16 code unit becomes one byte: U+0000..U+00FF its own value, anything else
// (surrogate halves included) "?". Then:
// - 33..126 except "=" pass unchanged, but a "." that would start an output line is "=2E";
// - space and tab pass unchanged, except as the value's last byte ("=20", "=09");
// - every other byte is "=XX" in upper-case hexadecimal;
// - once an output line holds 70 characters or more, the soft break "=\r\n" follows;
// - a non-empty value ends with "\r\n"; an empty one gives the empty text.
std::string EncodeQuotedPrintableValue(std::u16string_view value);

}  // namespace glyphwell
