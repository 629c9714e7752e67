#pragma once

// X11 builds only.
#include <X11/Xlib.h>

#include <vector>

#include "capture/PixelRect.h"

namespace glyphwell::x11 {

// The X server's Xinerama screens in its own order; empty when the server has no
// XINERAMA extension or the query fails.
[[nodiscard]] std::vector<PixelRect> XineramaScreens(Display* display);

}  // namespace glyphwell::x11
