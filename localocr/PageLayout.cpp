#include "localocr/PageLayout.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace glyphwell {
namespace {

// A gap between boxes on one row wider than this many line heights is a gutter.
constexpr float GutterHeights = 0.9f;
// A line goes on the block above it across a gap of at most this many line heights...
constexpr float LineGapHeights = 1.0f;
// ...or this much more than the block's own gap between lines: a paragraph's gap is wider.
constexpr float ParagraphGapHeights = 0.3f;
// Lines taller than this many times another belong to a different block (a heading).
constexpr float HeightRatio = 1.5f;
// A column of prose is at least this many line heights wide...
constexpr float ProseWidthHeights = 8;
// ...and most of its lines end within this share of its width from its right edge.
constexpr float ProseRaggedShare = 0.22f;
constexpr float ProseFullLineShare = 0.6f;
// ...and most start at its left edge, give or take a first line's indent.
constexpr float ProseIndentHeights = 0.5f;
constexpr float ProseAlignedShare = 0.8f;
// Side by side blocks whose rows line up at least this often are one block.
constexpr float PairedRowShare = 0.5f;
// A block goes onto a monospace grid's rows when this many of its lines share them: a
// sidebar of other line spacing meets a page's rows now and then.
constexpr float GridRowShare = 0.8f;
// A one-line block joins one beside it across at most this many line heights.
constexpr float LabelGutterHeights = 3.0f;
// Monospace blocks whose pitches differ by at most this share are set in one font.
constexpr float SamePitchShare = 0.06f;
// A block is told monospace from at least this many words.
constexpr std::size_t MinimumMonospaceWords = 3;
// Stricter than for the text's shape: a block taken for monospace takes others onto its
// rows, and a page's prose must not be.
constexpr float LayoutWordSpread = 0.035f;
// Blocks this close or closer, in pixels, count as touching when cutting the page.
constexpr float CutTolerance = 1.0f;

float Height(const BoxExtent& e) {
    return e.bottom - e.top;
}

float Width(const BoxExtent& e) {
    return e.right - e.left;
}

BoxExtent Union(const BoxExtent& a, const BoxExtent& b) {
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

float VerticalOverlap(const BoxExtent& a, const BoxExtent& b) {
    return std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
}

float HorizontalOverlap(const BoxExtent& a, const BoxExtent& b) {
    return std::min(a.right, b.right) - std::max(a.left, b.left);
}

bool OnOneRow(const BoxExtent& a, const BoxExtent& b) {
    return VerticalOverlap(a, b) >= 0.5f * std::min(Height(a), Height(b));
}

bool AboutAsTall(const BoxExtent& a, const BoxExtent& b) {
    const float low = std::min(Height(a), Height(b));
    return low > 0 && std::max(Height(a), Height(b)) <= HeightRatio * low;
}

struct Line {
    BoxExtent extent;
    std::vector<std::size_t> boxes;
    int segments = 1;  // runs of boxes parted by gutters
};

struct Block {
    std::vector<Line> lines;
    float pitch = 0;  // of monospace text, else 0
    BoxExtent extent;
    float lineGap = 0;  // the gap below its first line, once it has two

    void Add(Line line) {
        if (lines.empty()) {
            extent = line.extent;
        } else {
            extent = Union(extent, line.extent);
        }
        lines.push_back(std::move(line));
    }
};

// Boxes on one row with gaps narrower than a gutter, each run as one line segment.
std::vector<Line> Segments(const std::vector<BoxExtent>& boxes) {
    std::vector<std::size_t> order(boxes.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return boxes[a].left < boxes[b].left; });
    std::vector<Line> segments;
    std::vector<BoxExtent> lastBox;  // each segment's rightmost box
    for (const std::size_t index : order) {
        const BoxExtent& box = boxes[index];
        std::size_t chosen = segments.size();
        float bestOverlap = 0;
        for (std::size_t s = 0; s < segments.size(); ++s) {
            const BoxExtent& last = lastBox[s];
            const float gap = box.left - last.right;
            const float low = std::min(Height(box), Height(last));
            const float overlap = VerticalOverlap(box, last);
            if (OnOneRow(box, last) && gap < GutterHeights * low && overlap > bestOverlap) {
                chosen = s;
                bestOverlap = overlap;
            }
        }
        if (chosen == segments.size()) {
            segments.push_back({box, {index}, 1});
            lastBox.push_back(box);
            continue;
        }
        segments[chosen].extent = Union(segments[chosen].extent, box);
        segments[chosen].boxes.push_back(index);
        lastBox[chosen] = box;
    }
    return segments;
}

// Whether the segment goes on below the block's last line.
bool ContinuesBlock(const Block& block, const Line& segment) {
    const BoxExtent& last = block.lines.back().extent;
    if (OnOneRow(last, segment.extent) || segment.extent.top < last.top) {
        return false;
    }
    if (!AboutAsTall(last, segment.extent) || HorizontalOverlap(last, segment.extent) <= 0) {
        return false;
    }
    const float low = std::min(Height(last), Height(segment.extent));
    const float gap = segment.extent.top - last.bottom;
    if (gap > LineGapHeights * low) {
        return false;
    }
    return block.lines.size() < 2 || gap <= block.lineGap + ParagraphGapHeights * low;
}

std::vector<Block> StackedBlocks(std::vector<Line> segments) {
    std::stable_sort(segments.begin(), segments.end(), [](const Line& a, const Line& b) {
        return a.extent.top != b.extent.top ? a.extent.top < b.extent.top
                                            : a.extent.left < b.extent.left;
    });
    std::vector<Block> blocks;
    for (Line& segment : segments) {
        std::size_t chosen = blocks.size();
        float bestOverlap = 0;
        for (std::size_t b = 0; b < blocks.size(); ++b) {
            if (!ContinuesBlock(blocks[b], segment)) {
                continue;
            }
            const float overlap = HorizontalOverlap(blocks[b].lines.back().extent, segment.extent);
            if (overlap > bestOverlap) {
                chosen = b;
                bestOverlap = overlap;
            }
        }
        if (chosen == blocks.size()) {
            blocks.emplace_back();
        } else if (blocks[chosen].lines.size() == 1) {
            blocks[chosen].lineGap = segment.extent.top - blocks[chosen].lines.back().extent.bottom;
        }
        blocks[chosen].Add(std::move(segment));
    }
    return blocks;
}

float MedianLineHeight(const Block& block) {
    std::vector<float> heights;
    for (const Line& line : block.lines) {
        heights.push_back(Height(line.extent));
    }
    std::nth_element(heights.begin(), heights.begin() + heights.size() / 2, heights.end());
    return heights[heights.size() / 2];
}

// A column of prose: wide, most of its lines start at its left edge and have no gutter
// inside, and most (the last of a paragraph aside) reach close to its right edge.
bool IsProseColumn(const Block& block) {
    if (block.lines.size() < 2 ||
        Width(block.extent) < ProseWidthHeights * MedianLineHeight(block)) {
        return false;
    }
    const float indent = ProseIndentHeights * MedianLineHeight(block);
    const auto aligned = std::count_if(block.lines.begin(), block.lines.end(), [&](const Line& l) {
        return l.extent.left <= block.extent.left + indent;
    });
    if (static_cast<float>(aligned) < ProseAlignedShare * static_cast<float>(block.lines.size())) {
        return false;
    }
    const auto unbroken = std::count_if(block.lines.begin(), block.lines.end(),
                                        [](const Line& l) { return l.segments == 1; });
    if (static_cast<float>(unbroken) < ProseAlignedShare * static_cast<float>(block.lines.size())) {
        return false;  // a table's rows
    }
    const float edge = block.extent.right - ProseRaggedShare * Width(block.extent);
    std::size_t full = 0;
    for (std::size_t i = 0; i + 1 < block.lines.size(); ++i) {
        if (block.lines[i].extent.right >= edge) {
            ++full;
        }
    }
    return full >= ProseFullLineShare * static_cast<float>(block.lines.size() - 1);
}

// How many lines of `block` share a row with a line of `other`.
std::size_t PairedLines(const Block& block, const Block& other) {
    std::size_t paired = 0;
    for (const Line& line : block.lines) {
        if (std::any_of(other.lines.begin(), other.lines.end(),
                        [&](const Line& o) { return OnOneRow(line.extent, o.extent); })) {
            ++paired;
        }
    }
    return paired;
}

// Whether every line of `right` that shares a row with a line of `left` lies to its right.
bool RightOfOnSharedRows(const Block& right, const Block& left) {
    bool shared = false;
    for (const Line& line : right.lines) {
        for (const Line& other : left.lines) {
            if (!OnOneRow(line.extent, other.extent)) {
                continue;
            }
            if (line.extent.left < other.extent.right) {
                return false;
            }
            shared = true;
        }
    }
    return shared;
}

bool SamePitch(const Block& a, const Block& b) {
    return a.pitch > 0 && b.pitch > 0 &&
           std::abs(a.pitch - b.pitch) <= SamePitchShare * std::min(a.pitch, b.pitch);
}

bool ShouldJoin(const Block& left, const Block& right) {
    const std::size_t pairedRight = PairedLines(right, left);
    if (pairedRight == 0) {
        return false;
    }
    if (SamePitch(left, right) &&
        pairedRight >= PairedRowShare * static_cast<float>(right.lines.size())) {
        return true;  // the columns of a terminal's output, code and its comments
    }
    // A line of one reaching across the gap to the other's side leaves no gutter.
    const bool crossing =
        std::any_of(right.lines.begin(), right.lines.end(),
                    [&](const Line& l) { return l.extent.left < left.extent.right; }) ||
        std::any_of(left.lines.begin(), left.lines.end(),
                    [&](const Line& l) { return l.extent.right > right.extent.left; });
    if (crossing) {
        return true;
    }
    if (IsProseColumn(left) || IsProseColumn(right)) {
        return false;
    }
    if (left.lines.size() < 2 || right.lines.size() < 2) {
        // A label beside a label is one row; across a wide gutter (a sidebar's entry and
        // the page's heading) they are apart.
        const float low = std::min(MedianLineHeight(left), MedianLineHeight(right));
        return right.extent.left - left.extent.right <= LabelGutterHeights * low;
    }
    const std::size_t pairedLeft = PairedLines(left, right);
    return pairedRight >= PairedRowShare * static_cast<float>(right.lines.size()) &&
           pairedLeft >=
               PairedRowShare * static_cast<float>(std::min(left.lines.size(), right.lines.size()));
}

// The right block's lines put on the rows of the left one's, or beside them as lines of
// their own.
void Join(Block& left, Block& right) {
    for (Line& line : right.lines) {
        const auto row = std::find_if(left.lines.begin(), left.lines.end(), [&](const Line& l) {
            return OnOneRow(l.extent, line.extent);
        });
        if (row == left.lines.end()) {
            left.lines.push_back(std::move(line));
            continue;
        }
        row->extent = Union(row->extent, line.extent);
        row->boxes.insert(row->boxes.end(), line.boxes.begin(), line.boxes.end());
        row->segments += line.segments;
    }
    left.extent = Union(left.extent, right.extent);
    left.pitch = left.pitch > 0 ? left.pitch : right.pitch;
    right.lines.clear();
}

// The nearest block to the right of `left` that shares a row with it.
std::size_t RightNeighbour(const std::vector<Block>& blocks, std::size_t left) {
    std::size_t nearest = blocks.size();
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        if (b == left || blocks[b].lines.empty() || !RightOfOnSharedRows(blocks[b], blocks[left])) {
            continue;
        }
        if (nearest == blocks.size() || blocks[b].extent.left < blocks[nearest].extent.left) {
            nearest = b;
        }
    }
    return nearest;
}

