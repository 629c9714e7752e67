/*
 * Checks how spaces are placed between recognised characters from the widths of the gaps between
 * them, and how a monospace pitch is measured and accepted. Two helpers build lines from short
 * strings of letters and gap digits, so a case can be read as a picture of the line. The pitch
 * matters to spacing because it lets a wide gap count as several spaces.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "localocr/WordSpacing.h"

namespace glyphwell {
namespace {

PlacedCharacter Placed(const std::string& text, float left, float right) {
    PlacedCharacter character;
    character.text = text;
    character.left = left;
    character.right = right;
    return character;
}

// A line 20 px high: each character of `text` 8 px wide, after it the gap given in
// `gaps` (' ' a space the recogniser read, which takes no room). Gap widths: a digit d is
// d px of quiet columns, '.' none (the letters touch).
LineReading Line(const std::string& text, const std::string& gaps, float height = 20) {
    LineReading reading;
    reading.height = height;
    float x = 0;
    std::size_t g = 0;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t length = 1;
        // UTF-8 continuation bytes have the form 10xxxxxx, so the loop keeps all the bytes of one
        // character together; "你" is three bytes but one placed character.
        while (i + length < text.size() &&
               (static_cast<unsigned char>(text[i + length]) & 0xC0) == 0x80) {
            ++length;
        }
        const std::string character = text.substr(i, length);
        i += length;
        // A space the recogniser read uses up no entry of `gaps`, so the digits keep matching the
        // visible characters.
        if (character == " ") {
            reading.characters.push_back(Placed(" ", x, x));
            continue;
        }
        reading.characters.push_back(Placed(character, x, x + 8));
        x += 8;
        // When `gaps` is shorter than the text, the remaining characters touch.
        const char gap = g < gaps.size() ? gaps[g++] : '.';
        if (gap >= '1' && gap <= '9') {
            reading.gaps.push_back({x, x + static_cast<float>(gap - '0')});
            x += static_cast<float>(gap - '0');
        }
    }
    return reading;
}

TEST(WordSpacing, SpacesWhereThePictureHasThem) {
    // What counts as wide depends on the rest of the line: the 6 among 1s in "thefull" is a space,
    // as is the lone 4 among touching letters, but 3s throughout leave "wide" one word. In "3933"
    // just the 9 parts the letters.
    const struct {
        const char* label;
        LineReading line;
        std::string spaced;
    } cases[] = {
        {"gaps between letters and a wider one between words", Line("thefull", "1161111"),
         "the full"},
        {"letters that touch: the few gaps are the spaces", Line("PackageName", "......4...."),
         "Package Name"},
        {"widely spaced letters are one word", Line("wide", "3333"), "wide"},
        {"a wide gap among widely spaced letters", Line("abcd", "3933"), "ab cd"},
        {"the recogniser's own space is kept", Line("a b", ".."), "a b"},
        {"no space between CJK characters", Line("你好", "9"), "你好"},
        {"a space between CJK and Latin text", Line("版本v2", "19.."), "版本 v2"},
        {"nothing read", Line("", ""), ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SpacedText(c.line), c.spaced) << c.label;
    }
}

TEST(WordSpacing, MonospaceGapsCountInCells) {
    // Cells of 10 px: gaps of 2 px inside words, one empty cell 12 px, two 22 px.
    LineReading line = Line("ab", "2");
    // Adds an 8 px character at a fixed place; a gapAfter of 0 records no gap.
    const auto add = [&](const char* text, float left, float gapAfter) {
        line.characters.push_back(Placed(text, left, left + 8));
        if (gapAfter > 0) {
            line.gaps.push_back({left + 8, left + 8 + gapAfter});
        }
    };
    line.gaps.push_back({18, 30});  // after "b": one empty cell
    add("c", 30, 2);
    add("d", 40, 22);  // two empty cells
    add("e", 70, 0);
    EXPECT_EQ(SpacedText(line, 10), "ab cd  e");
    // Without a pitch the 22 px gap gives one space, like the 12 px one.
    EXPECT_EQ(SpacedText(line), "ab cd e");
}

TEST(WordSpacing, PitchIsMeasuredInsideWords) {
    // Each letter starts 9 px after the one before, 8 of ink and 1 of gap. Each word has 3 such
    // steps, so 6 are counted; the step from "d" to "e" is left out because it crosses the space.
    const PitchEstimate estimate = CharacterPitch(Line("abcd efgh",
                                                       "1111"
                                                       "1111"));
    // ASSERT ends the test here on a wrong count, before the division by steps below.
    ASSERT_EQ(estimate.steps, 6);
    EXPECT_FLOAT_EQ(estimate.span / estimate.steps, 9);
    EXPECT_EQ(estimate.wordPitches, (std::vector<float>{9, 9}));
}

TEST(WordSpacing, MonospaceWhenWordsAgree) {
    // The pitches 9.9 to 10.2 agree and give 10.0, not 90 / 10 = 9 nor their mean of about 10.03.
    // A result of 0 means no monospace pitch: 8.0 to 11.5 spread too far, and two words, though
    // equal, are fewer than the 3 asked for.
    const struct {
        const char* label;
        PitchEstimate words;
        float pitch;
    } cases[] = {
        {"words of one pitch", {90, 10, {10.0f, 10.2f, 9.9f}}, 10.0f},
        {"proportional words spread", {90, 10, {8.0f, 10.0f, 11.5f}}, 0},
        {"too few words to tell", {90, 10, {10.0f, 10.0f}}, 0},
    };
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(MonospacePitch(c.words, 3), c.pitch) << c.label;
    }
}

}  // namespace
}  // namespace glyphwell
