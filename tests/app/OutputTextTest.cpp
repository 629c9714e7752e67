/*
 * Checks how recognised text is adapted to where it goes. For a terminal, control bytes, stray
 * bytes and direction-changing characters become visible escapes; for a file or pipe the bytes
 * pass unchanged except that NUL is dropped. Each row gives one input with both expected results,
 * and a single test converts it for both targets.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/OutputText.h"

namespace glyphwell {
namespace {

struct OutputCase {
    const char* label;
    std::string text;
    std::string onTerminal;
    std::string toFile;
};

// Prints the label on failure, which also keeps raw control characters of the inputs out of the
// parameter description.
void PrintTo(const OutputCase& c, std::ostream* os) {
    *os << c.label;
}

class RecognisedTextOutput : public testing::TestWithParam<OutputCase> {};

TEST_P(RecognisedTextOutput, IsVisibleOnATerminalAndExactElsewhere) {
    EXPECT_EQ(TextForOutput(GetParam().text, OutputTarget::Terminal), GetParam().onTerminal);
    EXPECT_EQ(TextForOutput(GetParam().text, OutputTarget::FileOrPipe), GetParam().toFile);
}

// Rows sit on both edges of each escaped range: U+009F is escaped but U+00A0 is kept, and U+202A
// to U+202E are escaped while U+2029 and U+202F stay. Some literals are split before 2J because a
// hex escape would otherwise take the 2 as another digit. The NUL row passes its length, 3, since
// the text would otherwise end at the NUL.
INSTANTIATE_TEST_SUITE_P(
    Cases, RecognisedTextOutput,
    testing::Values(
        OutputCase{"Plain", "第一行 and text", "第一行 and text", "第一行 and text"},
        OutputCase{"TabStays", "a\tb", "a\tb", "a\tb"},
        OutputCase{"BackslashStays", "C:\\x1b", "C:\\x1b", "C:\\x1b"},
        OutputCase{"Escape", "\x1b]0;owned\x07\x1b[2J", "\\x1b]0;owned\\x07\\x1b[2J",
                   "\x1b]0;owned\x07\x1b[2J"},
        OutputCase{"CarriageReturnAndLineFeed", "safe\rrm -rf\n", "safe\\x0drm -rf\\x0a",
                   "safe\rrm -rf\n"},
        OutputCase{"NulIsLeftOutOfFiles", std::string("a\0b", 3), "a\\x00b", "ab"},
        OutputCase{"Delete", "a\x7f", "a\\x7f", "a\x7f"},
        OutputCase{"C1Controls",
                   "\xc2\x80\xc2\x9b"
                   "2J\xc2\x9f\xc2\xa0",
                   "\\u0080\\u009b2J\\u009f\xc2\xa0",
                   "\xc2\x80\xc2\x9b"
                   "2J\xc2\x9f\xc2\xa0"},
        OutputCase{"BidiOverride", "abc\xe2\x80\xaetxt.exe", "abc\\u202etxt.exe",
                   "abc\xe2\x80\xaetxt.exe"},
        OutputCase{"BidiRange",
                   "\xe2\x80\xa9\xe2\x80\xaa\xe2\x80\xae\xe2\x80\xaf\xe2\x81\xa5\xe2\x81\xa6"
                   "\xe2\x81\xa9\xe2\x81\xaa",
                   "\xe2\x80\xa9\\u202a\\u202e\xe2\x80\xaf\xe2\x81\xa5\\u2066\\u2069\xe2\x81\xaa",
                   "\xe2\x80\xa9\xe2\x80\xaa\xe2\x80\xae\xe2\x80\xaf\xe2\x81\xa5\xe2\x81\xa6"
                   "\xe2\x81\xa9\xe2\x81\xaa"},
        // A lone 0x9b is the 8-bit CSI to some terminals.
        OutputCase{"BytesOfNoSequence",
                   "a\x9b"
                   "2Jb\xff",
                   "a\\x9b2Jb\\xff",
                   "a\x9b"
                   "2Jb\xff"},
        OutputCase{"Empty", "", "", ""}),
    [](const testing::TestParamInfo<OutputCase>& caseInfo) {
        // GoogleTest needs these names to be unique and made of letters, digits or underscores, so
        // a new label must follow that too.
        return std::string(caseInfo.param.label);
    });

}  // namespace
}  // namespace glyphwell
