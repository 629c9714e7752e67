#pragma once

#include "capture/PixelRect.h"
#include "imaging/PreviewBitmap.h"

namespace glyphwell {

// The screen's pixels in `area` (screen coordinates, physical pixels) as a 32-bit CompressionRgb
// bitmap of the area's size, rows top-down, B,G,R,A with A = 0xFF.
// X11: the root window as the X server holds it (windows composited by a compositing
// manager are not special); pixels outside the root window are white.
// Windows: BitBlt (SRCCOPY) from the screen's device context, which leaves layered
// windows out; the copy's result is not examined.
// Throws Error when the bitmap cannot be had (OutOfMemoryMessage) or the system refuses
// the copy (its own error text).
[[nodiscard]] PreviewBitmap GrabScreen(const PixelRect& area);

}  // namespace glyphwell
