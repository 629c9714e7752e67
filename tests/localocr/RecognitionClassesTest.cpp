/*
 * Checks how a dictionary with one character a line becomes the recogniser's class list, and that
 * an unusable or missing dictionary gives an empty list.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "localocr/RecognitionClasses.h"
#include "tests/support/TemporaryFolder.h"

namespace glyphwell {
namespace {

using Classes = std::vector<std::string>;

TEST(RecognitionClasses, BlankFirstThenOneALineThenASpace) {
    const Classes expected{"", "'", "疗", "绚", " "};
    EXPECT_EQ(RecognitionClasses("'\n疗\n绚"), expected);
    EXPECT_EQ(RecognitionClasses("'\n疗\n绚\n"), expected);  // a final line end adds nothing
    EXPECT_EQ(RecognitionClasses("'\r\n疗\r\n绚\r\n"), expected);
}

TEST(RecognitionClasses, DictionariesThatCannotBeUsed) {
    // Only one final line end is forgiven: "a\r\n\r\n" still holds an empty second line, and that
    // refuses the whole dictionary instead of skipping the line.
    for (const char* text : {"", "\n", "a\n\nb", "a\r\n\r\n"}) {
        EXPECT_EQ(RecognitionClasses(text), Classes{}) << ::testing::PrintToString(text);
    }
}

TEST(RecognitionClasses, FromAFile) {
    const glyphwell::testing::TemporaryFolder folder;
    // Binary mode keeps the line end as a bare "\n" on every platform.
    std::ofstream(folder / "keys.txt", std::ios::binary) << "一\n二";
    EXPECT_EQ(LoadRecognitionClasses(folder / "keys.txt"), (Classes{"", "一", "二", " "}));
    EXPECT_EQ(LoadRecognitionClasses(folder / "missing.txt"), Classes{});
}

}  // namespace
}  // namespace glyphwell
