#include "ui/MessageBoxes.h"

#include <QApplication>
#include <QMessageBox>

#include "common/ErrorText.h"
#include "common/ProductSettings.h"
#include "ui/Utf8QString.h"
#include "ui/WindowPlacement.h"

namespace glyphwell {
namespace {

// A window that the window manager does not stack (the capture overlay on X11) lies above
// every window it does: a box over it must bypass the window manager too, or it would be
// hidden beneath it.
bool OverWindowOutsideWindowManager() {
    const QWidget* modal = QApplication::activeModalWidget();
    return modal != nullptr && modal->windowFlags().testFlag(Qt::X11BypassWindowManagerHint);
}

void ShowBox(QMessageBox::Icon icon, const QString& text) {
    // The box takes the keyboard from a capture overlay that grabbed it ("esc" is shown
    // over the overlay), or Enter and Esc would never reach the box.
    if (QWidget* grabber = QWidget::keyboardGrabber()) {
        grabber->releaseKeyboard();
    }
    // Parented to the active window, so that every window of the program is blocked.
    QMessageBox box(icon, Utf8(settings::ProductName), text, QMessageBox::Ok,
                    QApplication::activeWindow());
    box.setWindowModality(Qt::ApplicationModal);
    box.setTextFormat(Qt::PlainText);
    const bool bypass = OverWindowOutsideWindowManager();
    if (bypass) {
        box.setWindowFlag(Qt::X11BypassWindowManagerHint);
    }
    box.adjustSize();  // its size is known only once laid out
    CentreOnPrimaryScreen(box);
    if (bypass) {
        // No window manager gives it the focus: it takes it once shown.
        box.show();
        box.activateWindow();
    }
    box.exec();
}

}  // namespace

void ShowPlainMessage(const QString& text) {
    ShowBox(QMessageBox::NoIcon, text);
}

void ReportException(std::exception_ptr error) {
    if (QWidget* grabber = QWidget::mouseGrabber()) {
        grabber->releaseMouse();
    }
    const std::optional<std::string> text = ErrorReportText(error);
    if (!text) {
        return;
    }
    ShowBox(QMessageBox::Critical, QString::fromStdString(*text));
}

}  // namespace glyphwell
