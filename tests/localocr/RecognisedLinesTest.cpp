/*
 * Checks the tidying of recognised text, first for a single line and then for a whole reply. The
 * line cases run as one parameterised test that compares a raw string with its expected form. The
 * later tests split text at line breaks, tidy each piece, and treat a form feed line as a break
 * between blocks.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "localocr/RecognisedLines.h"

namespace glyphwell {
namespace {

struct SpacingCase {
    const char* label;
    std::string engine;
    std::string tidy;
};

// GoogleTest finds this overload by argument lookup and shows the label in place of the whole
// struct.
void PrintTo(const SpacingCase& c, std::ostream* os) {
    *os << c.label;
}

class CjkSpacing : public testing::TestWithParam<SpacingCase> {};

TEST_P(CjkSpacing, RemovesOnlySpacesBetweenTwoCjkCharacters) {
    EXPECT_EQ(WithoutSpacesBetweenCjk(GetParam().engine), GetParam().tidy);
}

// A space goes when both neighbours are CJK, full-width forms and kana included, and stays when
// one side is Latin, a digit, Hangul or a byte that is not valid UTF-8. So "打 开 Settings" loses
// the space inside "打 开" but keeps the one before "Settings". Spaces at both ends are trimmed.
INSTANTIATE_TEST_SUITE_P(
    Lines, CjkSpacing,
    testing::Values(SpacingCase{"Chinese", "今 天 天 气 很 好", "今天天气很好"},
                    SpacingCase{"LatinWordsKept", "The quick brown fox", "The quick brown fox"},
                    SpacingCase{"LatinBesideChineseKept", "打 开 Settings 菜 单",
                                "打开 Settings 菜单"},
                    SpacingCase{"DigitsBesideChineseKept", "版 本 2.4.1 发 布", "版本 2.4.1 发布"},
                    SpacingCase{"FullWidthPunctuation", "菜 单 ， 选 择 。", "菜单，选择。"},
                    SpacingCase{"IdeographicPunctuation", "《 标 题 》 「 引 」", "《标题》「引」"},
                    SpacingCase{"FullWidthLatin", "ＡＢ Ｃ 中", "ＡＢＣ中"},
                    SpacingCase{"RunOfSpaces", "中  \t 文", "中文"},
                    SpacingCase{"Kana", "ひ ら が な カ タ カ ナ", "ひらがなカタカナ"},
                    SpacingCase{"HangulKeepsWordSpaces", "한국어 문장", "한국어 문장"},
                    SpacingCase{"ExtensionB", "\U00020000 \U00020001", "\U00020000\U00020001"},
                    SpacingCase{"TrimmedBothEnds", "  中 文 ", "中文"},
                    SpacingCase{"CarriageReturnTrimmed", "abc\r", "abc"},
                    SpacingCase{"Empty", "", ""}, SpacingCase{"OnlySpaces", "   ", ""},
                    SpacingCase{"InvalidBytesKeptAndNotCjk", "中 \xFF 文", "中 \xFF 文"},
                    SpacingCase{"TruncatedSequenceKept", "中 \xE4\xB8", "中 \xE4\xB8"},
                    SpacingCase{"LatinThenChinese", "Hello 世 界", "Hello 世界"}));

TEST(RecognisedLines, AreSplitTidiedAndEmptyOnesLeftOut) {
    // The empty line and the line of two spaces both vanish, so five pieces give three lines.
    EXPECT_EQ(SplitRecognisedLines("第 一 行\n\n  \nLine two\n最 后"),
              (std::vector<std::string>{"第一行", "Line two", "最后"}));
    EXPECT_EQ(SplitRecognisedLines(""), std::vector<std::string>{});
    EXPECT_EQ(SplitRecognisedLines("\n\n"), std::vector<std::string>{});
}

// Leading spaces survive here, although WithoutSpacesBetweenCjk on its own trims both ends. A form
// feed line becomes one empty string, and just between two lines with text: in the third case the
// breaks before "A" and after "B" vanish and the two in a row count once.
TEST(RecognisedLines, KeepIndentationAndPartBlocksWithOneEmptyLine) {
    const struct {
        const char* label;
        const char* text;
        std::vector<std::string> lines;
    } cases[] = {
        {"indented code", "def f():\n    return 1\n", {"def f():", "    return 1"}},
        {"two blocks", "第一段\n\f\nSecond block\n", {"第一段", "", "Second block"}},
        {"breaks at the ends and in a row count once", "\f\nA\n\f\n\f\nB\n\f\n", {"A", "", "B"}},
        {"a break around an empty line", "A\n\f\n   \n\f\nB\n", {"A", "", "B"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SplitRecognisedLines(c.text), c.lines) << c.label;
    }
}

}  // namespace
}  // namespace glyphwell
