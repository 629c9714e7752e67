#include "localocr/GreyPicture.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "imaging/BitfieldChannel.h"

namespace glyphwell {
namespace {

std::uint8_t Luminance(unsigned red, unsigned green, unsigned blue) {
    // ITU-R BT.601 weights in 8-bit fixed point (77 + 150 + 29 = 256).
    return static_cast<std::uint8_t>((77 * red + 150 * green + 29 * blue) >> 8);
}

std::uint8_t Luminance(const RgbQuad& colour) {
    return Luminance(colour.red, colour.green, colour.blue);
}

bool IsTransparent(const PreviewBitmap& bitmap, unsigned red, unsigned green, unsigned blue) {
    return bitmap.transparentColor && bitmap.transparentColor->red == red &&
           bitmap.transparentColor->green == green && bitmap.transparentColor->blue == blue;
}

void FromPalette(const PreviewBitmap& bitmap, GreyPicture& grey) {
    // Indices beyond the table are black, as the preview draws them.
    std::array<std::uint8_t, 256> levels{};
    for (std::size_t i = 0; i < bitmap.colorTable.size() && i < levels.size(); ++i) {
        const RgbQuad& entry = bitmap.colorTable[i];
        levels[i] = bitmap.transparentColor && *bitmap.transparentColor == entry ? std::uint8_t{255}
                                                                                 : Luminance(entry);
    }
    const int bits = bitmap.bitsPerPixel;
    const int perByte = 8 / bits;
    const unsigned mask = (1u << bits) - 1;
    for (std::int32_t y = 0; y < bitmap.height; ++y) {
        const std::uint8_t* source = bitmap.Row(y);
        std::uint8_t* target = grey.Row(y);
        for (std::int32_t x = 0; x < bitmap.width; ++x) {
            const int shift = 8 - bits * (x % perByte + 1);
            target[x] = levels[(source[x / perByte] >> shift) & mask];
        }
    }
}

void FromBitFields(const PreviewBitmap& bitmap, GreyPicture& grey) {
    std::array<std::uint32_t, 3> masks = bitmap.masks;
    if (bitmap.compression != CompressionBitfields) {
        masks = bitmap.bitsPerPixel == 16 ? std::array<std::uint32_t, 3>{0xF800, 0x07E0, 0x001F}
                                          : std::array<std::uint32_t, 3>{0xFF0000, 0xFF00, 0xFF};
    }
    const std::size_t bytes = bitmap.bitsPerPixel / 8;
    for (std::int32_t y = 0; y < bitmap.height; ++y) {
        const std::uint8_t* source = bitmap.Row(y);
        std::uint8_t* target = grey.Row(y);
        for (std::int32_t x = 0; x < bitmap.width; ++x) {
            std::uint32_t value = 0;
            std::memcpy(&value, source + x * bytes, bytes);
            const unsigned red = MaskedChannel(value, masks[0]);
            const unsigned green = MaskedChannel(value, masks[1]);
            const unsigned blue = MaskedChannel(value, masks[2]);
            target[x] = IsTransparent(bitmap, red, green, blue) ? std::uint8_t{255}
                                                                : Luminance(red, green, blue);
        }
    }
}

void FromDirect(const PreviewBitmap& bitmap, GreyPicture& grey) {
    const std::size_t bytes = bitmap.bitsPerPixel / 8;
    const bool blendAlpha = bitmap.bitsPerPixel == 32 && bitmap.premultipliedAlpha;
    for (std::int32_t y = 0; y < bitmap.height; ++y) {
        const std::uint8_t* source = bitmap.Row(y);
        std::uint8_t* target = grey.Row(y);
        for (std::int32_t x = 0; x < bitmap.width; ++x, source += bytes) {
            unsigned blue = source[0];
            unsigned green = source[1];
            unsigned red = source[2];
            if (IsTransparent(bitmap, red, green, blue)) {
                target[x] = 255;
                continue;
            }
            if (blendAlpha) {
                // Premultiplied colour over white: c + (255 - a), kept in range for
                // pixels whose colour exceeds their alpha.
                const unsigned paper = 255u - source[3];
                blue = std::min(255u, blue + paper);
                green = std::min(255u, green + paper);
                red = std::min(255u, red + paper);
            }
            target[x] = Luminance(red, green, blue);
        }
    }
}

}  // namespace

GreyPicture ToGreyOnWhite(const PreviewBitmap& bitmap) {
    const std::uint16_t bits = bitmap.bitsPerPixel;
    const bool knownDepth =
        bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
    if (bitmap.IsEmpty() || !knownDepth ||
        bitmap.pixels.size() < bitmap.Stride() * static_cast<std::size_t>(bitmap.height)) {
        return {};
    }
    GreyPicture grey;
    grey.width = bitmap.width;
    grey.height = bitmap.height;
    grey.pixels.resize(static_cast<std::size_t>(bitmap.width) * bitmap.height);
    if (bits <= 8) {
        FromPalette(bitmap, grey);
    } else if (bits == 16 || (bits == 32 && bitmap.compression == CompressionBitfields)) {
        FromBitFields(bitmap, grey);
    } else {
        FromDirect(bitmap, grey);
    }
    return grey;
}

}  // namespace glyphwell
