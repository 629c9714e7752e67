#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "imaging/PreviewBitmap.h"

namespace glyphwell {

// What a PNG file's header says about its pixels, in the file's own terms.
struct PngHeader {
    int colorType = 0;  // 0 grey, 2 RGB, 3 palette, 4 grey + alpha, 6 RGB + alpha
    int bitDepth = 8;   // 1, 2, 4, 8 or 16
    std::vector<RgbQuad> palette;
    std::vector<std::uint8_t> paletteAlpha;  // the tRNS entries of a palette image
    // The tRNS sample of a grey (red = green = blue) or RGB image, at the file's depth.
    std::optional<std::uint16_t> transparentRed, transparentGreen, transparentBlue;
};

// The bitmap a PNG becomes, and how the library is asked to deliver its rows.
struct PngTarget {
    std::uint16_t bitsPerPixel = 24;
    std::vector<RgbQuad> colorTable;
    std::optional<RgbQuad> transparentColor;
    bool premultiply = false;  // rows arrive as straight B, G, R, A
    bool widenTwoBit = false;  // rows arrive packed at 2 bits and become 4-bit indices

    // libpng transformations.
    bool expandToRgba = false;  // palette to RGB, tRNS to alpha
    bool greyToRgb = false;
    bool strip16 = false;  // 16-bit samples keep their high byte
    bool bgr = false;
};

// The table of results for each kind of PNG:
// - an alpha channel, or a palette with more than one entry below opaque: 32 bits with
//   premultiplied alpha;
// - otherwise 1-bit images at 1 bpp, 2- and 4-bit at 4 bpp, 8-bit palette at 8 bpp (the
//   palette as the table), 8- and 16-bit grey and RGB at 24 bpp;
// - a single transparent colour (grey/RGB tRNS, or one palette entry below opaque) keeps
//   those formats and names that colour as the transparent colour.
// Grey images below 8 bits get evenly spaced levels: sample v of depth d is grey
// v × 255 / (2^d − 1), so 1-bit is black and white.
PngTarget ChoosePngTarget(const PngHeader& header);

}  // namespace glyphwell