// A grid of monospace text (a terminal) has no columns of its own: what shares its rows,
// in its pitch or too short to tell, goes on them.
void JoinMonospaceRows(std::vector<Block>& blocks) {
    for (std::size_t a = 0; a < blocks.size(); ++a) {
        if (blocks[a].pitch <= 0) {
            continue;
        }
        for (std::size_t b = 0; b < blocks.size(); ++b) {
            Block& other = blocks[b];
            // In the grid's own pitch even even lines are its columns (a listing's names);
            // a block that cannot tell its pitch must not be prose.
            const bool fits = other.pitch > 0 ? SamePitch(blocks[a], other) : !IsProseColumn(other);
            if (b == a || other.lines.empty() || !fits) {
                continue;
            }
            if (PairedLines(other, blocks[a]) >=
                GridRowShare * static_cast<float>(other.lines.size())) {
                Join(blocks[a], other);
            }
        }
    }
}

void JoinAlignedBlocks(std::vector<Block>& blocks) {
    JoinMonospaceRows(blocks);
    for (bool joined = true; joined;) {
        joined = false;
        for (std::size_t a = 0; a < blocks.size(); ++a) {
            if (blocks[a].lines.empty()) {
                continue;
            }
            const std::size_t b = RightNeighbour(blocks, a);
            if (b < blocks.size() && ShouldJoin(blocks[a], blocks[b])) {
                Join(blocks[a], blocks[b]);
                joined = true;
            }
        }
    }
    std::erase_if(blocks, [](const Block& block) { return block.lines.empty(); });
}

