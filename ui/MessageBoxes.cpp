#include "MessageBoxes.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>

#include "ErrorText.h"
#include "ProductSettings.h"

namespace glyphwell {
namespace {

QString Title() {
    return QString::fromUtf8(settings::ProductName.data(),
                             static_cast<qsizetype>(settings::ProductName.size()));
}

void CentreOnScreen(QMessageBox& box) {
    box.adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = box.frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        box.move(frame.topLeft());
    }
}

void ShowBox(QMessageBox::Icon icon, const QString& text) {
    // Parented to the active window, so that every window of the program is blocked.
    QMessageBox box(icon, Title(), text, QMessageBox::Ok, QApplication::activeWindow());
    box.setWindowModality(Qt::ApplicationModal);
    box.setTextFormat(Qt::PlainText);
    CentreOnScreen(box);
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
