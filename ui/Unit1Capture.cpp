#include <QCoreApplication>
#include <QThread>
#include <memory>

#include "capture/LayeredWindow.h"
#include "ui/MessageBoxes.h"
#include "ui/Unit1.h"

// Region capture: Button_ScreenShotsClick and CaptureRegion.
namespace glyphwell {
namespace {

// Keeps the main window off the screen while it lives and brings it back as it was on
// every way out. Hidden rather than minimised: without a window manager (or with one
// that ignores it) minimising leaves the window where it is, and it would be captured.
class OffScreenWhile {
public:
    explicit OffScreenWhile(QWidget& window)
        : window_(window),
          wasVisible_(window.isVisible()),
          state_(window.windowState()),
          geometry_(window.geometry()) {
        window_.hide();
    }
    ~OffScreenWhile() {
        if (!wasVisible_) {
            return;
        }
        if (state_ == Qt::WindowNoState) {
            window_.setGeometry(geometry_);
        }
        window_.setWindowState(state_);
        window_.show();
        window_.raise();
        window_.activateWindow();
    }
    OffScreenWhile(const OffScreenWhile&) = delete;
    OffScreenWhile& operator=(const OffScreenWhile&) = delete;

private:
    QWidget& window_;
    bool wasVisible_;
    Qt::WindowStates state_;
    QRect geometry_;
};

// The windows beneath need a moment to repaint what the main window covered. Pending
// requests are sent first (so the window really is gone); user input stays queued.
void WaitForTheScreenToSettle() {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    QThread::msleep(500);
}

}  // namespace

void TForm1::Button_ScreenShotsClick() {
    const OffScreenWhile away(*this);
    WaitForTheScreenToSettle();
    CaptureRegion();
}

void TForm1::CaptureRegion() {
    // Owned by the application (no parent window), freed on every way out.
    const auto overlay = std::make_unique<TfrmLayered>(captureSelection_);
    overlay->onCapture = [this](PreviewBitmap picture) { SetPreviewPicture(std::move(picture)); };
    overlay->onMessage = [](const QString& text) { ShowPlainMessage(text); };
    overlay->onError = &ReportException;
    overlay->ShowModal();
}

}  // namespace glyphwell
