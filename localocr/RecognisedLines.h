#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace glyphwell {

// True for the characters of Chinese and Japanese text, which is written without spaces:
// ideographs, kana, CJK punctuation and the full-width forms. Not Hangul: Korean puts
// spaces between words.
bool IsCjkCharacter(char32_t code);

// The line with every run of spaces removed that stands between two CJK characters (the
// recogniser puts one between Chinese characters as between Latin words), spaces between
// Latin words and between Latin and CJK kept, and the line trimmed at both ends. Bytes
// that are not well-formed UTF-8 count as non-CJK and are kept as they are.
std::string WithoutSpacesBetweenCjk(std::string_view line);

// The engine's text ('\n' after each recognised text line, in reading order) as lines:
// each tidied by WithoutSpacesBetweenCjk, empty lines left out.
std::vector<std::string> SplitRecognisedLines(std::string_view text);

}  // namespace glyphwell
