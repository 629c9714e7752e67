#pragma once

#include <span>
#include <vector>

#include "capture/PixelRect.h"
#include "imaging/PreviewBitmap.h"

namespace glyphwell {

// One screen of the desktop as the window system places it: its rectangle in the
// layout's logical (device-independent) pixels and its scale, the screen's own pixels per
// logical pixel (its device pixel ratio).
struct ScreenPlacement {
    PixelRect logical;
    double scale = 1.0;
};

// A screen's size in its own pixels.
[[nodiscard]] PixelSize OwnPixelSize(const ScreenPlacement& screen);

// The screen's own pixels, cut from `desktop`: one picture of the whole layout (the
// bounding box of every screen) at one scale for all of it, as a Wayland desktop hands it
// out, at the highest scale of its screens, so that a screen of lower scale appears in it
// enlarged, each of its pixels repeated. The picture's scale is read from its size. Each
// of the screen's pixels is the picture pixel under its centre; parts of the screen the
// picture does not hold stay white. `desktop` is 32 bits per pixel (anything else gives
// white); the result is a capture bitmap (NewCaptureBitmap) of OwnPixelSize.
[[nodiscard]] PreviewBitmap ScreenPixels(const PreviewBitmap& desktop,
                                         std::span<const ScreenPlacement> layout,
                                         const ScreenPlacement& screen);

// The layout's bounding box in logical pixels (empty for no screens).
[[nodiscard]] PixelRect LayoutBounds(std::span<const ScreenPlacement> layout);

}  // namespace glyphwell
