/*
 * Rewrites the rows of a decoded bitmap in place, either scaling colours by alpha or spreading
 * 2-bit samples to 4-bit ones. Each rewrite must run just once per bitmap, since a second pass
 * would scale or spread its own output.
 */
#include "imaging/DecodedRows.h"

#include <cstdint>

namespace glyphwell {
namespace {

// Adding 127 before the division rounds to nearest: 201 at alpha 128 is 25728 / 255, about 100.9,
// and gives 101. Alpha 255 leaves the colour as it was and alpha 0 gives 0.
std::uint8_t Premultiplied(unsigned color, unsigned alpha) {
    return static_cast<std::uint8_t>((color * alpha + 127) / 255);
}

}  // namespace

void PremultiplyRows(PreviewBitmap& bitmap) {
    for (std::int32_t y = 0; y < bitmap.height; ++y) {
        std::uint8_t* pixel = bitmap.Row(y);
        for (std::int32_t x = 0; x < bitmap.width; ++x, pixel += 4) {
            for (int channel = 0; channel < 3; ++channel) {
                pixel[channel] = Premultiplied(pixel[channel], pixel[3]);
            }
        }
    }
}

// The packed byte 0x1B, samples 0, 1, 2, 3, becomes 0x01 0x23. Each row must already have room for
// the 4-bit form, with the 2-bit samples packed at its start.
void WidenTwoBitRows(PreviewBitmap& bitmap) {
    for (std::int32_t y = 0; y < bitmap.height; ++y) {
        std::uint8_t* row = bitmap.Row(y);
        for (std::int32_t x = bitmap.width - 1; x >= 0; --x) {
            const unsigned sample = (row[x / 4] >> (6 - 2 * (x % 4))) & 0x3u;
            std::uint8_t& target = row[x / 2];
            // Only one nibble is replaced. At x = 1 source and target are both byte 0, and the
            // kept high nibble still holds sample 0, which is read next.
            target = x % 2 == 0 ? static_cast<std::uint8_t>((target & 0x0Fu) | (sample << 4))
                                : static_cast<std::uint8_t>((target & 0xF0u) | sample);
        }
    }
}

}  // namespace glyphwell
