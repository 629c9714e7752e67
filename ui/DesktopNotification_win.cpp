#include <QApplication>
#include <QSystemTrayIcon>
#include <memory>

#include "ui/DesktopNotification.h"
#include "ui/TrayIcon.h"

namespace glyphwell {

void ShowDesktopNotification(const QString& summary, const QString& body) {
    if (QSystemTrayIcon* shown = TrayIcon::Shown()) {  // in the background: its own icon
        shown->showMessage(summary, body, QSystemTrayIcon::Information);
        return;
    }
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        return;
    }
    // Windows shows a program's notification as its tray icon's message: the icon is made
    // on first use and stays for the program's life.
    static const std::unique_ptr<QSystemTrayIcon> tray = [] {
        auto icon = std::make_unique<QSystemTrayIcon>(QApplication::windowIcon());
        icon->show();
        return icon;
    }();
    tray->showMessage(summary, body, QSystemTrayIcon::Information);
}

}  // namespace glyphwell
