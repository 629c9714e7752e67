#pragma once

#include <QString>
#include <QWidget>

namespace glyphwell {

// Shows a passing desktop notification from the program and returns at once; nothing
// waits for the desktop, and a desktop that shows none loses only the notification.
// Linux: org.freedesktop.Notifications on the session bus (the body escaped when the
// server reads markup). Windows: the message of the program's tray icon, the one of
// --background or else one the window owns, made at the first notification, so that it
// goes with the window and before the application.
void ShowDesktopNotification(QWidget& window, const QString& summary, const QString& body);

}  // namespace glyphwell
