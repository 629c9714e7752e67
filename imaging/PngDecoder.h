#pragma once

#include <cstdint>
#include <span>

#include "imaging/DecoderLimits.h"
#include "imaging/PreviewBitmap.h"

namespace glyphwell {

// Decodes a whole PNG file into the bitmap that ChoosePngTarget (PngTargetFormat.h)
// describes: 32 bits with premultiplied alpha (c × a / 255 rounded) for transparency,
// otherwise the pixels unchanged at 1, 4, 8 or 24 bits, with a transparent colour for a
// single see-through colour. Gamma and colour-profile chunks are not applied.
// Throws Error naming the problem for data that is not PNG, is truncated or damaged, or
// whose picture exceeds maxPixels (see DecoderLimits.h); never keeps a library handle.
PreviewBitmap DecodePng(std::span<const std::uint8_t> bytes,
                        std::uint64_t maxPixels = MaxPicturePixels);

}  // namespace glyphwell