// The group cut in two at its widest clear gap across or down, each side's extent short of
// the other's; one part when there is none. `gap` is that gap's width.
struct PageCut {
    std::vector<std::vector<std::size_t>> parts;
    float gap = 0;
};

template <typename Begin, typename End>
PageCut Cut(const std::vector<Block>& blocks, std::vector<std::size_t> group, Begin begin,
            End end) {
    std::stable_sort(group.begin(), group.end(), [&](std::size_t a, std::size_t b) {
        return begin(blocks[a].extent) < begin(blocks[b].extent);
    });
    PageCut cut;
    std::size_t widestAt = 0;
    float reach = end(blocks[group.front()].extent);
    for (std::size_t i = 1; i < group.size(); ++i) {
        const float gap = begin(blocks[group[i]].extent) - reach;
        if (gap >= -CutTolerance && (widestAt == 0 || gap > cut.gap)) {
            widestAt = i;
            cut.gap = gap;
        }
        reach = std::max(reach, end(blocks[group[i]].extent));
    }
    if (widestAt == 0) {
        cut.parts = {group};
        return cut;
    }
    cut.parts = {std::vector<std::size_t>(group.begin(), group.begin() + widestAt),
                 std::vector<std::size_t>(group.begin() + widestAt, group.end())};
    return cut;
}

