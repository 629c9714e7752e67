#pragma once

#include <QRegion>
#include <memory>
#include <optional>

#include "capture/PixelRect.h"
#include "imaging/PreviewBitmap.h"

class QPainter;
class QWidget;

namespace glyphwell {

// How the overlay looks and where its capture comes from: the one part of the overlay
// that differs by platform. Every rectangle and region is in overlay pixels (physical
// pixels, which are screen coordinates, since the overlay sits at (0, 0)).
class OverlayBackdrop {
public:
    virtual ~OverlayBackdrop() = default;

    // Called once, just before the overlay is shown over `area`.
    virtual void Prepare(QWidget& overlay, const PixelRect& area) = 0;

    // The pixels whose look differs between showing `before` and showing `after`.
    [[nodiscard]] virtual QRegion ChangedArea(const std::optional<PixelRect>& before,
                                              const std::optional<PixelRect>& after) const = 0;

    // Paints `area` of the overlay as it looks with `selection` (or none) shown. The
    // result depends on nothing else, so repainting part of the overlay after a change
    // gives the same picture as repainting all of it.
    virtual void Paint(QPainter& painter, const QRegion& area,
                       const std::optional<PixelRect>& selection) const = 0;

    // The screen's pixels in `rect`, without the veil and the frame. Throws Error.
    [[nodiscard]] virtual PreviewBitmap Capture(const PixelRect& rect) const = 0;
};

// The backdrop of this platform (one definition per platform).
[[nodiscard]] std::unique_ptr<OverlayBackdrop> MakeOverlayBackdrop();

}  // namespace glyphwell
