#pragma once

#include <cstdint>
#include <string_view>

#include "capture/PixelRect.h"
#include "imaging/PreviewBitmap.h"

namespace glyphwell {

// What the error report says when a capture bitmap cannot be had.
inline constexpr std::string_view OutOfMemoryMessage = "Out of memory";

// Largest capture, in bytes of pixels: what a bitmap file's 32-bit size fields and a
// Windows DIB section can still describe.
inline constexpr std::int64_t MaxCaptureBytes = 0x7FFFFFFF;

// A new capture bitmap: 32 bits per pixel, CompressionRgb, every byte 0xFF (white, opaque).
// Throws Error(OutOfMemoryMessage) when the size is not positive, too large, or the
// memory cannot be had.
[[nodiscard]] PreviewBitmap NewCaptureBitmap(std::int64_t width, std::int64_t height);

// The pixels of `rect` taken from `source`, a 32-bit picture of the screen area
// `sourceArea`; pixels of `rect` that `source` does not hold stay white.
[[nodiscard]] PreviewBitmap CopyOnWhite(const PreviewBitmap& source, const PixelRect& sourceArea,
                                        const PixelRect& rect);

}  // namespace glyphwell
