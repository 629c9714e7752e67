#pragma once

#include <cstdint>
#include <span>

#include "imaging/DecoderLimits.h"
#include "imaging/PreviewBitmap.h"

namespace glyphwell {

// Decodes the first page of a TIFF file (strips or tiles, any of libtiff's compressions,
// later pages not read) as a PNG of the same pixels would be:
// - with an alpha channel: 32 bits per pixel with premultiplied alpha (c × a / 255 rounded);
// - a palette picture of 1, 2, 4 or 8 bits: its indices unchanged at 1, 4 (for 2 and 4
//   bits) or 8 bits per pixel, with its colour table;
// - a 1-bit black-and-white picture: its bits unchanged at 1 bit per pixel, with the
//   table black, white (white, black where 0 means white);
// - anything else (grey of any depth, RGB of 8 or 16 bits, CMYK, YCbCr, Lab...): 24 bits
//   per pixel, converted to RGB by libtiff and cut to 8 bits a sample.
// Throws Error naming the problem for data that is not TIFF, is truncated or damaged, is
// of a kind libtiff cannot turn into RGB, or whose picture exceeds maxPixels.
PreviewBitmap DecodeTiff(std::span<const std::uint8_t> bytes,
                         std::uint64_t maxPixels = MaxPicturePixels);

}  // namespace glyphwell
