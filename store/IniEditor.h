#pragma once

#include <optional>
#include <string>
#include <string_view>

// INI text read and edited by the rules of the Windows profile API, as bytes in and out
// (UTF-8 here). Section and key names match without regard to ASCII letter case; a line
// may be indented; only the first section of a name counts, and in it the first line of
// the key.
namespace glyphwell {

// The key's value with surrounding white space removed and then one pair of matching
// surrounding quotes (" or '); nothing when the section or the key is missing.
std::optional<std::string> FindProfileValue(std::string_view text, std::string_view section,
                                            std::string_view key);

// The text with the key set to the value: an existing line keeps everything up to its
// "=" and gets the new value; a missing key is added after the last non-blank line of its
// section, a missing section at the end. New lines end like the text's first line (CR LF
// when it has none). Every other byte stays as it was. Line breaks in the value are
// dropped, since they would split it into lines of their own.
std::string SetProfileValue(std::string_view text, std::string_view section, std::string_view key,
                            std::string_view value);

}  // namespace glyphwell
