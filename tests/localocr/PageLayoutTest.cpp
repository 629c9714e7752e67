/*
 * Checks how text boxes are grouped into blocks and lines and put in reading order, from their
 * coordinates and, where given, their pitch. Each case lists boxes and the expected nesting of
 * blocks, lines and box indexes; the one parameterised test runs BlocksInReadingOrder and compares
 * the nested lists exactly, so the order counts at all three levels.
 */
#include <gtest/gtest.h>

#include <vector>

#include "localocr/PageLayout.h"

namespace glyphwell {
namespace {

using Blocks = std::vector<std::vector<std::vector<std::size_t>>>;

// Keeps just the lines of each block, as plain nested vectors that compare with == and print on a
// mismatch.
std::vector<std::vector<std::vector<std::size_t>>> Lines(const std::vector<TextBlock>& blocks) {
    Blocks lines;
    for (const TextBlock& block : blocks) {
        lines.push_back(block.lines);
    }
    return lines;
}

// Text 20 px high: a gutter is wider than 18 px, lines 25 px apart.
BoxExtent Box(float left, float top, float right, float height = 20) {
    // The third argument is the right edge, not a width: Box(450, 0, 850) is 400 px wide and ends
    // 20 px down.
    return {left, top, right, top + height};
}

// A monospace box of a 9 px pitch, measured on three words.
PitchEstimate Monospace() {
    return {81, 9, {9.0f, 9.1f, 8.9f}};
}

// The numbers in `blocks` are positions in `boxes`: {{{0, 1}, {2}}} is one block whose first line
// joins boxes 0 and 1 and whose second is box 2.
struct LayoutCase {
    const char* label;
    std::vector<BoxExtent> boxes;
    Blocks blocks;
    // Either empty or one estimate for each box, in the same order.
    std::vector<PitchEstimate> pitches = {};
};

// GoogleTest finds this through the type's namespace and so shows a failing case by its label
// instead of dumping its bytes.
void PrintTo(const LayoutCase& c, std::ostream* os) {
    *os << c.label;
}

class PageLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(PageLayout, GroupsBoxesIntoBlocksInReadingOrder) {
    EXPECT_EQ(Lines(BlocksInReadingOrder(GetParam().boxes, GetParam().pitches)), GetParam().blocks);
}

INSTANTIATE_TEST_SUITE_P(
    Pages, PageLayout,
    ::testing::Values(
        LayoutCase{"nothing", {}, {}},
        LayoutCase{
            "one paragraph", {Box(0, 50, 380), Box(0, 0, 400), Box(0, 25, 390)}, {{{1}, {2}, {0}}}},
        LayoutCase{"two columns of prose whose rows line up: column after column",
                   {Box(0, 0, 400), Box(450, 0, 850), Box(0, 25, 395), Box(450, 25, 840),
                    Box(0, 50, 398), Box(450, 50, 845), Box(0, 75, 200), Box(450, 75, 700)},
                   {{{0}, {2}, {4}, {6}}, {{1}, {3}, {5}, {7}}}},
        LayoutCase{"code with aligned comments stays on its lines",
                   {Box(0, 0, 120), Box(300, 0, 450), Box(20, 25, 200), Box(300, 25, 420),
                    Box(20, 50, 80), Box(300, 50, 460)},
                   {{{0, 1}, {2, 3}, {4, 5}}}},
        LayoutCase{"a sidebar beside a page of other line spacing",
                   {Box(0, 0, 100), Box(0, 40, 90), Box(0, 80, 110), Box(0, 120, 95),
                    Box(200, 10, 700), Box(200, 35, 690), Box(200, 60, 698), Box(200, 85, 695),
                    Box(200, 110, 700), Box(200, 135, 500)},
                   {{{0}, {1}, {2}, {3}}, {{4}, {5}, {6}, {7}, {8}, {9}}}},
        LayoutCase{
            "a table row by row",
            {Box(0, 0, 60), Box(120, 0, 160), Box(220, 0, 250), Box(0, 30, 90), Box(120, 30, 170),
             Box(220, 30, 240), Box(0, 60, 70), Box(120, 60, 150), Box(220, 60, 260)},
            {{{0, 1, 2}, {3, 4, 5}, {6, 7, 8}}}},
        LayoutCase{"a row of labels is one line",
                   {Box(0, 0, 40), Box(70, 0, 110), Box(140, 0, 190)},
                   {{{0, 1, 2}}}},
        LayoutCase{"a sidebar entry and a heading far across are apart",
                   {Box(0, 0, 80), Box(300, 0, 700)},
                   {{{0}}, {{1}}}},
        LayoutCase{"a taller heading is a block of its own",
                   {Box(0, 0, 300, 32), Box(0, 40, 400), Box(0, 65, 380)},
                   {{{0}}, {{1}, {2}}}},
        LayoutCase{
            "a wider gap parts two paragraphs",
            {Box(0, 0, 400), Box(0, 25, 390), Box(0, 50, 200), Box(0, 95, 400), Box(0, 120, 300)},
            {{{0}, {1}, {2}}, {{3}, {4}}}},
        LayoutCase{"a heading above two columns, then the columns",
                   {Box(0, 0, 600, 32), Box(0, 50, 280), Box(320, 50, 600), Box(0, 75, 275),
                    Box(320, 75, 590), Box(0, 100, 280), Box(320, 100, 598)},
                   {{{0}}, {{1}, {3}, {5}}, {{2}, {4}, {6}}}},
        LayoutCase{"a heading, two columns, then a table under the first only",
                   {Box(0, 0, 300, 32), Box(0, 50, 280), Box(330, 50, 600), Box(0, 75, 275),
                    Box(330, 75, 590), Box(330, 100, 598), Box(0, 140, 60), Box(120, 140, 200),
                    Box(0, 170, 70), Box(120, 170, 190)},
                   {{{0}}, {{1}, {3}}, {{2}, {4}, {5}}, {{6, 7}, {8, 9}}}},
        LayoutCase{"a terminal's columns in one monospace pitch stay on their rows",
                   {Box(0, 0, 220), Box(300, 0, 900), Box(0, 25, 220), Box(300, 25, 880),
                    Box(0, 50, 220), Box(300, 50, 890)},
                   {{{0, 1}, {2, 3}, {4, 5}}},
                   std::vector<PitchEstimate>(6, Monospace())},
        LayoutCase{"a line reaching across the gutter leaves none",
                   {Box(0, 0, 900), Box(0, 25, 220), Box(300, 25, 880), Box(0, 50, 220),
                    Box(300, 50, 890), Box(0, 75, 850)},
                   {{{0}, {1, 2}, {3, 4}, {5}}}}));

}  // namespace
}  // namespace glyphwell
