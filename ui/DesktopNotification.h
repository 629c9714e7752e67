#pragma once

#include <QString>

namespace glyphwell {

// Shows a passing desktop notification from the program and returns at once; nothing
// waits for the desktop, and a desktop that shows none loses only the notification.
// Linux: org.freedesktop.Notifications on the session bus (the body escaped when the
// server reads markup). Windows: the message of the program's tray icon.
void ShowDesktopNotification(const QString& summary, const QString& body);

}  // namespace glyphwell
