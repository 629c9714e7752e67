#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace glyphwell {

// One colour-table entry, in the byte order a bitmap file stores it.
struct RgbQuad {
    std::uint8_t blue = 0;
    std::uint8_t green = 0;
    std::uint8_t red = 0;
    std::uint8_t reserved = 0;
    friend bool operator==(const RgbQuad&, const RgbQuad&) = default;
};

// biCompression values (named apart from the system headers' BI_RGB and BI_BITFIELDS macros).
inline constexpr std::uint32_t CompressionRgb = 0;
inline constexpr std::uint32_t CompressionBitfields = 3;

// The preview picture as a device-independent bitmap: what every source (capture,
// clipboard, JPEG, PNG, GIF) leaves and what the payload writer reads.
//
// Rows are stored top-down, each padded to a multiple of 4 bytes (Stride()), pixels in
// bitmap order: 24-bit as B,G,R; 32-bit as B,G,R,A (the same bytes as QImage's ARGB32
// on a little-endian machine); 16-bit little-endian words; 1/4/8-bit as palette indices,
// most significant bits first.
struct PreviewBitmap {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint16_t bitsPerPixel = 32;             // 1, 4, 8, 16, 24 or 32
    std::uint32_t compression = CompressionRgb;  // or CompressionBitfields: 16/32-bit with masks
    std::array<std::uint32_t, 3> masks{};  // red, green, blue; meaningful with CompressionBitfields

    // For 8 bits per pixel or fewer: the colour table. For deeper bitmaps: a palette the
    // bitmap carries (a GIF drawn onto a screen-depth bitmap), written as the colour table.
    std::vector<RgbQuad> colorTable;

    // 32-bit pixels hold colour premultiplied by alpha (a PNG with partial transparency).
    bool premultipliedAlpha = false;
    // Pixels of this colour are left undrawn by the preview (a PNG's single transparent
    // colour); for palette bitmaps the colour of the transparent entry.
    std::optional<RgbQuad> transparentColor;

    // Header fields a pasted section bitmap keeps; 0 for every other source.
    std::int32_t xPelsPerMeter = 0;
    std::int32_t yPelsPerMeter = 0;
    std::uint32_t importantColors = 0;

    std::vector<std::uint8_t> pixels;  // height * Stride() bytes

    static constexpr std::size_t StrideFor(std::int32_t width, std::uint16_t bitsPerPixel) {
        return ((static_cast<std::size_t>(width) * bitsPerPixel + 31) / 32) * 4;
    }
    std::size_t Stride() const { return StrideFor(width, bitsPerPixel); }
    bool IsEmpty() const { return width <= 0 || height <= 0; }

    std::uint8_t* Row(std::int32_t y) {
        return pixels.data() + static_cast<std::size_t>(y) * Stride();
    }
    const std::uint8_t* Row(std::int32_t y) const {
        return pixels.data() + static_cast<std::size_t>(y) * Stride();
    }

    // A white 32-bit BI_RGB bitmap, as a new capture or paste target starts.
    static PreviewBitmap White32(std::int32_t width, std::int32_t height) {
        PreviewBitmap bitmap;
        bitmap.width = width;
        bitmap.height = height;
        bitmap.bitsPerPixel = 32;
        bitmap.pixels.assign(static_cast<std::size_t>(height) * bitmap.Stride(), 0xFF);
        return bitmap;
    }
};

}  // namespace glyphwell
