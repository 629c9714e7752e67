#pragma once

#include <cstdint>

namespace glyphwell {

// Pictures larger than this are not recognised locally: the engine's time and memory grow
// with the area, and no screen holds more (50 million pixels).
inline constexpr std::int64_t MaxRecognitionPixels = 50'000'000;

// Nor pictures with a side longer than this: a stripe is as costly as it is long, and no
// screen is that wide.
inline constexpr std::int32_t MaxRecognitionSide = 32'000;

}  // namespace glyphwell
