#pragma once

#include <exception>
#include <utility>

#include "common/HandlerBoundary.h"
#include "ui/MessageBoxes.h"

namespace glyphwell {

// A window's handler as it is bound to its event: an exception it throws is shown by the
// standard error report (ReportException) and goes no further.
template <class Handler>
ReportingFailures<void (*)(std::exception_ptr), Handler> Reported(Handler handler) {
    return {&ReportException, std::move(handler)};
}

}  // namespace glyphwell
