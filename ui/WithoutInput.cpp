#include "ui/WithoutInput.h"

#include <QTimer>

namespace glyphwell {
namespace {

std::atomic<AbandonedWorkerHandler> abandonedWorkerHandler{nullptr};

}  // namespace

void SetAbandonedWorkerHandler(AbandonedWorkerHandler handler) {
    abandonedWorkerHandler = handler;
}

AbandonedWorkerHandler CurrentAbandonedWorkerHandler() {
    return abandonedWorkerHandler;
}

void WaitWithoutInput(std::chrono::steady_clock::time_point until) {
    const HeldInput held;
    // A precise timer never fires early; the loop covers the rounding to whole milliseconds.
    for (auto now = std::chrono::steady_clock::now(); now < until;
         now = std::chrono::steady_clock::now()) {
        QEventLoop loop;
        bool timedOut = false;
        QTimer::singleShot(std::chrono::ceil<std::chrono::milliseconds>(until - now),
                           Qt::PreciseTimer, &loop, [&] {
                               timedOut = true;
                               loop.quit();
                           });
        loop.exec();
        if (!timedOut) {
            throw Abort();  // the loop was ended from outside: the application is quitting
        }
    }
}

}  // namespace glyphwell