// Whether a block on one side of a cut across lies wholly above or below all of the other
// side: a heading over one column and a table under both are not beside the other column.
bool Overhangs(const std::vector<Block>& blocks, const PageCut& cut) {
    const auto outside = [&](const std::vector<std::size_t>& part,
                             const std::vector<std::size_t>& other) {
        float top = blocks[other.front()].extent.top;
        float bottom = blocks[other.front()].extent.bottom;
        for (const std::size_t b : other) {
            top = std::min(top, blocks[b].extent.top);
            bottom = std::max(bottom, blocks[b].extent.bottom);
        }
        return std::any_of(part.begin(), part.end(), [&](std::size_t b) {
            return blocks[b].extent.bottom <= top || blocks[b].extent.top >= bottom;
        });
    };
    return outside(cut.parts[0], cut.parts[1]) || outside(cut.parts[1], cut.parts[0]);
}

// Side by side groups left to right or stacked ones top to bottom, cut in two at a time:
// where the page can be cut both ways, along the wider gap, and down when a cut across
// would put a heading or a table beside a column that lies under or over it.
void ReadingOrderOf(const std::vector<Block>& blocks, std::vector<std::size_t> group,
                    std::vector<std::size_t>& order) {
    if (group.size() <= 1) {
        order.insert(order.end(), group.begin(), group.end());
        return;
    }
    const auto left = [](const BoxExtent& e) { return e.left; };
    const auto right = [](const BoxExtent& e) { return e.right; };
    const auto top = [](const BoxExtent& e) { return e.top; };
    const auto bottom = [](const BoxExtent& e) { return e.bottom; };
    const PageCut across = Cut(blocks, group, left, right);
    const PageCut down = Cut(blocks, group, top, bottom);
    const bool acrossCuts = across.parts.size() > 1;
    const bool downCuts = down.parts.size() > 1;
    if (!acrossCuts && !downCuts) {
        std::stable_sort(group.begin(), group.end(), [&](std::size_t a, std::size_t b) {
            return blocks[a].extent.top < blocks[b].extent.top;
        });
        order.insert(order.end(), group.begin(), group.end());
        return;
    }
    const bool takeAcross =
        acrossCuts && (!downCuts || (!Overhangs(blocks, across) && across.gap >= down.gap));
    for (const std::vector<std::size_t>& part : takeAcross ? across.parts : down.parts) {
        ReadingOrderOf(blocks, part, order);
    }
}

// The pitch of a block of monospace text, told from all its words, or 0.
float BlockPitch(const Block& block, const std::vector<PitchEstimate>& pitches) {
    PitchEstimate pooled;
    for (const Line& line : block.lines) {
        for (const std::size_t box : line.boxes) {
            if (box < pitches.size()) {
                Pool(pooled, pitches[box]);
            }
        }
    }
    return MonospacePitch(pooled, MinimumMonospaceWords, LayoutWordSpread);
}

}  // namespace

std::vector<TextBlock> BlocksInReadingOrder(const std::vector<BoxExtent>& boxes,
                                            const std::vector<PitchEstimate>& pitches) {
    std::vector<Block> blocks = StackedBlocks(Segments(boxes));
    for (Block& block : blocks) {
        block.pitch = BlockPitch(block, pitches);
    }
    JoinAlignedBlocks(blocks);
    std::vector<std::size_t> group(blocks.size());
    std::iota(group.begin(), group.end(), std::size_t{0});
    std::vector<std::size_t> order;
    ReadingOrderOf(blocks, group, order);
    std::vector<TextBlock> result;
    for (const std::size_t b : order) {
        Block& block = blocks[b];
        std::stable_sort(block.lines.begin(), block.lines.end(),
                         [](const Line& a, const Line& c) { return a.extent.top < c.extent.top; });
        TextBlock text;
        for (Line& line : block.lines) {
            std::stable_sort(
                line.boxes.begin(), line.boxes.end(),
                [&](std::size_t a, std::size_t c) { return boxes[a].left < boxes[c].left; });
            text.lines.push_back(std::move(line.boxes));
        }
        result.push_back(std::move(text));
    }
    return result;
}

}  // namespace glyphwell
