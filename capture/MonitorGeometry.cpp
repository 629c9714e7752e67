#include "capture/MonitorGeometry.h"

#include <algorithm>
#include <limits>

namespace glyphwell {
namespace {

// Sums are taken in 64 bits and then held to the 32-bit range, so that absurd monitor
// rectangles give a huge overlay rather than a negative one.
std::int32_t ToInt32(std::int64_t value) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

std::int32_t TotalMonitorWidth(PixelSize primary, std::span<const PixelRect> monitors) {
    std::int64_t width = primary.width;
    for (std::size_t index = 1; index < monitors.size(); ++index) {
        width += monitors[index].Width();
    }
    return ToInt32(width);
}

std::int32_t MaxMonitorHeight(PixelSize primary, std::span<const PixelRect> monitors) {
    std::int64_t height = primary.height;
    for (std::size_t index = 1; index < monitors.size(); ++index) {
        height = std::max(height, monitors[index].Height());
    }
    return ToInt32(height);
}

}  // namespace glyphwell
