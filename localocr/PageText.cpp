/*
 * Turns recognised boxes into the page's text in two passes. Shapes measures each block's pitch
 * and edges, then pools blocks that belong to one column of code to settle their pitch and where
 * indentation starts. PageText walks the blocks in the order given and has LineText write each
 * line, padded to character cells where a pitch was found and joined by single spaces elsewhere.
 * The indices in a block address boxes and readings alike, so both vectors must keep the same
 * order.
 */
#include "localocr/PageText.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "localocr/CjkText.h"
#include "localocr/WordSpacing.h"

namespace glyphwell {
namespace {

// A block's pitch is told from at least this many words.
constexpr std::size_t MinimumBlockWords = 3;
// Blocks of code whose pitches differ by at most this share are one column of code.
constexpr float SameColumnPitch = 0.06f;

// Adds up spans and steps instead of averaging each box's pitch, so long boxes weigh more: 100
// over 10 steps and 24 over 2 give 124 / 12, about 10.3, not 11.
PitchEstimate BlockPitch(const TextBlock& block, const std::vector<LineReading>& readings) {
    PitchEstimate pooled;
    for (const std::vector<std::size_t>& line : block.lines) {
        for (const std::size_t box : line) {
            const PitchEstimate estimate = CharacterPitch(readings[box]);
            pooled.span += estimate.span;
            pooled.steps += estimate.steps;
            pooled.wordPitches.insert(pooled.wordPitches.end(), estimate.wordPitches.begin(),
                                      estimate.wordPitches.end());
        }
    }
    return pooled;
}

struct BlockShape {
    PitchEstimate measured;
    float pitch = 0;  // 0: not monospace
    float left = 0;   // its lines' leftmost start
    float right = 0;
    float indentFrom = 0;  // the left end of its column of code
};

float PitchOf(const PitchEstimate& estimate) {
    return estimate.steps > 0 ? estimate.span / static_cast<float>(estimate.steps) : 0;
}

// Blocks of one column of text in one pitch: code parted by blank lines.
bool SameColumn(const BlockShape& a, const BlockShape& b) {
    const float pitch = PitchOf(a.measured);
    // The tolerance is a share of a's pitch: at 10, b may lie between about 9.4 and 10.6. Blocks
    // that only touch at an edge do not overlap.
    return pitch > 0 && std::abs(PitchOf(b.measured) - pitch) <= SameColumnPitch * pitch &&
           b.left < a.right && a.left < b.right;
}

std::vector<BlockShape> Shapes(const std::vector<TextBlock>& blocks,
                               const std::vector<BoxExtent>& boxes,
                               const std::vector<LineReading>& readings) {
    std::vector<BlockShape> shapes;
    for (const TextBlock& block : blocks) {
        BlockShape shape;
        shape.measured = BlockPitch(block, readings);
        // Needs a first line with a first box in it: front() of an empty vector is undefined.
        shape.left = boxes[block.lines.front().front()].left;
        shape.right = shape.left;
        for (const std::vector<std::size_t>& line : block.lines) {
            shape.left = std::min(shape.left, boxes[line.front()].left);
            for (const std::size_t box : line) {
                shape.right = std::max(shape.right, boxes[box].right);
            }
        }
        shapes.push_back(shape);
    }
    // A column of code is told and measured as a whole, and its indentation counts from
    // its leftmost line.
    for (BlockShape& shape : shapes) {
        PitchEstimate column;
        shape.indentFrom = shape.left;
        for (const BlockShape& other : shapes) {
            // A block without a pitch fails SameColumn even against itself, so it is let in by its
            // address.
            if (&other == &shape || SameColumn(shape, other)) {
                column.span += other.measured.span;
                column.steps += other.measured.steps;
                column.wordPitches.insert(column.wordPitches.end(),
                                          other.measured.wordPitches.begin(),
                                          other.measured.wordPitches.end());
                shape.indentFrom = std::min(shape.indentFrom, other.left);
            }
        }
        shape.pitch = MonospacePitch(column, MinimumBlockWords);
        if (shape.pitch <= 0) {
            shape.indentFrom = shape.left;
        }
    }
    return shapes;
}

int CellOf(float x, const BlockShape& shape) {
    // With indentFrom 100 and pitch 10, a box starting at 142 is 4.2 cells in and lands in cell 4.
    // The pitch must be above 0.
    return std::max(0, static_cast<int>(std::lround((x - shape.indentFrom) / shape.pitch)));
}

std::string LineText(const std::vector<std::size_t>& line, const BlockShape& shape,
                     const std::vector<BoxExtent>& boxes,
                     const std::vector<LineReading>& readings) {
    std::string text;
    for (const std::size_t box : line) {
        const std::string boxText = SpacedText(readings[box], shape.pitch);
        if (boxText.empty()) {
            continue;
        }
        if (shape.pitch > 0) {
            // As many cells as the picture shows between this box and what comes before.
            const int cell = CellOf(boxes[box].left, shape);
            const int written = static_cast<int>(CodePointCount(text));
            // The first box gets its whole cell number as indentation, which may be 0. A later box
            // at cell 12 after 9 written characters gets 3 spaces; after 14 it still gets one, so
            // words never run together.
            const int spaces = text.empty() ? cell : std::max(1, cell - written);
            text.append(static_cast<std::size_t>(spaces), ' ');
        } else if (!text.empty()) {
            text += ' ';
        }
        text += boxText;
    }
    return text;
}

}  // namespace

std::string PageText(const std::vector<TextBlock>& blocks, const std::vector<BoxExtent>& boxes,
                     const std::vector<LineReading>& readings) {
    const std::vector<BlockShape> shapes = Shapes(blocks, boxes, readings);
    std::string page;
    bool blockOpen = false;
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        bool wrote = false;
        for (const std::vector<std::size_t>& line : blocks[b].lines) {
            const std::string text = LineText(line, shapes[b], boxes, readings);
            if (text.find_first_not_of(' ') == std::string::npos) {
                continue;
            }
            // The break waits until a later block has a line to write, so blank blocks add none
            // and the page neither starts nor ends with one.
            if (!wrote && blockOpen) {
                page += BlockBreakLine;
            }
            page += text;
            page += '\n';
            wrote = true;
        }
        blockOpen = blockOpen || wrote;
    }
    return page;
}

}  // namespace glyphwell
