// A blocking call's worker: its result and failure come back; when the application quits
// meanwhile, the worker's exchange is told to give up and the call ends silently. The timed
// wait: no shorter than asked, the loop running and the user's input held meanwhile.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "common/Errors.h"
#include "service/ExchangeAbandon.h"
#include "ui/WithoutInput.h"

namespace glyphwell {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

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

std::atomic<bool> abandonedWorkerHandlerRan{false};

TEST(RunWithoutInput, AWorkerBusyPastTheGraceGoesToTheProgramsHandler) {
    abandonedWorkerHandlerRan = false;
    SetAbandonedWorkerHandler([] { abandonedWorkerHandlerRan = true; });
    bool aborted = false;
    Clock::time_point quitAt;
    QTimer::singleShot(0, [&] {
        try {
            RunWithoutInput([] {
                // Deaf to the abandonment: it ends once the program's handler has run.
                const auto deadline = Clock::now() + 30s;
                while (!abandonedWorkerHandlerRan && Clock::now() < deadline) {
                    std::this_thread::sleep_for(5ms);
                }
                return 0;
            });
        } catch (const Abort&) {
            aborted = true;
        }
    });
    QTimer::singleShot(100, [&] {
        quitAt = Clock::now();
        QCoreApplication::exit(0);
    });
    QApplication::exec();
    const auto ended = Clock::now();
    SetAbandonedWorkerHandler(nullptr);
    EXPECT_TRUE(abandonedWorkerHandlerRan);
    EXPECT_TRUE(aborted);
    EXPECT_GE(ended - quitAt, AbandonedWorkerGrace);
}

// Notes when key presses reach a window.
class KeyPressTimes : public QObject {
public:
    std::vector<Clock::time_point> times;

protected:
    bool eventFilter(QObject* /*target*/, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            times.push_back(Clock::now());
        }
        return false;
    }
};

TEST(WaitWithoutInput, EndsNoEarlierThanAskedWhileTheLoopRuns) {
    bool timerRan = false;
    QTimer::singleShot(10, [&] { timerRan = true; });
    const auto until = Clock::now() + 200ms;
    WaitWithoutInput(until);
    EXPECT_GE(Clock::now(), until);
    EXPECT_TRUE(timerRan) << "timers (and painting) go on during the wait";
}

TEST(WaitWithoutInput, HoldsTheUsersInputUntilItEnds) {
    QWidget window;
    window.show();
    QWindow* handle = window.windowHandle();
    ASSERT_NE(handle, nullptr);
    KeyPressTimes arrivals;
    handle->installEventFilter(&arrivals);
    QTimer::singleShot(10, [handle] {
        // The event queue takes ownership of the posted event.
        QCoreApplication::postEvent(
            handle, std::make_unique<QKeyEvent>(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier,
                                                QStringLiteral("a"))
                        .release());
    });
    const auto until = Clock::now() + 200ms;
    WaitWithoutInput(until);
    EXPECT_TRUE(arrivals.times.empty()) << "no input reaches a window during the wait";
    const auto deadline = Clock::now() + 10s;
    while (arrivals.times.empty() && Clock::now() < deadline) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    ASSERT_EQ(arrivals.times.size(), 1U) << "the held key press is handed on afterwards";
    EXPECT_GE(arrivals.times[0], until);
}

TEST(WaitWithoutInput, QuittingTheApplicationEndsTheWaitSilently) {
    bool aborted = false;
    QTimer::singleShot(0, [&] {
        try {
            WaitWithoutInput(Clock::now() + 60s);
        } catch (const Abort&) {
            aborted = true;
        }
    });
    QTimer::singleShot(100, [] { QCoreApplication::exit(0); });
    const auto start = Clock::now();
    QApplication::exec();
    EXPECT_TRUE(aborted);
    EXPECT_LT(Clock::now() - start, 30s);
}

}  // namespace
}  // namespace glyphwell
