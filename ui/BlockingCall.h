#pragma once

#include <QEventLoop>
#include <QMetaObject>
#include <exception>
#include <optional>
#include <thread>
#include <type_traits>
#include <utility>

namespace glyphwell {

// Runs `work` on a worker thread and waits for it: the windows keep repainting meanwhile
// but take no input (it stays queued until the call returns), so a request blocks the
// window as a synchronous call would without freezing its paint. Returns the work's
// result or rethrows its exception here.
template <class Work>
std::invoke_result_t<Work&> RunWithoutInput(Work&& work) {
    using Result = std::invoke_result_t<Work&>;
    std::optional<Result> result;
    std::exception_ptr failure;
    QEventLoop loop;
    std::thread worker([&] {
        try {
            result.emplace(work());
        } catch (...) {
            failure = std::current_exception();
        }
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker.join();
    if (failure) {
        std::rethrow_exception(failure);
    }
    return std::move(*result);
}

}  // namespace glyphwell
