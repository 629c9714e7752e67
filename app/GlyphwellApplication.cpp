/*
 * Wraps Qt's event delivery so that an exception is reported here instead of unwinding through the
 * event loop.
 */
#include "app/GlyphwellApplication.h"

#include "ui/MessageBoxes.h"

namespace glyphwell {

GlyphwellApplication::GlyphwellApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool GlyphwellApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ReportException(std::current_exception());
        // The event counts as handled.
        return true;
    }
}

}  // namespace glyphwell
