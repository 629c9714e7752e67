#pragma once

// Re-entrancy: the one rule for a handler that lets the event loop run before it returns.
//
// - A wait (for a worker, for the screen to settle) holds the user's input for its whole
//   length, so no handler of ours starts inside it; painting, timers and a request to close
//   a window go on. RunWithoutInput and WaitWithoutInput below hold it with HeldInput and
//   end by throwing Abort when the application quits meanwhile, which the handler lets
//   pass (the error report drops it). A pass that only sends pending requests, and the
//   portal's answer in capture/ (which cannot use ui/), leave the input queued with
//   QEventLoop::ExcludeUserInputEvents.
// - A single pass of the pending events (QApplication::processEvents), to have a status
//   text painted, comes only after the handler has set up what holds for its whole run
//   (the status text; for a recognition, its button disabled). A handler whose input was
//   already waiting runs to its end inside that pass, as it would have after this one, so
//   what a request sends (the picture, the kind, the credentials) is read after the pass.
// - A modal window (a message box, the file dialog) and the capture's overlays run a loop
//   of their own, and only they take input meanwhile (the main window is hidden during a
//   capture).
// Nothing else nests: no sleep on the window's thread, no loop of processEvents.

#include <QEventLoop>
#include <QMetaObject>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>
#include <utility>

#include "common/Errors.h"
#include "service/ExchangeAbandon.h"
#include "ui/HeldInput.h"

namespace glyphwell {

// How long a quitting application waits for a worker that was told to give up.
inline constexpr std::chrono::milliseconds AbandonedWorkerGrace{1000};

// What becomes of a worker still busy AbandonedWorkerGrace after the application began to
// quit (a picture's payload still being built) is the program's decision, not the window's:
// the program installs a handler at start-up that ends the process. Without one, or when it
// returns, the wait goes on until the worker ends.
using AbandonedWorkerHandler = void (*)();
void SetAbandonedWorkerHandler(AbandonedWorkerHandler handler);
[[nodiscard]] AbandonedWorkerHandler CurrentAbandonedWorkerHandler();

// Runs `work` on a worker thread and waits for it: the windows keep repainting meanwhile
// but take no input (it is held until the call returns, HeldInput), so a request blocks
// the window as a synchronous call would without freezing its paint; a close still gets
// through. Returns the work's result or rethrows its exception here.
//
// When the application quits meanwhile (the main window closed), the wait ends at once:
// the worker's exchanges are given up (AbandonScope), the worker is waited for briefly
// (AbandonedWorkerGrace, then the AbandonedWorkerHandler) and Abort is thrown, so the
// handler unwinds without a word and the program ends.
template <class Work>
std::invoke_result_t<Work&> RunWithoutInput(Work&& work) {
    using Result = std::invoke_result_t<Work&>;
    std::optional<Result> result;
    std::exception_ptr failure;
    std::atomic<bool> abandoned{false};
    std::mutex mutex;
    std::condition_variable finishedChanged;
    bool finished = false;
    QEventLoop loop;
    std::thread worker([&] {
        {
            const AbandonScope scope(abandoned);
            try {
                result.emplace(work());
            } catch (...) {
                failure = std::current_exception();
            }
        }
        {
            const std::lock_guard lock(mutex);
            finished = true;
            finishedChanged.notify_all();
        }
        // The loop lives until this thread is joined.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    {
        const HeldInput held;
        loop.exec();
    }
    {
        std::unique_lock lock(mutex);
        if (!finished) {
            // The loop was ended from outside: the application is quitting.
            abandoned = true;
            const bool ended =
                finishedChanged.wait_for(lock, AbandonedWorkerGrace, [&] { return finished; });
            lock.unlock();
            if (const AbandonedWorkerHandler handler = CurrentAbandonedWorkerHandler();
                !ended && handler) {
                handler();
            }
            worker.join();
            throw Abort();
        }
    }
    worker.join();
    if (failure) {
        std::rethrow_exception(failure);
    }
    return std::move(*result);
}

// Waits until `until` on the window's thread while the windows keep repainting: the user's
// input is held meanwhile and handed on afterwards, in its order (HeldInput). Returns no
// earlier than `until`; throws Abort when the application quits meanwhile.
void WaitWithoutInput(std::chrono::steady_clock::time_point until);

}  // namespace glyphwell
