#pragma once

#include <concepts>
#include <exception>
#include <functional>
#include <utility>

namespace glyphwell {

// An event handler that no exception leaves: whatever `handler` throws goes to `report`
// instead, and the call returns normally. Qt leaves undefined what happens to an exception
// that unwinds through its signal and event dispatch, so every handler is bound through this.
// It takes the arguments the handler takes, and only those, so that Qt's connect can tell
// how many of a signal's arguments to pass.
template <class Report, class Handler>
class ReportingFailures {
public:
    ReportingFailures(Report report, Handler handler)
        : report_(std::move(report)), handler_(std::move(handler)) {}

    template <class... Args>
    requires std::invocable<const Handler&, Args...>
    void operator()(Args&&... args) const {
        try {
            std::invoke(handler_, std::forward<Args>(args)...);
        } catch (...) {
            std::invoke(report_, std::current_exception());
        }
    }

private:
    Report report_;
    Handler handler_;
};

}  // namespace glyphwell
