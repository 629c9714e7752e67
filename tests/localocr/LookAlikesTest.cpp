/*
 * Checks how look-alike characters are settled once a line has been read, with no model or picture
 * involved. Read cuts plain text into single characters as a recogniser would deliver them, Chosen
 * passes them through ChooseLookAlikes and joins the result, and each case compares that with the
 * expected text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "localocr/LookAlikes.h"

namespace glyphwell {
namespace {

// The characters of `text`; the one at `closeAt` had `second` as a close second choice.
std::vector<PlacedCharacter> Read(const std::string& text, std::size_t closeAt = std::string::npos,
                                  const std::string& second = "") {
    std::vector<PlacedCharacter> characters;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t length = 1;
        // Bytes of the form 10xxxxxx continue a UTF-8 character, so "αθ" gives two characters of
        // two bytes each.
        while (i + length < text.size() &&
               (static_cast<unsigned char>(text[i + length]) & 0xC0) == 0x80) {
            ++length;
        }
        PlacedCharacter character;
        character.text = text.substr(i, length);
        // closeAt counts characters, not bytes: 6 in "zramct1" is the final 1. The default npos
        // matches none.
        if (characters.size() == closeAt) {
            character.runnerUp = second;
            character.runnerUpShare = 0.3f;
        }
        characters.push_back(character);
        i += length;
    }
    return characters;
}

std::string Chosen(std::vector<PlacedCharacter> characters) {
    // Works in place, hence the parameter taken by value; dropped characters simply shorten the
    // joined text.
    ChooseLookAlikes(characters);
    std::string text;
    for (const PlacedCharacter& character : characters) {
        text += character.text;
    }
    return text;
}

// Inside a word the neighbours on both sides can decide alone. At a word's edge the runner-up
// matters too: "zramct1" ends in l with l as a close second, while "sha1" without one stays as
// read.
TEST(LookAlikes, ChosenFromTheirNeighbours) {
    const struct {
        const char* label;
        std::vector<PlacedCharacter> read;
        std::string text;
    } cases[] = {
        {"a one between lower-case letters", Read("fi1e"), "file"},
        {"a bar between lower-case letters", Read("he|lo"), "hello"},
        {"camel case keeps its I", Read("getId"), "getId"},
        {"an l between digits", Read("2l4"), "214"},
        {"an O between digits", Read("2O24"), "2024"},
        {"a zero in an upper-case word", Read("C0NFIG"), "CONFIG"},
        {"a zero in a lower-case word", Read("f0o"), "foo"},
        {"an l between upper-case letters", Read("FlLE"), "FILE"},
        {"the end of a word: only with the look-alike a close second", Read("zramct1", 6, "l"),
         "zramctl"},
        {"the end of a word, read plainly", Read("sha1"), "sha1"},
        {"the start of a word", Read("1inux", 0, "l"), "linux"},
        {"a digit run's end", Read("20l", 2, "1"), "201"},
        {"identifiers with digits stay", Read("x11 utf8 v1.2"), "x11 utf8 v1.2"},
        {"three mixed strokes alone are quotes", Read("s = 1I1"), "s = \"\"\""},
        {"three equal strokes are not", Read("n = 111"), "n = 111"},
        {"a theta in Latin text is a zero", Read("count = θ"), "count = 0"},
        {"a theta in a Greek word stays", Read("αθ"), "αθ"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Chosen(c.read), c.text) << c.label;
    }
}

TEST(LookAlikes, FullWidthFormsBecomeAsciiInLatinText) {
    // Full-width punctuation goes either way by its neighbours: the comma in "ａ，ｂ" turns ASCII,
    // while the colon after 本 stays although a digit follows it.
    const struct {
        const char* label;
        std::string read;
        std::string text;
    } cases[] = {
        {"letters and digits", "Ｆｉｌｅ２", "File2"},
        {"punctuation between Latin text", "ａ，ｂ", "a,b"},
        {"the recogniser's spaces between them go", "ｌｓ －ｌ", "ls-l"},
        {"punctuation beside Chinese stays", "版本：2", "版本：2"},
        {"Chinese punctuation after Chinese", "你好，世界", "你好，世界"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Chosen(Read(c.read)), c.text) << c.label;
    }
}

}  // namespace
}  // namespace glyphwell
