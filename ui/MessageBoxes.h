#pragma once

#include <QString>
#include <exception>

namespace glyphwell {

// The plain user message: modal, titled "Glyphwell", no icon, one OK button, centred on
// the screen. Returns when the user has closed it.
void ShowPlainMessage(const QString& text);

// The standard error report for an exception that escaped a handler: the mouse capture is
// released, the silent kind is dropped, anything else is shown with the error icon, the
// title "Glyphwell" and one OK button (message rules in ErrorText.h).
void ReportException(std::exception_ptr error);

}  // namespace glyphwell
