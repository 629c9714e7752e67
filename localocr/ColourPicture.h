#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "imaging/PreviewBitmap.h"

namespace glyphwell {

// A 24-bit colour picture: B, G, R a pixel, rows top-down and unpadded.
struct ColourPicture {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint8_t> pixels;  // width * height * 3 bytes

    bool IsEmpty() const { return width <= 0 || height <= 0; }
    std::uint8_t* Row(std::int32_t y) { return pixels.data() + std::size_t(y) * width * 3; }
    const std::uint8_t* Row(std::int32_t y) const {
        return pixels.data() + std::size_t(y) * width * 3;
    }
};

// The picture in the colours the preview shows: any depth, palette or bit fields; pixels
// that the preview leaves undrawn (alpha, the transparent colour) come out white, like
// paper. An empty bitmap, or one whose pixels are missing, gives an empty picture.
ColourPicture ToColourOnWhite(const PreviewBitmap& bitmap);

}  // namespace glyphwell
