#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "imaging/PreviewBitmap.h"

namespace glyphwell {

// An 8-bit greyscale picture, one byte a pixel, rows top-down and unpadded.
struct GreyPicture {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint8_t> pixels;  // width * height bytes

    bool IsEmpty() const { return width <= 0 || height <= 0; }
    std::uint8_t* Row(std::int32_t y) { return pixels.data() + std::size_t(y) * width; }
    const std::uint8_t* Row(std::int32_t y) const { return pixels.data() + std::size_t(y) * width; }
};

// The picture as the preview shows it, in grey: any depth, palette or bit fields; pixels
// that the preview leaves undrawn (alpha, the transparent colour) come out white, like
// paper. An empty bitmap, or one whose pixels are missing, gives an empty picture.
GreyPicture ToGreyOnWhite(const PreviewBitmap& bitmap);

}  // namespace glyphwell
