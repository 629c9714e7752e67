#pragma once

#include <QImage>

#include "capture/OverlayBackdrop.h"

namespace glyphwell {

// An overlay that shows a picture of the screen taken just before it appears: the
// picture under a black veil of 150/255, and the selection undarkened inside its white
// frame. The capture is cut from the same picture, so it holds neither veil nor frame,
// with or without a compositing manager. Used where the overlay cannot be made
// see-through to the screen copy (X11).
class FrozenBackdrop final : public OverlayBackdrop {
public:
    // The veil's opacity: 150 of 255.
    static constexpr int VeilAlpha = 150;

    // Grabs the screen when the overlay is prepared.
    FrozenBackdrop() = default;
    // Shows `picture`, taken beforehand (a Wayland desktop's picture of the overlay's
    // screen), as the screen from (0, 0); veiled at once, so that showing costs nothing more.
    explicit FrozenBackdrop(PreviewBitmap picture);

    // Grabs `area` of the screen (GrabScreen), unless the picture was given at construction.
    void Prepare(QWidget& overlay, const PixelRect& area) override;
    // Takes `picture` (32 bits per pixel) as the screen in `area`; overlay pixel (0, 0)
    // shows the picture's top-left pixel.
    void SetScreen(PreviewBitmap picture, const PixelRect& area);

    [[nodiscard]] QRegion ChangedArea(const std::optional<PixelRect>& before,
                                      const std::optional<PixelRect>& after) const override;
    void Paint(QPainter& painter, const QRegion& area,
               const std::optional<PixelRect>& selection) const override;
    [[nodiscard]] PreviewBitmap Capture(const PixelRect& rect) const override;

private:
    bool given_ = false;
    PixelRect area_;
    PreviewBitmap screen_;
    QImage screenImage_;  // shares screen_'s pixels
    QImage veiled_;       // computed once: each drag step only copies pixels
};

// The picture as seen through the black veil: each colour channel c becomes
// c × (255 − alpha) / 255, rounded.
[[nodiscard]] QImage VeiledImage(const QImage& picture, int alpha);

}  // namespace glyphwell
