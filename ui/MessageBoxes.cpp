#include "ui/MessageBoxes.h"

#include <QApplication>
#include <QMessageBox>

#include "common/ErrorText.h"
#include "common/ProductSettings.h"
#include "ui/Utf8QString.h"
#include "ui/WindowPlacement.h"

namespace glyphwell {
namespace {

void ShowBox(QMessageBox::Icon icon, const QString& text) {
    // Parented to the active window, so that every window of the program is blocked.
    QMessageBox box(icon, Utf8(settings::ProductName), text, QMessageBox::Ok,
                    QApplication::activeWindow());
    box.setWindowModality(Qt::ApplicationModal);
    box.setTextFormat(Qt::PlainText);
    box.adjustSize();  // its size is known only once laid out
    CentreOnPrimaryScreen(box);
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
