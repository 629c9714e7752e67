#pragma once

#include <QDialog>
#include <QString>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include "capture/OverlayBackdrop.h"
#include "capture/PixelRect.h"
#include "capture/SelectionLogic.h"
#include "imaging/PreviewBitmap.h"

class QScreen;

namespace glyphwell {

// The region capture overlay: a frameless, always-on-top window over the primary display
// and the displays to its right, on which the user drags a rectangle with the mouse.
// Each capture creates one, runs it modally (ShowModal) and frees it. Its client
// coordinates are screen coordinates in physical pixels. The selection state belongs to the
// caller, who hands the same one to every overlay (SelectionLogic.h): it outlives them.
class TfrmLayered : public QDialog {
public:
    explicit TfrmLayered(SelectionStart& selection, QWidget* parent = nullptr);
    // With a backdrop of the caller's choosing (tests); the usual one is this platform's.
    TfrmLayered(SelectionStart& selection, QWidget* parent,
                std::unique_ptr<OverlayBackdrop> backdrop);
    ~TfrmLayered() override;

    // Prepares the backdrop (on X11: takes the picture of the screen it shows) and runs
    // the overlay modally until a release or Esc closes it. Throws Error when the screen
    // cannot be read; the overlay is then not shown.
    int ShowModal();

    // Makes this overlay cover `screen` alone, full screen, its client coordinates the
    // screen's own pixels from its top-left corner, and Esc read from the overlay's own key
    // events: on Wayland, where a window cannot span screens nor read the keyboard's state.
    void CoverScreen(QScreen& screen);
    // Prepares the backdrop and shows the overlay full screen on its screen, without a
    // modal loop of its own (several overlays run together). Throws Error like ShowModal.
    void ShowOnScreen();

    // Receives the captured picture (the main window's preview).
    std::function<void(PreviewBitmap)> onCapture;
    // Shows a plain user message ("esc").
    std::function<void(const QString&)> onMessage;
    // Receives what an event handler threw (the error report); the overlay stays as the
    // failure left it. Unset, the exception leaves the event handler.
    std::function<void(std::exception_ptr)> onError;

    // Event handlers; coordinates are overlay client coordinates in physical pixels.
    void FormCreate();
    void FormKeyPress(QChar key);
    void FormMouseDown(std::int32_t x, std::int32_t y);
    void FormMouseMove(std::int32_t x, std::int32_t y);
    void FormMouseUp(std::int32_t x, std::int32_t y);

    // The overlay's area on the screen, from (0, 0).
    [[nodiscard]] const PixelRect& Area() const { return area_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // Runs an event handler, handing what it throws to onError.
    void Handle(const std::function<void()>& handler);
    void Close();
    void ShowSelection(const std::optional<PixelRect>& selection);
    [[nodiscard]] QPoint PhysicalPoint(const QPointF& position) const;

    SelectionStart& selection_;
    std::unique_ptr<OverlayBackdrop> backdrop_;
    std::optional<PixelRect> shownSelection_;
    PixelRect area_;
    bool ownKeyboardState_ = false;  // Esc read from our own key events (CoverScreen)
    bool escapeDown_ = false;
};

}  // namespace glyphwell
