#pragma once

#include <QAction>
#include <QMenu>
#include <QSystemTrayIcon>

namespace glyphwell {

class TForm1;

// The program's tray icon when it runs in the background (`--background`): 区域识别
// (the capture at once), 显示窗口 (the window back, as does a click on the icon) and 退出
// (the program ends). On Linux desktops Qt offers it as a StatusNotifierItem over D-Bus.
class TrayIcon {
public:
    explicit TrayIcon(TForm1& window);
    TrayIcon(const TrayIcon&) = delete;
    TrayIcon& operator=(const TrayIcon&) = delete;

    ~TrayIcon();

    // Whether the desktop shows tray icons now.
    [[nodiscard]] static bool Available();

    // The icon while one is shown, else null: Windows shows the program's notifications as
    // its tray icon's messages, and one icon is enough.
    [[nodiscard]] static QSystemTrayIcon* Shown();

    void Show();

private:
    void ShowWindow();

    TForm1& window_;
    QMenu menu_;
    QAction capture_;
    QAction showWindow_;
    QAction quit_;
    QSystemTrayIcon icon_;
};

}  // namespace glyphwell
