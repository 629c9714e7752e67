/*
 * Derives the grey picture from the colour conversion, which has already put the pixels on white.
 */
#include "localocr/GreyPicture.h"

#include "localocr/ColourPicture.h"

namespace glyphwell {

GreyPicture ToGreyOnWhite(const PreviewBitmap& bitmap) {
    const ColourPicture colour = ToColourOnWhite(bitmap);
    GreyPicture grey;
    grey.width = colour.width;
    grey.height = colour.height;
    grey.pixels.resize(colour.pixels.size() / 3);
    // Blue comes first, hence the weight 29 on source[0]. White gives 256 × 255 >> 8 = 255, so
    // paper stays fully white.
    const std::uint8_t* source = colour.pixels.data();
    for (std::uint8_t& target : grey.pixels) {
        // ITU-R BT.601 weights in 8-bit fixed point (77 + 150 + 29 = 256).
        target =
            static_cast<std::uint8_t>((29u * source[0] + 150u * source[1] + 77u * source[2]) >> 8);
        source += 3;
    }
    return grey;
}

}  // namespace glyphwell
