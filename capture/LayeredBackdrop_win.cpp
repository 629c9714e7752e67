#include <QPainter>
#include <QWidget>

#include "capture/OverlayBackdrop.h"
#include "capture/ScreenGrab.h"
#include "capture/SelectionFrame.h"

#include <windows.h>

namespace glyphwell {
namespace {

// Windows: a layered window over the live screen. Black pixels show as a veil of
// 150/255; pixels in the key colour (fuchsia) are fully transparent, to the eye and to
// the pointer, so the selection's inside shows the screen as it is. The capture is a
// BitBlt from the screen at the release, which leaves layered windows out.
class LayeredBackdrop final : public OverlayBackdrop {
public:
    void Prepare(QWidget& overlay, const PixelRect& area) override {
        area_ = area;
        const auto window = reinterpret_cast<HWND>(overlay.winId());
        SetWindowLongPtrW(window, GWL_EXSTYLE,
                          GetWindowLongPtrW(window, GWL_EXSTYLE) | WS_EX_LAYERED);
        SetLayeredWindowAttributes(window, RGB(255, 0, 255), 150, LWA_COLORKEY | LWA_ALPHA);
    }

    // Each move repaints the whole overlay, as the layered window has no copy of the
    // screen to repaint from.
    [[nodiscard]] QRegion ChangedArea(const std::optional<PixelRect>&,
                                      const std::optional<PixelRect>&) const override {
        return QRegion(ToQRect(area_));
    }

    void Paint(QPainter& painter, const QRegion& area,
               const std::optional<PixelRect>& selection) const override {
        for (const QRect& part : area) {
            painter.fillRect(part, Qt::black);
        }
        if (!selection) {
            return;
        }
        for (const QRect& part : area& SelectionInside(*selection)) {
            painter.fillRect(part, QColor(255, 0, 255));
        }
        for (const QRect& part : area& SelectionFrame(*selection)) {
            painter.fillRect(part, Qt::white);
        }
    }

    [[nodiscard]] PreviewBitmap Capture(const PixelRect& rect) const override {
        return GrabScreen(rect);
    }

private:
    PixelRect area_;
};

}  // namespace

std::unique_ptr<OverlayBackdrop> MakeOverlayBackdrop() {
    return std::make_unique<LayeredBackdrop>();
}

}  // namespace glyphwell
