#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

#include "imaging/PreviewBitmap.h"

namespace glyphwell::test {

// Repeatable noise: the same seed gives the same bytes.
inline std::vector<std::uint8_t> RandomBytes(std::size_t count, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<std::uint8_t> bytes(count);
    for (auto& b : bytes) {
        b = static_cast<std::uint8_t>(random());
    }
    return bytes;
}

// A picture of repeatable noise at the given depth (no colour table).
inline PreviewBitmap NoisePicture(std::int32_t width, std::int32_t height, std::uint16_t bits,
                                  unsigned seed) {
    PreviewBitmap picture;
    picture.width = width;
    picture.height = height;
    picture.bitsPerPixel = bits;
    picture.pixels = RandomBytes(picture.Stride() * height, seed);
    return picture;
}

}  // namespace glyphwell::test
