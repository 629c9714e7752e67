#pragma once

#include <cstdint>
#include <span>

#include "imaging/DecoderLimits.h"
#include "imaging/PreviewBitmap.h"

namespace glyphwell {

// Decodes a whole JPEG file at full size:
// - colour (YCbCr or RGB): 24 bits per pixel;
// - greyscale: 8 bits per pixel, quantised by the library to 236 grey levels, whose
//   colour map is the colour table;
// - CMYK or YCCK: 32 bits per pixel (B, G, R, 255), converted to RGB; Adobe files store
//   their CMYK inverted.
// Throws Error naming the problem for data that is not JPEG, is truncated or damaged, or
// whose picture exceeds maxPixels (see DecoderLimits.h); never keeps a library handle.
PreviewBitmap DecodeJpeg(std::span<const std::uint8_t> bytes,
                         std::uint64_t maxPixels = MaxPicturePixels);

}  // namespace glyphwell
