/*
 * Checks how an exception becomes the text of an error report. WithClosingPeriod looks at the end
 * of a message to decide whether to add a period, and ErrorReportText picks one message out of a
 * chain of nested exceptions and returns it with that ending, or returns nothing for an Abort.
 */
#include <gtest/gtest.h>

#include <new>

#include "common/ErrorText.h"
#include "common/Errors.h"

namespace glyphwell {
namespace {

struct PeriodCase {
    const char* message;
    const char* shown;
};

class ClosingPeriod : public testing::TestWithParam<PeriodCase> {};

// The comparison is by character code: '!', ')', space and '.' itself are not above '.', while
// '/', digits and letters are. A final 空 counts as above it too, though its last UTF-8 byte would
// be negative as a signed char. An empty message has no last character and stays empty.
TEST_P(ClosingPeriod, AppendsOnlyAfterCharactersAboveThePeriod) {
    EXPECT_EQ(WithClosingPeriod(GetParam().message), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    LastCharacter, ClosingPeriod,
    testing::Values(PeriodCase{"Read timed out.", "Read timed out."},
                    PeriodCase{"剪贴板中没有图片!", "剪贴板中没有图片!"},
                    PeriodCase{"(see above)", "(see above)"}, PeriodCase{"trailing ", "trailing "},
                    PeriodCase{"HTTP/1.1 404 Not Found", "HTTP/1.1 404 Not Found."},
                    PeriodCase{"Socket Error # 111", "Socket Error # 111."},
                    PeriodCase{"取得的token为空", "取得的token为空."},
                    PeriodCase{"slash/", "slash/."}, PeriodCase{"", ""}));

TEST(ErrorReportText, SilentKindGivesNothing) {
    EXPECT_FALSE(ErrorReportText(std::make_exception_ptr(Abort())).has_value());
}

// std::bad_array_new_length derives from std::bad_alloc, so both give the same text in place of
// the library's own what().
TEST(ErrorReportText, FailedAllocationSaysOutOfMemory) {
    EXPECT_EQ(ErrorReportText(std::make_exception_ptr(std::bad_alloc())), "Out of memory.");
    EXPECT_EQ(ErrorReportText(std::make_exception_ptr(std::bad_array_new_length())),
              "Out of memory.");
}

// std::throw_with_nested captures the exception being handled, so each level must be thrown inside
// a catch block. The empty middle message does not stop the search, and the innermost one already
// ends in a period, so none is added.
TEST(ErrorReportText, NestedExceptionShowsInnermostNonEmptyMessage) {
    std::exception_ptr error;
    try {
        try {
            try {
                throw Error("Connection Closed Gracefully.");
            } catch (...) {
                std::throw_with_nested(Error(""));
            }
        } catch (...) {
            std::throw_with_nested(Error("outer"));
        }
    } catch (...) {
        error = std::current_exception();
    }
    EXPECT_EQ(ErrorReportText(error), "Connection Closed Gracefully.");
}

// The innermost message is empty, so the nearest outer one with text is used, and its final "i"
// earns it a period.
TEST(ErrorReportText, EmptyInnerMessageKeepsTheOuterOne) {
    std::exception_ptr error;
    try {
        try {
            throw Error("");
        } catch (...) {
            std::throw_with_nested(Error("Unable to write to /x/Config.ini"));
        }
    } catch (...) {
        error = std::current_exception();
    }
    EXPECT_EQ(ErrorReportText(error), "Unable to write to /x/Config.ini.");
}

}  // namespace
}  // namespace glyphwell
