/*
 * Checks how recognised boxes, already grouped into blocks and lines, are laid out as one page
 * text. A helper turns a plain string into the character and gap positions a recogniser would
 * report, and the tests pair these readings with box positions by index, so boxes and readings
 * must have the same length and order. Monospace text keeps its columns, proportional text does
 * not.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "localocr/PageText.h"

namespace glyphwell {
namespace {

PlacedCharacter Placed(const std::string& text, float left, float right) {
    PlacedCharacter character;
    character.text = text;
    character.left = left;
    character.right = right;
    return character;
}

// A box reading `text` in a monospace font of a 10 px pitch (every character 8 px of ink
// and a 2 px gap, a space an empty cell), or in a proportional one.
LineReading Reading(const std::string& text, bool monospace) {
    LineReading reading;
    reading.height = 20;
    float x = 0;
    float width = 10;
    for (const char c : text) {
        if (!monospace) {
            // In proportional text "i" and "l" advance 4 px, "m" and "w" 13 px and the rest, a
            // space included, 9 px, so no common pitch fits the words.
            width = (c == 'i' || c == 'l') ? 4.0f : (c == 'm' || c == 'w') ? 13.0f : 9.0f;
        }
        if (c == ' ') {
            // A space leaves no character, just a gap that starts 2 px early to take in the one
            // after the previous character: 12 px at a 10 px pitch.
            reading.gaps.push_back({x - 2, x + width});
            x += width;
            continue;
        }
        reading.characters.push_back(Placed(std::string(1, c), x, x + width - 2));
        reading.gaps.push_back({x + width - 2, x + width});
        x += width;
    }
    // The last gap has no character after it. An empty text has no gaps, and pop_back on an empty
    // vector is undefined.
    if (!reading.gaps.empty()) {
        reading.gaps.pop_back();
    }
    return reading;
}

TEST(PageText, MonospaceBlocksKeepTheirShape) {
    const std::vector<BoxExtent> boxes{
        {100, 0, 300, 20}, {140, 25, 400, 45}, {140, 50, 250, 70}, {330, 50, 460, 70}};
    const std::vector<LineReading> readings{Reading("def read(self):", true),
                                            Reading("return self.token", true),
                                            Reading("pass", true), Reading("# done", true)};
    // One block of three lines, the numbers being indices into boxes and readings. From the left
    // edge at 100 with a 10 px pitch, box 1 at 140 is indented by 4 cells, and box 3 at 330 starts
    // in column 23, 15 spaces after "pass".
    const std::vector<TextBlock> blocks{{{{0}, {1}, {2, 3}}}};
    EXPECT_EQ(PageText(blocks, boxes, readings),
              "def read(self):\n    return self.token\n    pass               # done\n");
}

TEST(PageText, ProportionalBoxesAreOneSpaceApartAndBlocksParted) {
    const std::vector<BoxExtent> boxes{{0, 0, 200, 20}, {300, 0, 400, 20}, {40, 60, 300, 80}};
    const std::vector<LineReading> readings{Reading("file name", false), Reading("size", false),
                                            Reading("will come", false)};
    const std::vector<TextBlock> blocks{{{{0, 1}}}, {{{2}}}};
    // The 100 px between the first two boxes shrink to one space and the left edge at 40 gives no
    // indentation. A form feed on its own line parts the blocks.
    EXPECT_EQ(PageText(blocks, boxes, readings), "file name size\n\f\nwill come\n");
}

TEST(PageText, BlocksWithNothingReadLeaveNoBreak) {
    const std::vector<BoxExtent> boxes{{0, 0, 100, 20}, {0, 60, 100, 80}};
    const std::vector<LineReading> readings{Reading("", false), Reading("text", false)};
    EXPECT_EQ(PageText({{{{0}}}, {{{1}}}}, boxes, readings), "text\n");
}

}  // namespace
}  // namespace glyphwell
