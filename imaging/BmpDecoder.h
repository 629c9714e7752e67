#pragma once

#include <cstdint>
#include <span>

#include "imaging/DecoderLimits.h"
#include "imaging/PreviewBitmap.h"

namespace glyphwell {

// Decodes an uncompressed (BI_RGB) or bit-field (BI_BITFIELDS) bitmap file of 1, 4, 8, 16,
// 24 or 32 bits per pixel, with any of the usual headers (core, info, V4, V5), stored
// bottom-up or top-down. The preview bitmap is the file's own layout turned top-down:
// palettes stay palettes; 16-bit BI_RGB files become explicit 5-5-5 bit fields. Throws
// Error naming the problem for data that is not a bitmap file, is truncated, uses run-length
// compression or an unknown depth, or exceeds maxPixels.
PreviewBitmap DecodeBmp(std::span<const std::uint8_t> bytes,
                        std::uint64_t maxPixels = MaxPicturePixels);

}  // namespace glyphwell
