/*
 * Flattens a PreviewBitmap of any handled depth into packed B, G, R bytes on white.
 * ToColourOnWhite checks the bitmap, sizes the result and then hands both to one of three row
 * loops, chosen by depth and compression. Those loops do no bounds checks of their own, so they
 * rely on the depth and buffer size having been checked first. Source rows are padded and target
 * rows are not, which is why each loop fetches both row pointers afresh for every y.
 */
#include "localocr/ColourPicture.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "imaging/BitfieldChannel.h"

namespace glyphwell {
namespace {

constexpr RgbQuad White{255, 255, 255, 0};

void Put(std::uint8_t* target, unsigned red, unsigned green, unsigned blue) {
    target[0] = static_cast<std::uint8_t>(blue);
    target[1] = static_cast<std::uint8_t>(green);
    target[2] = static_cast<std::uint8_t>(red);
}

bool IsTransparent(const PreviewBitmap& bitmap, unsigned red, unsigned green, unsigned blue) {
    return bitmap.transparentColor && bitmap.transparentColor->red == red &&
           bitmap.transparentColor->green == green && bitmap.transparentColor->blue == blue;
}

// Transparency is settled once in the table, so the pixel loop is a plain lookup. With 256 zeroed
// entries, even an 8-bit index stays in range when the colour table is short.
void FromPalette(const PreviewBitmap& bitmap, ColourPicture& colour) {
    // Indices beyond the table are black, as the preview draws them.
    std::array<RgbQuad, 256> entries{};
    for (std::size_t i = 0; i < bitmap.colorTable.size() && i < entries.size(); ++i) {
        const RgbQuad& entry = bitmap.colorTable[i];
        // Every entry equal to the transparent colour turns white, duplicates included; the
        // comparison also covers the reserved byte.
        entries[i] = bitmap.transparentColor && *bitmap.transparentColor == entry ? White : entry;
    }
    const int bits = bitmap.bitsPerPixel;
    const int perByte = 8 / bits;
    const unsigned mask = (1u << bits) - 1;
    for (std::int32_t y = 0; y < bitmap.height; ++y) {
        const std::uint8_t* source = bitmap.Row(y);
        std::uint8_t* target = colour.Row(y);
        for (std::int32_t x = 0; x < bitmap.width; ++x, target += 3) {
            // The leftmost pixel sits in the highest bits: at 4 bits, x = 0 shifts by 4 and x = 1
            // by 0; at 1 bit, x = 10 reads byte 1 shifted by 5.
            const int shift = 8 - bits * (x % perByte + 1);
            const RgbQuad& entry = entries[(source[x / perByte] >> shift) & mask];
            Put(target, entry.red, entry.green, entry.blue);
        }
    }
}

void FromBitFields(const PreviewBitmap& bitmap, ColourPicture& colour) {
    std::array<std::uint32_t, 3> masks = bitmap.masks;
    if (bitmap.compression != CompressionBitfields) {
        masks = bitmap.bitsPerPixel == 16 ? std::array<std::uint32_t, 3>{0xF800, 0x07E0, 0x001F}
                                          : std::array<std::uint32_t, 3>{0xFF0000, 0xFF00, 0xFF};
    }
    const std::size_t bytes = bitmap.bitsPerPixel / 8;
    for (std::int32_t y = 0; y < bitmap.height; ++y) {
        const std::uint8_t* source = bitmap.Row(y);
        std::uint8_t* target = colour.Row(y);
        for (std::int32_t x = 0; x < bitmap.width; ++x, target += 3) {
            // Zeroed for each pixel because a 16-bit pixel fills only two of the four bytes.
            std::uint32_t value = 0;
            std::memcpy(&value, source + x * bytes, bytes);
            const unsigned red = MaskedChannel(value, masks[0]);
            const unsigned green = MaskedChannel(value, masks[1]);
            const unsigned blue = MaskedChannel(value, masks[2]);
            if (IsTransparent(bitmap, red, green, blue)) {
                Put(target, 255, 255, 255);
            } else {
                Put(target, red, green, blue);
            }
        }
    }
}

void FromDirect(const PreviewBitmap& bitmap, ColourPicture& colour) {
    const std::size_t bytes = bitmap.bitsPerPixel / 8;
    const bool blendAlpha = bitmap.bitsPerPixel == 32 && bitmap.premultipliedAlpha;
    for (std::int32_t y = 0; y < bitmap.height; ++y) {
        const std::uint8_t* source = bitmap.Row(y);
        std::uint8_t* target = colour.Row(y);
        for (std::int32_t x = 0; x < bitmap.width; ++x, source += bytes, target += 3) {
            unsigned blue = source[0];
            unsigned green = source[1];
            unsigned red = source[2];
            // Tested on the stored bytes, before blending changes them.
            if (IsTransparent(bitmap, red, green, blue)) {
                Put(target, 255, 255, 255);
                continue;
            }
            if (blendAlpha) {
                // Premultiplied colour over white: c + (255 - a), kept in range for
                // pixels whose colour exceeds their alpha.
                const unsigned paper = 255u - source[3];
                // For example, blue 64 at alpha 128 gives 64 + 127 = 191, while 200 at alpha 100
                // would reach 355 and is held at 255.
                blue = std::min(255u, blue + paper);
                green = std::min(255u, green + paper);
                red = std::min(255u, red + paper);
            }
            Put(target, red, green, blue);
        }
    }
}

}  // namespace

ColourPicture ToColourOnWhite(const PreviewBitmap& bitmap) {
    const std::uint16_t bits = bitmap.bitsPerPixel;
    const bool knownDepth =
        bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
    // IsEmpty comes first because Stride casts the width to an unsigned type, where a negative
    // value would become huge. A 3 x 2 bitmap at 24 bits has a stride of 12 and needs 24 bytes;
    // surplus bytes are accepted.
    if (bitmap.IsEmpty() || !knownDepth ||
        bitmap.pixels.size() < bitmap.Stride() * static_cast<std::size_t>(bitmap.height)) {
        return {};
    }
    ColourPicture colour;
    colour.width = bitmap.width;
    colour.height = bitmap.height;
    colour.pixels.resize(static_cast<std::size_t>(bitmap.width) * bitmap.height * 3);
    if (bits <= 8) {
        FromPalette(bitmap, colour);
    } else if (bits == 16 || (bits == 32 && bitmap.compression == CompressionBitfields)) {
        FromBitFields(bitmap, colour);
    } else {
        FromDirect(bitmap, colour);
    }
    return colour;
}

}  // namespace glyphwell
