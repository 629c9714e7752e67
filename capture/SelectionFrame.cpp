/*
 * Turns selection rectangles into Qt regions for painting and repainting. All of them pass through
 * ToQRect, so inside and frame are built from the same clamped edges and meet without gap or
 * overlap.
 */
#include "capture/SelectionFrame.h"

#include <algorithm>
#include <optional>

namespace glyphwell {
namespace {

constexpr std::int32_t CoordinateLimit = 1 << 24;

int Held(std::int32_t value) {
    return std::clamp(value, -CoordinateLimit, CoordinateLimit);
}

}  // namespace

QRect ToQRect(const PixelRect& rect) {
    const int left = Held(rect.left);
    const int top = Held(rect.top);
    // QRect takes a size, so the excluded right edge needs no correction: (100, 100, 300, 250)
    // becomes 200 × 150 at (100, 100).
    return {left, top, Held(rect.right) - left, Held(rect.bottom) - top};
}

QRegion SelectionInside(const PixelRect& rect) {
    const QRect inside = ToQRect(rect);
    return inside.isEmpty() ? QRegion() : QRegion(inside);
}

QRegion SelectionFrame(const PixelRect& rect) {
    const QRect inside = ToQRect(rect);
    // For a 200 × 150 selection this is 204 × 154, and removing the inside leaves the band. With
    // an empty inside nothing is removed, so a selection of width 0 shows a solid bar 4 pixels
    // wide.
    const QRect outside = inside.adjusted(-FrameWidth, -FrameWidth, FrameWidth, FrameWidth);
    return QRegion(outside).subtracted(SelectionInside(rect));
}

QRegion ChangedSelectionArea(const std::optional<PixelRect>& before,
                             const std::optional<PixelRect>& after) {
    const QRegion insideBefore = before ? SelectionInside(*before) : QRegion();
    const QRegion insideAfter = after ? SelectionInside(*after) : QRegion();
    // Pixels inside both selections look the same and drop out. Both frames are added whole, so
    // equal selections still yield the frame.
    QRegion changed = insideBefore.xored(insideAfter);
    if (before) {
        changed += SelectionFrame(*before);
    }
    if (after) {
        changed += SelectionFrame(*after);
    }
    return changed;
}

}  // namespace glyphwell
