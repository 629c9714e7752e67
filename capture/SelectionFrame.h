#pragma once

#include <QRect>
#include <QRegion>
#include <optional>

#include "capture/PixelRect.h"

namespace glyphwell {

// The selection frame: a white band 2 pixels wide drawn just outside the selected
// rectangle, so that every pixel that will be captured is seen inside it.
inline constexpr int FrameWidth = 2;

// The rectangle as a QRect. Coordinates are first held within ±2^24, far beyond any
// screen, so that Qt's 32-bit rectangle arithmetic cannot overflow.
[[nodiscard]] QRect ToQRect(const PixelRect& rect);

// The pixels inside the selection (none for a rectangle of width or height 0).
[[nodiscard]] QRegion SelectionInside(const PixelRect& rect);

// The frame's pixels around the selection.
[[nodiscard]] QRegion SelectionFrame(const PixelRect& rect);

// Overlay pixels whose look changes when the shown selection goes from `before` to
// `after`: both frames, and whatever lies inside one selection but not the other.
[[nodiscard]] QRegion ChangedSelectionArea(const std::optional<PixelRect>& before,
                                           const std::optional<PixelRect>& after);

}  // namespace glyphwell
