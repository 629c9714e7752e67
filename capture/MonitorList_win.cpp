#include <windows.h>

#include "capture/MonitorList.h"

namespace glyphwell {
namespace {

BOOL CALLBACK AddMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM data) {
    auto& monitors = *reinterpret_cast<std::vector<PixelRect>*>(data);
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (GetMonitorInfoW(monitor, &info)) {
        monitors.push_back(
            {info.rcMonitor.left, info.rcMonitor.top, info.rcMonitor.right, info.rcMonitor.bottom});
    }
    return TRUE;
}

}  // namespace

// The process is per-monitor DPI aware (Qt 6's default), so both calls give physical
// pixels; the list keeps the order in which the system enumerates the monitors.
MonitorLayout CurrentMonitorLayout() {
    MonitorLayout layout;
    layout.primary = {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    EnumDisplayMonitors(nullptr, nullptr, &AddMonitor, reinterpret_cast<LPARAM>(&layout.monitors));
    return layout;
}

}  // namespace glyphwell
