#pragma once

#include <QApplication>

namespace glyphwell {

// The application object: every exception that escapes an event handler ends here and is
// shown as the standard error report; the message loop then goes on.
class GlyphwellApplication : public QApplication {
public:
    GlyphwellApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace glyphwell
