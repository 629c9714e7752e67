/*
 * Checks how error codes are found in the service's JSON replies. One function answers whether the
 * token was refused, which codes 110 and 111 mean, and the other whether the reply reports any
 * error. Both must look just at the outer object's own key with a numeric value, because
 * recognised text and nested objects can hold the same characters. The first is tested through a
 * parameterised table, the second in one loop.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>

#include "service/RefusedToken.h"

namespace glyphwell {
namespace {

struct ReplyCase {
    const char* label;
    std::string reply;
    bool refuses;
};

// GoogleTest prints a failing case through this, so the output shows the label rather than the
// reply's JSON.
void PrintTo(const ReplyCase& c, std::ostream* os) {
    *os << c.label;
}

class RefusedToken : public testing::TestWithParam<ReplyCase> {};

TEST_P(RefusedToken, IsReadFromTheReplyObjectsOwnErrorCode) {
    EXPECT_EQ(RefusesToken(GetParam().reply), GetParam().refuses);
}

// A plain search for the key or the digits would fail these cases. 1100 and 110.5 begin with 110
// but are other numbers, and "110" in quotation marks is a string. In the case with "a\\" the
// escaped backslash does not escape the quotation mark after it, so the string ends there and the
// next key starts in the right place.
INSTANTIATE_TEST_SUITE_P(
    Replies, RefusedToken,
    testing::Values(
        ReplyCase{"Invalid", R"({"error_code":110,"error_msg":"Access token invalid"})", true},
        ReplyCase{"Expired", R"({"error_code":111,"error_msg":"Access token expired"})", true},
        ReplyCase{"AfterOtherKeys", R"({"log_id":7,"error_msg":"x","error_code":110})", true},
        ReplyCase{"SpacesAndLineBreaks", "{ \"error_code\" :\r\n 111 }", true},
        ReplyCase{"OtherCode", R"({"error_code":216202,"error_msg":"image size error"})", false},
        ReplyCase{"LongerNumber", R"({"error_code":1100})", false},
        ReplyCase{"Fraction", R"({"error_code":110.5})", false},
        ReplyCase{"CodeAsText", R"({"error_code":"110"})", false},
        ReplyCase{"Result", R"({"words_result":[{"words":"Glyphwell"}]})", false},
        // Recognised text may say anything, quotation marks included.
        ReplyCase{"InsideAWordsValue",
                  R"({"words_result":[{"words":"{\"error_code\":110}"}],"words_result_num":1})",
                  false},
        ReplyCase{"InsideATopLevelValue", R"({"words":"\"error_code\":111"})", false},
        ReplyCase{"EscapedBackslashBeforeTheQuote", R"({"words":"a\\","x":"\"error_code\":110"})",
                  false},
        ReplyCase{"NestedObject", R"({"words_result":[{"error_code":110}]})", false},
        ReplyCase{"NestedUnderAKey", R"({"detail":{"error_code":111}})", false},
        ReplyCase{"KeyAsAValue", R"({"key":"error_code","v":110})", false},
        ReplyCase{"UnclosedString", R"({"words":"error_code\":110)", false},
        ReplyCase{"NotJson", "error_code:110", false}, ReplyCase{"Empty", "", false}),
    [](const testing::TestParamInfo<ReplyCase>& caseInfo) {
        // The label becomes part of the test's name, so labels must be unique and hold just
        // letters, digits and underscores.
        return std::string(caseInfo.param.label);
    });

// Any code of the reply object's own is a refusal of the request; a code anywhere else is
// the recognised text's or a nested object's.
TEST(ServiceRefusal, IsAnyErrorCodeOfTheReplyObjectsOwn) {
    // Codes 17 and 216202 count here, though RefusesToken answers false for 216202. Text that is
    // not JSON, or no text at all, reports no error. The list's type is spelled out because it
    // cannot be deduced from nested braces.
    for (const auto& [reply, refusal] : std::initializer_list<std::pair<std::string, bool>>{
             {R"({"error_code":110,"error_msg":"Access token invalid"})", true},
             {R"({"error_code":17,"error_msg":"Open api daily request limit reached"})", true},
             {R"({"log_id":7,"error_code": 216202})", true},
             {R"({"error_code":"17"})", false},
             {R"({"words_result":[{"words":"{\"error_code\":17}"}]})", false},
             {R"({"words_result":[{"error_code":17}]})", false},
             {R"({"words_result":[{"words":"ok"}],"words_result_num":1})", false},
             {"gone", false},
             {"", false},
         }) {
        EXPECT_EQ(ReportsAnError(reply), refusal) << reply;
    }
}

}  // namespace
}  // namespace glyphwell
