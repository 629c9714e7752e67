#include <QApplication>
#include <QSystemTrayIcon>

#include "ui/DesktopNotification.h"
#include "ui/TrayIcon.h"

namespace glyphwell {
namespace {

const QString WindowIconName = QStringLiteral("NotificationTrayIcon");

// Windows shows a program's notification as its tray icon's message. Without the tray of
// --background the window keeps one icon of its own for them, made on first use: a child,
// so it goes with the window, while the application and its platform still exist.
QSystemTrayIcon& WindowTrayIcon(QWidget& window) {
    auto* icon = window.findChild<QSystemTrayIcon*>(WindowIconName, Qt::FindDirectChildrenOnly);
    if (icon == nullptr) {
        icon = new QSystemTrayIcon(QApplication::windowIcon(), &window);  // the window's
        icon->setObjectName(WindowIconName);
        icon->show();
    }
    return *icon;
}

}  // namespace

void ShowDesktopNotification(QWidget& window, const QString& summary, const QString& body) {
    if (QSystemTrayIcon* shown = TrayIcon::Shown()) {  // in the background: its own icon
        shown->showMessage(summary, body, QSystemTrayIcon::Information);
        return;
    }
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        return;
    }
    WindowTrayIcon(window).showMessage(summary, body, QSystemTrayIcon::Information);
}

}  // namespace glyphwell
