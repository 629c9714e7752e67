#include <QCoreApplication>
#include <QThread>
#include <memory>

#include "capture/DesktopPortal.h"
#include "capture/LayeredWindow.h"
#include "capture/ScreenOverlays.h"
#include "capture/ScreenSource.h"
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

// Pending requests are sent (so the window really is gone); user input stays queued.
void SendPendingRequests() {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// The windows beneath need a moment to repaint what the main window covered.
void WaitForTheScreenToSettle() {
    QThread::msleep(500);
}

}  // namespace

void TForm1::Button_ScreenShotsClick() {
    const OffScreenWhile away(*this);
    SendPendingRequests();
    // A Wayland compositor keeps every window's picture and has nothing to repaint: the
    // window is off the screen once its removal has been sent, so the portal's shot is asked
    // for now and the desktop prepares it during the wait.
    std::optional<DesktopScreenshot> requested;
    if (CurrentScreenSource() == ScreenSource::DesktopPortal) {
        requested.emplace();
    }
    WaitForTheScreenToSettle();
    CaptureRegion(std::move(requested));
}

void TForm1::CaptureRegion(std::optional<DesktopScreenshot> requested) {
    const auto toPreview = [](PreviewBitmap picture) {
        if (Form1 != nullptr) {
            Form1->SetPreviewPicture(std::move(picture));
        }
    };
    const auto toMessage = [](const QString& text) { ShowPlainMessage(text); };
    if (requested || CurrentScreenSource() == ScreenSource::DesktopPortal) {
        DesktopScreenshot shot = requested ? std::move(*requested) : DesktopScreenshot();
        QImage desktop;
        try {
            desktop = shot.Take();
        } catch (const ScreenshotRefused& refusal) {
            ShowPlainMessage(QString::fromUtf8(refusal.what()));
            return;
        }
        RunScreenOverlays(desktop, toPreview, toMessage);
        return;
    }
    // Owned by the application (no parent window), freed on every way out.
    const auto overlay = std::make_unique<TfrmLayered>();
    overlay->onCapture = toPreview;
    overlay->onMessage = toMessage;
    overlay->ShowModal();
}

}  // namespace glyphwell
