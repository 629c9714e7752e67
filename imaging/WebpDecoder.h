#pragma once

#include <cstdint>
#include <span>

#include "imaging/DecoderLimits.h"
#include "imaging/PreviewBitmap.h"

namespace glyphwell {

// Decodes a WebP file (lossy, lossless, with or without alpha; of an animation the first
// frame, as a still picture on the animation's canvas) as a PNG of the same pixels would
// be: with an alpha channel, 32 bits per pixel with premultiplied alpha (c × a / 255
// rounded); without one, 24 bits per pixel.
// Throws Error naming the problem for data that is not WebP, is truncated or damaged, or
// whose picture exceeds maxPixels (see DecoderLimits.h); never keeps a library handle.
PreviewBitmap DecodeWebp(std::span<const std::uint8_t> bytes,
                         std::uint64_t maxPixels = MaxPicturePixels);

}  // namespace glyphwell
