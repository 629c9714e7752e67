#pragma once

#include <vector>

#include "capture/PixelRect.h"

namespace glyphwell {

// The displays as the system reports them, in physical pixels.
struct MonitorLayout {
    PixelSize primary;                // the primary display's size
    std::vector<PixelRect> monitors;  // every monitor, in the system's enumeration order
};

// Windows: GetSystemMetrics and EnumDisplayMonitors. X11: Qt's primary screen and the
// X server's Xinerama list (see MonitorList_x11.cpp for the order).
[[nodiscard]] MonitorLayout CurrentMonitorLayout();

}  // namespace glyphwell
