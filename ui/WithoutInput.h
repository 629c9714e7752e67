#pragma once

#include <QEventLoop>
#include <QMetaObject>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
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

// How long a quitting application waits for a worker that was told to give up; one that
// takes longer (a picture's payload still being built) ends with the process.
inline constexpr std::chrono::milliseconds AbandonedWorkerGrace{1000};

// Runs `work` on a worker thread and waits for it: the windows keep repainting meanwhile
// but take no input (it is held until the call returns, HeldInput), so a request blocks
// the window as a synchronous call would without freezing its paint; a close still gets
// through. Returns the work's result or rethrows its exception here.
//
// When the application quits meanwhile (the main window closed), the wait ends at once:
// the worker's exchanges are given up (AbandonScope), the worker is waited for briefly
// and Abort is thrown, so the handler unwinds without a word and the program ends. A
// worker still busy after AbandonedWorkerGrace ends with the process, which exits at
// once: it may still be reading the window's data, and nothing it does is half-written
// (files are replaced whole, and only after a complete reply).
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
            if (!finishedChanged.wait_for(lock, AbandonedWorkerGrace, [&] { return finished; })) {
                std::_Exit(0);
            }
            lock.unlock();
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

}  // namespace glyphwell
