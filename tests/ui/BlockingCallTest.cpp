// A blocking call's worker: its result and failure come back; when the application quits
// meanwhile, the worker's exchange is told to give up and the call ends silently.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "common/Errors.h"
#include "service/ExchangeAbandon.h"
#include "ui/WithoutInput.h"

namespace glyphwell {
namespace {

using namespace std::chrono_literals;

TEST(RunWithoutInput, ReturnsTheResultAndRethrowsTheFailure) {
    EXPECT_EQ(RunWithoutInput([] { return 42; }), 42);
    EXPECT_THROW(RunWithoutInput([]() -> int { throw Error("Read timed out."); }), Error);
}

TEST(RunWithoutInput, WorkerRunsInsideAnAbandonScope) {
    EXPECT_EQ(ThreadAbandonFlag(), nullptr);
    EXPECT_TRUE(RunWithoutInput([] { return ThreadAbandonFlag() != nullptr; }));
}

TEST(RunWithoutInput, QuittingTheApplicationGivesTheWorkUpAndEndsSilently) {
    bool sawAbandon = false;
    bool aborted = false;
    QTimer::singleShot(0, [&] {
        try {
            RunWithoutInput([&] {
                // An exchange that would run for ever: it ends only when given up.
                const auto* abandoned = ThreadAbandonFlag();
                while (!abandoned->load()) {
                    std::this_thread::sleep_for(5ms);
                }
                sawAbandon = true;
                return 0;
            });
        } catch (const Abort&) {
            aborted = true;
        }
    });
    // The main window's close ends the application's loops, the nested one included.
    QTimer::singleShot(200, [] { QCoreApplication::exit(0); });
    const auto start = std::chrono::steady_clock::now();
    QApplication::exec();
    EXPECT_TRUE(sawAbandon);
    EXPECT_TRUE(aborted);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
}

}  // namespace
}  // namespace glyphwell
