#pragma once

#include <cstddef>
#include <vector>

#include "localocr/ReadingOrder.h"
#include "localocr/WordSpacing.h"

namespace glyphwell {

// A block of text read as one: a column's paragraph, a sidebar, a table's rows, a row of
// labels. Its lines from top to bottom, each the indices of its boxes from left to right.
struct TextBlock {
    std::vector<std::vector<std::size_t>> lines;
};

// The boxes grouped into blocks, in the order a reader takes them: side by side blocks
// left to right, each top to bottom; stacked ones top to bottom.
// - Boxes on one row with a gap narrower than a gutter make one segment of a line.
// - A segment goes on the block above it when it lies close below it, overlaps it across
//   and is about as tall: a taller heading or a wider gap starts a new block.
// - Blocks side by side whose rows line up are one block of longer lines (code and its
//   aligned comments, a table's cells, a row of labels), unless both have two lines or
//   more and the left one is a column of prose that fills its width, or their rows do
//   not line up (a sidebar beside a page): only such gutters cut a line. Blocks of
//   monospace text in one pitch whose rows line up (a terminal's columns) stay one block.
// `pitches` holds each box's character pitches (WordSpacing.h), or is empty when they are
// not known.
std::vector<TextBlock> BlocksInReadingOrder(const std::vector<BoxExtent>& boxes,
                                            const std::vector<PitchEstimate>& pitches = {});

}  // namespace glyphwell
