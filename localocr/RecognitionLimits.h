#pragma once

#include <cstdint>

namespace glyphwell {

// Pictures larger than this are not recognised locally: the engine's time and memory grow
// with the area, and no screen holds more (50 million pixels).
inline constexpr std::int64_t MaxRecognitionPixels = 50'000'000;

}  // namespace glyphwell
