/*
 * Checks that ReportingFailures passes a call on to its handler and turns whatever the handler
 * throws into a call of the report. The tests give it Reports, which records the text of each
 * failure, and then compare the texts.
 */
#include <gtest/gtest.h>

#include <exception>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/HandlerBoundary.h"

namespace glyphwell {
namespace {

// What reached the report, as texts.
struct Reports {
    std::vector<std::string> texts;
    void operator()(std::exception_ptr error) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& failure) {
            // An error derived from std::exception is recorded by its message, other thrown types
            // by the fixed text below.
            texts.emplace_back(failure.what());
        } catch (...) {
            texts.emplace_back("(not a std::exception)");
        }
    }
};

TEST(ReportingFailures, PassesTheArgumentsAndReportsNothingWhenTheHandlerReturns) {
    Reports reports;
    int sum = 0;
    // std::ref makes the report write into this local object, so the test can look at the texts
    // afterwards.
    const ReportingFailures handler(std::ref(reports), [&](int x, int y) { sum = x + y; });
    handler(2, 3);
    EXPECT_EQ(sum, 5);
    EXPECT_TRUE(reports.texts.empty());
}

TEST(ReportingFailures, HandsWhatTheHandlerThrowsToTheReportAndReturns) {
    Reports reports;
    const ReportingFailures failing(std::ref(reports), [] { throw std::runtime_error("boom"); });
    EXPECT_NO_THROW(failing());
    // An int is no std::exception, so it shows that other thrown types are stopped too.
    const ReportingFailures odd(std::ref(reports), [] { throw 42; });
    EXPECT_NO_THROW(odd());
    EXPECT_EQ(reports.texts, (std::vector<std::string>{"boom", "(not a std::exception)"}));
}

TEST(ReportingFailures, TakesOnlyTheArgumentsTheHandlerTakes) {
    // Qt's connect relies on this to drop a signal's surplus arguments.
    using NoArguments = ReportingFailures<Reports, std::function<void()>>;
    // Checked at compile time: a mismatch breaks the build, not the run.
    static_assert(std::is_invocable_v<const NoArguments&>);
    static_assert(!std::is_invocable_v<const NoArguments&, bool>);
    using TwoInts = ReportingFailures<Reports, std::function<void(int, int)>>;
    static_assert(std::is_invocable_v<const TwoInts&, int, int>);
    static_assert(!std::is_invocable_v<const TwoInts&, int>);
}

}  // namespace
}  // namespace glyphwell
