/*
 * Cuts a child's stdout into lines: ReadMore adds bytes to pending_, and ReadLine takes one line
 * off its front, leaving the rest for the next call.
 */
#include "tests/support/ChildProcess.h"

#include <algorithm>
#include <stdexcept>

namespace glyphwell::testing {

std::string ChildProcess::ReadLine(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // Looked for before the deadline is checked, so a line already buffered is returned even
        // with a time-out of zero.
        if (const auto end = pending_.find('\n'); end != std::string::npos) {
            std::string line = pending_.substr(0, end);
            pending_.erase(0, end + 1);
            return line;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            throw std::runtime_error("child output: time-out waiting for a line");
        }
        ReadMore(left);
    }
}

std::string ChildProcess::ReadUntil(std::string_view needle, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::string seen;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // One deadline covers all lines. Once it has passed, buffered lines are still searched
        // before ReadLine throws.
        std::string line = ReadLine(std::max(left, std::chrono::milliseconds(0)));
        seen += line;
        seen += '\n';
        if (line.find(needle) != std::string::npos) {
            return seen;
        }
    }
}

}  // namespace glyphwell::testing
