#include "ui/TrayIcon.h"

#include <QApplication>
#include <QKeySequence>

#include "common/ProductSettings.h"
#include "ui/Reported.h"
#include "ui/Unit1.h"
#include "ui/Utf8QString.h"

namespace glyphwell {
namespace {

TrayIcon* shownIcon = nullptr;  // the GUI thread's only

}  // namespace

TrayIcon::TrayIcon(TForm1& window)
    : window_(window),
      capture_(QStringLiteral("区域识别")),
      showWindow_(QStringLiteral("显示窗口")),
      quit_(QStringLiteral("退出")) {
    menu_.addAction(&capture_);
    menu_.addAction(&showWindow_);
    menu_.addSeparator();
    menu_.addAction(&quit_);
    QObject::connect(&capture_, &QAction::triggered, &menu_,
                     Reported([this] { window_.StartQuickCapture(std::nullopt); }));
    QObject::connect(&showWindow_, &QAction::triggered, &menu_, [this] { ShowWindow(); });
    QObject::connect(&quit_, &QAction::triggered, &menu_, [] { QCoreApplication::quit(); });
    QObject::connect(
        &icon_, &QSystemTrayIcon::activated, &menu_,
        [this](QSystemTrayIcon::ActivationReason reason) {
            if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) {
                ShowWindow();
            }
        });
    icon_.setIcon(QApplication::windowIcon());
    // The capture shortcut is named where the tray offers the capture: in the tooltip, and
    // beside 区域识别 as a menu entry's shortcut (the panel shows it; the key itself is the
    // global grab's, so the entry's shortcut fires only inside the open menu).
    QString toolTip = Utf8(settings::ProductName);
    if (!window_.CaptureShortcutText().isEmpty()) {
        toolTip += QStringLiteral("\n区域识别：") + window_.CaptureShortcutText();
        capture_.setShortcut(
            QKeySequence(QString(window_.CaptureShortcutText())
                             .replace(QStringLiteral("Super+"), QStringLiteral("Meta+"))));
        capture_.setShortcutContext(Qt::WidgetShortcut);
    }
    icon_.setToolTip(toolTip);
    icon_.setContextMenu(&menu_);
}

TrayIcon::~TrayIcon() {
    if (shownIcon == this) {
        shownIcon = nullptr;
    }
}

QSystemTrayIcon* TrayIcon::Shown() {
    return shownIcon != nullptr ? &shownIcon->icon_ : nullptr;
}

bool TrayIcon::Available() {
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void TrayIcon::Show() {
    icon_.show();
    shownIcon = this;
}

void TrayIcon::ShowWindow() {
    window_.BringForward();
}

}  // namespace glyphwell
