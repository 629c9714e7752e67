#pragma once

#include <cstdint>
#include <span>

#include "capture/PixelRect.h"

namespace glyphwell {

// The overlay's size from the primary display's size and the system's monitor list, in
// the order the system enumerates the monitors. The entry at index 0 is skipped (it
// stands for the primary display, already counted), so the overlay covers the primary
// display and the displays to its right in a row, never anything left of or above it.

// The primary display's width plus the width of every monitor after the first.
[[nodiscard]] std::int32_t TotalMonitorWidth(PixelSize primary,
                                             std::span<const PixelRect> monitors);

// The tallest of the primary display and every monitor after the first.
[[nodiscard]] std::int32_t MaxMonitorHeight(PixelSize primary, std::span<const PixelRect> monitors);

}  // namespace glyphwell
