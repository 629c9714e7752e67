#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "localocr/CjkText.h"

namespace glyphwell {

// The line with every run of spaces removed that stands between two CJK characters (the
// recogniser puts one between Chinese characters as between Latin words), spaces between
// Latin words and between Latin and CJK kept, and the line trimmed at both ends. Bytes
// that are not well-formed UTF-8 count as non-CJK and are kept as they are.
std::string WithoutSpacesBetweenCjk(std::string_view line);

// The engine's text ('\n' after each recognised text line, in reading order) as lines:
// each tidied by WithoutSpacesBetweenCjk after its leading spaces (the indentation of
// monospace text, kept), empty lines left out. A line of a form feed alone parts two blocks
// (PageText.h): it becomes one empty line between them, none at either end.
std::vector<std::string> SplitRecognisedLines(std::string_view text);

}  // namespace glyphwell
