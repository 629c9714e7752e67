/*
 * Checks how a time limit in milliseconds is read from text and from an environment variable. The
 * parser accepts whole numbers from 1 to 3600000 and throws an Error for other text, while the
 * environment reader falls back to a built-in limit when there is no value and otherwise follows
 * the parser's rules.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "common/Errors.h"
#include "localocr/RecognitionTimeLimit.h"
#include "tests/support/ProcessEnvironment.h"

namespace glyphwell {
namespace {

using std::chrono::milliseconds;
using testing::ScopedVariable;

constexpr const char* Variable = "GLYPHWELL_LOCAL_TIME_LIMIT_MS";

TEST(RecognitionTimeLimitText, WholeMillisecondsFromOneToAnHour) {
    EXPECT_EQ(ParseRecognitionTimeLimit("1"), milliseconds(1));
    EXPECT_EQ(ParseRecognitionTimeLimit("1500"), milliseconds(1500));
    // The range applies to the value, not to the number of digits, so leading zeros do no harm.
    EXPECT_EQ(ParseRecognitionTimeLimit("0060000"), milliseconds(60'000));
    EXPECT_EQ(ParseRecognitionTimeLimit("3600000"), milliseconds(3'600'000));
}

TEST(RecognitionTimeLimitText, AnythingElseIsRefusedWithTheVariableAndTheText) {
    // 0 and 3600001 lie just outside the range, and the twenty-digit number exceeds 64 bits, so
    // overflow must not wrap into a valid value. Signs, spaces, units and hexadecimal are refused
    // too.
    for (const char* text : {"0", "3600001", "99999999999999999999", "-5", "+5", "1.5", "1s",
                             " 100", "100 ", "abc", "0x10"}) {
        try {
            ParseRecognitionTimeLimit(text);
            ADD_FAILURE() << text << ": no failure";
        } catch (const Error& error) {
            EXPECT_EQ(error.what(), std::string(Variable) +
                                        " is not a number of milliseconds from 1 to 3600000: \"" +
                                        text + "\"");
        }
    }
}

TEST(RecognitionTimeLimitEnvironment, UnsetOrEmptyIsTheProgramsLimit) {
    // The cast gives both list elements the type const char*; a bare nullptr beside a string
    // literal would stop the deduction of the list's type.
    for (const char* value : {static_cast<const char*>(nullptr), ""}) {
        const ScopedVariable limit(Variable, value);
        EXPECT_EQ(RecognitionTimeLimitFromEnvironment(), LocalRecognitionDeadline);
    }
    EXPECT_EQ(LocalRecognitionDeadline, milliseconds(60'000));
}

TEST(RecognitionTimeLimitEnvironment, TheVariableSetsTheLimitAndABadValueIsNamed) {
    {
        // The inner block ends this ScopedVariable before the next one takes the same variable.
        const ScopedVariable limit(Variable, "1500");
        EXPECT_EQ(RecognitionTimeLimitFromEnvironment(), milliseconds(1500));
    }
    const ScopedVariable limit(Variable, "soon");
    EXPECT_THROW(RecognitionTimeLimitFromEnvironment(), Error);
}

}  // namespace
}  // namespace glyphwell
