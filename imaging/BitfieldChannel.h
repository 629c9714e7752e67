#pragma once

#include <cstdint>

namespace glyphwell {

// One colour channel of a bit-field pixel (16 or 32 bits with masks), widened to 0..255 the
// way the preview shows it; a zero mask gives 0.
inline std::uint8_t MaskedChannel(std::uint32_t value, std::uint32_t mask) {
    if (mask == 0) {
        return 0;
    }
    int shift = 0;
    while ((mask >> shift & 1u) == 0) {
        ++shift;
    }
    const std::uint32_t max = mask >> shift;
    return static_cast<std::uint8_t>(((value & mask) >> shift) * 255 / max);
}

}  // namespace glyphwell
