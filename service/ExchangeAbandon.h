#pragma once

#include <atomic>

namespace glyphwell {

// While an AbandonScope lives on a thread, every exchange that thread makes is given up
// within about 100 ms of the flag turning true, with Abort. A window that waits for a
// worker sets one up for it, so that closing the window ends the worker's exchange
// wherever it stands, however deep in the worker's calls it was started.
class AbandonScope {
public:
    explicit AbandonScope(const std::atomic<bool>& abandoned);
    ~AbandonScope();
    AbandonScope(const AbandonScope&) = delete;
    AbandonScope& operator=(const AbandonScope&) = delete;

private:
    const std::atomic<bool>* previous_;
};

// The flag of the innermost AbandonScope of this thread, or nullptr outside any.
const std::atomic<bool>* ThreadAbandonFlag();

}  // namespace glyphwell
