/*
 * Allocates the white 32-bit bitmaps that captures are written into and copies the overlapping
 * part of a screen picture into one, row by row.
 */
#include "capture/CaptureBitmap.h"

#include <cstring>
#include <new>
#include <string>

#include "common/Errors.h"

namespace glyphwell {

PreviewBitmap NewCaptureBitmap(std::int64_t width, std::int64_t height) {
    // Dividing instead of multiplying keeps the check itself from overflowing, and both sizes then
    // fit the 32-bit casts below. A width of 16384 takes 65536 bytes a row, which allows at most
    // 32767 rows.
    if (width <= 0 || height <= 0 || width > MaxCaptureBytes / 4 ||
        height > MaxCaptureBytes / (width * 4)) {
        throw Error(std::string(OutOfMemoryMessage));
    }
    try {
        return PreviewBitmap::White32(static_cast<std::int32_t>(width),
                                      static_cast<std::int32_t>(height));
    } catch (const std::bad_alloc&) {
        throw Error(std::string(OutOfMemoryMessage));
    }
}

PreviewBitmap CopyOnWhite(const PreviewBitmap& source, const PixelRect& sourceArea,
                          const PixelRect& rect) {
    PreviewBitmap target = NewCaptureBitmap(rect.Width(), rect.Height());
    // The third rectangle caps the copy at the pixels `source` really has, in case `sourceArea`
    // claims more.
    const PixelRect held = Intersection(
        Intersection(rect, sourceArea),
        PixelRect{sourceArea.left, sourceArea.top,
                  static_cast<std::int32_t>(sourceArea.left + std::int64_t{source.width}),
                  static_cast<std::int32_t>(sourceArea.top + std::int64_t{source.height})});
    if (held.IsEmpty() || source.bitsPerPixel != 32) {
        return target;
    }
    const auto rowBytes = static_cast<std::size_t>(held.Width()) * 4;
    for (std::int32_t y = held.top; y < held.bottom; ++y) {
        // Each side subtracts its own origin: with `rect.left` at -10 and `sourceArea.left` at 0,
        // source column 0 lands in target column 10.
        const std::uint8_t* from = source.Row(y - sourceArea.top) +
                                   static_cast<std::size_t>(held.left - sourceArea.left) * 4;
        std::uint8_t* to =
            target.Row(y - rect.top) + static_cast<std::size_t>(held.left - rect.left) * 4;
        std::memcpy(to, from, rowBytes);
    }
    return target;
}

}  // namespace glyphwell
