/*
 * Pins down how the recognised lines are taken from a service reply. The rows show a text search
 * rather than a JSON parser: it looks for a key ending in words", directly followed by a colon,
 * then takes and unescapes the next string, and goes on behind it. A reply without a match comes
 * back whole as the single line, so an error reply stays visible to the user.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "service/ResultExtraction.h"

namespace glyphwell {
namespace {

struct ResultCase {
    const char* label;
    std::string reply;
    // The expected lines in reply order; an empty string is a line of its own and not the same as
    // no line.
    std::vector<std::string> lines;
};

void PrintTo(const ResultCase& c, std::ostream* os) {
    *os << c.label;
}

class ResultLines : public testing::TestWithParam<ResultCase> {};

TEST_P(ResultLines, AreReadFromTheReply) {
    // Comparing whole vectors checks the number and order of the lines as well as their text.
    EXPECT_EQ(ExtractResultLines(GetParam().reply), GetParam().lines);
}

using Lines = std::vector<std::string>;

// Whitespace is accepted after the colon but not before it, so the "x" row yields only "y". A
// surrogate pair joins into one character: D83D and DE00 give 10000 + 3D * 400 + 200 = 1F600, all
// in hex. A half without its partner becomes U+FFFD, and the escape after it is still decoded by
// itself. Unknown or incomplete escapes stay as written. A reply cut off inside or before a value
// ends in an empty line, and the values read earlier are kept.
INSTANTIATE_TEST_SUITE_P(
    Values, ResultLines,
    testing::Values(
        ResultCase{"TwoValues",
                   "{\"log_id\": 1234, \"words_result_num\": 2, \"words_result\": "
                   "[{\"words\": \"第一行\"}, {\"words\": \"Line B\"}]}",
                   Lines{"第一行", "Line B"}},
        ResultCase{"NoSpace", "{\"words\":\"abc def\"}", Lines{"abc def"}},
        ResultCase{"WhitespaceBeforeValue", "{\"words\" :\"x\",\"words\":\r\n\t \"y\"}",
                   Lines{"y"}},
        ResultCase{"EmptyValue", "[{\"words\":\"\"},{\"words\":\"b\"}]", Lines{"", "b"}},
        ResultCase{"EscapedQuotes", "{\"words\":\"He said \\\"hi\\\"\"}", Lines{"He said \"hi\""}},
        ResultCase{"EscapedQuoteThenNext", "[{\"words\":\"a\\\"b\"},{\"words\":\"c\"}]",
                   Lines{"a\"b", "c"}},
        ResultCase{"SimpleEscapes", "{\"words\":\"\\\\ \\/ \\b\\f\\n\\r\\t\"}",
                   Lines{"\\ / \b\f\n\r\t"}},
        ResultCase{"EscapedBackslashBeforeClosingQuote",
                   "[{\"words\":\"a\\\\\"},{\"words\":\"b\"}]", Lines{"a\\", "b"}},
        ResultCase{"UnicodeEscapes", "{\"words\":\"\\u4e2d\\u6587 \\u00E9\\u0041\"}",
                   Lines{"中文 éA"}},
        ResultCase{"SurrogatePair", "{\"words\":\"\\ud83d\\ude00!\"}", Lines{"😀!"}},
        ResultCase{"LoneHighSurrogate", "{\"words\":\"\\ud83dx\\ud83d\\u0041\"}",
                   Lines{"\uFFFDx\uFFFDA"}},
        ResultCase{"LoneLowSurrogate", "{\"words\":\"\\ude00\"}", Lines{"\uFFFD"}},
        ResultCase{"UnknownEscapeKept", "{\"words\":\"a\\x\\qb\"}", Lines{"a\\x\\qb"}},
        ResultCase{"TruncatedUnicodeEscapeKept", "[{\"words\":\"\\u12\"},{\"words\":\"\\u12G4\"}]",
                   Lines{"\\u12", "\\u12G4"}},
        ResultCase{"OtherKeyEndingInWords", "{\"keywords\":\"k\",\"words\":\"w\"}",
                   Lines{"k", "w"}},
        ResultCase{"WordsFollowedByMoreDoesNotMatch", "{\"wordsX\":\"no\",\"words\":\"yes\"}",
                   Lines{"yes"}},
        ResultCase{"CaseSensitive", "{\"Words\":\"no\"}", Lines{"{\"Words\":\"no\"}"}},
        ResultCase{"NoSearchText", "{\"error_code\":110,\"error_msg\":\"Access token invalid\"}",
                   Lines{"{\"error_code\":110,\"error_msg\":\"Access token invalid\"}"}},
        ResultCase{"NoLines", "{\"words_result_num\":0,\"words_result\":[]}",
                   Lines{"{\"words_result_num\":0,\"words_result\":[]}"}},
        ResultCase{"EmptyReply", "", Lines{""}},
        ResultCase{"TruncatedInsideValue", "[{\"words\":\"a\"},{\"words\":\"b\\\"c",
                   Lines{"a", ""}},
        ResultCase{"TruncatedAfterColon", "{\"words\":", Lines{""}},
        // A non-string value: the text search takes the next string it finds.
        ResultCase{"NumberValue", "{\"words\":12,\"x\":\"y\"}", Lines{"x"}},
        // An object under "words": the string taken is the nested key's name, and the next
        // search starts after that whole string, so the nested key never counts again.
        ResultCase{"KeyNestedUnderWords", "{\"words\":{\"words\":\"x\"},\"words\":\"z\"}",
                   Lines{"words", "z"}}),
    [](const testing::TestParamInfo<ResultCase>& caseInfo) {
        // Names each test after its row, so a failing reply can be run alone with a filter.
        return std::string(caseInfo.param.label);
    });

}  // namespace
}  // namespace glyphwell
