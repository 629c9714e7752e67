#include <QGuiApplication>
#include <QScreen>
#include <cmath>

#include "capture/MonitorList.h"
#include "capture/X11Handles.h"
#include "capture/XineramaScreens.h"

// The monitor order on X11: the X server's Xinerama list. An Xorg server answers it from
// RandR with the primary output first, as Windows enumerates the primary display first;
// a server with real Xinerama screens (Xvfb +xinerama) lists them in screen order. Where
// the server has no Xinerama at all, Qt's screen list stands in (primary first too).
// Sizes are physical pixels: Qt's screen geometry is in device-independent pixels
// (origin native, size divided by the device pixel ratio), so sizes are scaled back.

namespace glyphwell {
namespace {

PixelRect PhysicalRect(const QScreen& screen) {
    const QRect geometry = screen.geometry();
    const qreal ratio = screen.devicePixelRatio();
    const auto width = static_cast<std::int32_t>(std::lround(geometry.width() * ratio));
    const auto height = static_cast<std::int32_t>(std::lround(geometry.height() * ratio));
    return {geometry.x(), geometry.y(), geometry.x() + width, geometry.y() + height};
}

std::vector<PixelRect> QtMonitors() {
    std::vector<PixelRect> monitors;
    for (const QScreen* screen : QGuiApplication::screens()) {
        monitors.push_back(PhysicalRect(*screen));
    }
    return monitors;
}

}  // namespace

MonitorLayout CurrentMonitorLayout() {
    MonitorLayout layout;
    if (const QScreen* primary = QGuiApplication::primaryScreen()) {
        const PixelRect rect = PhysicalRect(*primary);
        layout.primary = {static_cast<std::int32_t>(rect.Width()),
                          static_cast<std::int32_t>(rect.Height())};
    }
    if (const x11::DisplayHandle display = x11::OpenDisplay()) {
        layout.monitors = x11::XineramaScreens(display.get());
    }
    if (layout.monitors.empty()) {
        layout.monitors = QtMonitors();
    }
    return layout;
}

}  // namespace glyphwell
