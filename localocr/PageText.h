#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "localocr/LineReading.h"
#include "localocr/PageLayout.h"

namespace glyphwell {

// The line the engine puts between two blocks of its text: a form feed alone.
// RecognisedLines.h turns it into the empty line that parts paragraphs.
inline constexpr std::string_view BlockBreakLine = "\f\n";

// The engine's text of a page: the blocks in their order, each line of a block followed by
// '\n', BlockBreakLine between blocks. Each box's text is spaced by WordSpacing.h. A block of
// monospace text (the characters of its lines keep one pitch) keeps its shape: each line
// indented by the character cells between its left end and the leftmost line of its
// column of code, the boxes of one line as many cells apart as on the picture. Elsewhere
// the boxes of a line are one space apart.
std::string PageText(const std::vector<TextBlock>& blocks, const std::vector<BoxExtent>& boxes,
                     const std::vector<LineReading>& readings);

}  // namespace glyphwell
