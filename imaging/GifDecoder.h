#pragma once

#include <cstdint>
#include <span>

#include "imaging/DecoderLimits.h"
#include "imaging/PreviewBitmap.h"

namespace glyphwell {

// Decodes the first frame of a GIF file as a still picture; later frames are not read.
// - A first frame that covers the whole logical screen without a transparent colour:
//   8 bits per pixel with its colour table (local, else global).
// - Otherwise 32 bits per pixel (B, G, R, 255) at the logical screen's size, carrying
//   the frame's colour table as its palette: white, first filled with the background
//   colour when the frame has a transparent colour (the global table's background entry,
//   white without a global table), then the frame drawn at its offset without its
//   transparent pixels.
// Interlaced frames come out in picture order.
// Throws Error naming the problem for data that is not GIF, is truncated or damaged, has
// no image or no colour table, or whose screen or frame exceeds maxPixels.
PreviewBitmap DecodeGif(std::span<const std::uint8_t> bytes,
                        std::uint64_t maxPixels = MaxPicturePixels);

}  // namespace glyphwell
