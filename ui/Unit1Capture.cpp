#include <QCoreApplication>
#include <QGuiApplication>
#include <QScopeGuard>
#include <chrono>
#include <memory>

#include "capture/DesktopCapture.h"
#include "capture/LayeredWindow.h"
#include "capture/ScreenSource.h"
#include "ui/MessageBoxes.h"
#include "ui/Unit1.h"
#include "ui/WithoutInput.h"

// Region capture: Button_ScreenShotsClick, CaptureWithWindowAway and CaptureRegion.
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

// The windows beneath need a moment to repaint what the main window covered.
constexpr std::chrono::milliseconds WaitBeforeCapture{500};

// Pending requests are sent (so the window really is gone); user input stays queued.
void SendPendingRequests() {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace

void TForm1::Button_ScreenShotsClick() {
    CaptureWithWindowAway();
}

void TForm1::CaptureWithWindowAway() {
    const auto restore = qScopeGuard([this, was = capturing_] { capturing_ = was; });
    capturing_ = true;
    const OffScreenWhile away(*this);
    SendPendingRequests();
    const auto settled = std::chrono::steady_clock::now() + WaitBeforeCapture;
    const bool throughPortal = CurrentScreenSource() == ScreenSource::DesktopPortal;
    if (throughPortal) {
        // A round trip: the compositor has taken the window's surface away when it answers.
        QGuiApplication::sync();
    }
    // The windows beneath repaint meanwhile, and a compositor's closing effect ends (GNOME
    // still draws a hidden window for 160 ms and more after the round trip); input is held
    // until the overlay is shown. The portal takes its picture the moment it is asked, so
    // it is asked only after this wait.
    WaitWithoutInput(settled);
    if (throughPortal) {
        // Once more: whatever the window sent during the wait has been handled too.
        QGuiApplication::sync();
    }
    CaptureRegion();
}

void TForm1::CaptureRegion(std::optional<DesktopCapture> prepared) {
    const auto restore = qScopeGuard([this, was = capturing_] { capturing_ = was; });
    capturing_ = true;
    if (!prepared && CurrentScreenSource() == ScreenSource::DesktopPortal) {
        prepared.emplace(PrepareDesktopCapture());
    }
    if (prepared) {
        prepared->Run();
        return;
    }
    // Owned by the application (no parent window), freed on every way out.
    const auto overlay = std::make_unique<TfrmLayered>(captureSelection_);
    WireOverlay(*overlay);
    overlay->ShowModal();
}

DesktopCapture TForm1::PrepareDesktopCapture() {
    return DesktopCapture(
        captureSelection_, [this](TfrmLayered& overlay) { WireOverlay(overlay); },
        ShowPlainMessage);
}

void TForm1::WireOverlay(TfrmLayered& overlay) {
    overlay.onCapture = [this](PreviewBitmap picture) {
        SetPreviewPicture(std::move(picture));
        ++capturesTaken_;
    };
    overlay.onMessage = [](const QString& text) { ShowPlainMessage(text); };
    overlay.onError = &ReportException;
}

}  // namespace glyphwell
