#pragma once

#include <QString>
#include <string_view>

class QApplication;

namespace glyphwell {

// Applies the embedded style whose name equals `name` without regard to case, to every
// window of the application (message boxes and the file dialog included). When there is
// none, shows "Style '<name>' not found" with a Close button (if asked) and keeps the
// system's look. Returns whether the style was applied.
bool TrySetStyle(QApplication& application, const QString& name, bool showErrorDialog);

}  // namespace glyphwell
