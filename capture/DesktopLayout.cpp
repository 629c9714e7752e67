/*
 * Maps each screen's own pixels to pixels of a single picture of the whole desktop. ScreenPixels
 * measures the layout's bounds, derives the picture's scale from them, and has PicturePixels build
 * one lookup table per axis. The copy then only follows the two tables, and a -1 in either leaves
 * the target white.
 */
#include "capture/DesktopLayout.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "capture/CaptureBitmap.h"

namespace glyphwell {
namespace {

// For each of `count` own pixels along one axis: the picture pixel under its centre, or -1
// where the picture ends. `start` is the screen's logical offset in the layout.
std::vector<std::int64_t> PicturePixels(std::int32_t count, std::int64_t start,
                                        std::int64_t logicalLength, double pictureScale,
                                        std::int32_t pictureLength) {
    // A count of zero or less gives an empty table, and the loop that would use the quotient below
    // never runs.
    std::vector<std::int64_t> pixels(static_cast<std::size_t>(std::max(count, 0)));
    const double logicalPerOwn = static_cast<double>(logicalLength) / count;
    for (std::int32_t own = 0; own < count; ++own) {
        // The half step samples at the pixel's centre. For a scale 1 screen starting at logical
        // 1920 in a picture of scale 2, own pixel 0 has its centre at 1920.5 and reads picture
        // pixel 3841.
        const double logical = static_cast<double>(start) + (own + 0.5) * logicalPerOwn;
        const auto picture = static_cast<std::int64_t>(std::floor(logical * pictureScale));
        pixels[static_cast<std::size_t>(own)] =
            picture >= 0 && picture < pictureLength ? picture : -1;
    }
    return pixels;
}

}  // namespace

PixelSize OwnPixelSize(const ScreenPlacement& screen) {
    // Fractional scales are rounded to the nearest pixel, halves upwards: 1707 logical pixels at
    // 1.5 make 2560.5, so 2561.
    return {static_cast<std::int32_t>(std::lround(screen.logical.Width() * screen.scale)),
            static_cast<std::int32_t>(std::lround(screen.logical.Height() * screen.scale))};
}

PixelRect LayoutBounds(std::span<const ScreenPlacement> layout) {
    if (layout.empty()) {
        return {};
    }
    // Starting from the first screen instead of an empty rectangle keeps the origin out of the
    // bounds when no screen touches it.
    PixelRect bounds = layout.front().logical;
    for (const ScreenPlacement& screen : layout) {
        bounds.left = std::min(bounds.left, screen.logical.left);
        bounds.top = std::min(bounds.top, screen.logical.top);
        bounds.right = std::max(bounds.right, screen.logical.right);
        bounds.bottom = std::max(bounds.bottom, screen.logical.bottom);
    }
    return bounds;
}

PreviewBitmap ScreenPixels(const PreviewBitmap& desktop, std::span<const ScreenPlacement> layout,
                           const ScreenPlacement& screen) {
    const PixelSize own = OwnPixelSize(screen);
    // This throws when either size is not positive, so PicturePixels is never asked to divide by a
    // zero count from here.
    PreviewBitmap target = NewCaptureBitmap(own.width, own.height);
    const PixelRect bounds = LayoutBounds(layout);
    if (bounds.IsEmpty() || desktop.IsEmpty() || desktop.bitsPerPixel != 32) {
        return target;
    }
    // Subtracting the bounds' left edge makes offsets count from the picture's first column, even
    // when a screen lies at negative coordinates. Each axis gets its own scale: a 7680 pixel wide
    // picture of a 3840 wide layout gives 2.
    const std::vector<std::int64_t> columns = PicturePixels(
        own.width, std::int64_t{screen.logical.left} - bounds.left, screen.logical.Width(),
        static_cast<double>(desktop.width) / static_cast<double>(bounds.Width()), desktop.width);
    const std::vector<std::int64_t> rows = PicturePixels(
        own.height, std::int64_t{screen.logical.top} - bounds.top, screen.logical.Height(),
        static_cast<double>(desktop.height) / static_cast<double>(bounds.Height()), desktop.height);
    for (std::int32_t y = 0; y < own.height; ++y) {
        const std::int64_t row = rows[static_cast<std::size_t>(y)];
        if (row < 0) {
            continue;
        }
        const std::uint8_t* from = desktop.Row(static_cast<std::int32_t>(row));
        std::uint8_t* to = target.Row(y);
        for (std::int32_t x = 0; x < own.width; ++x) {
            const std::int64_t column = columns[static_cast<std::size_t>(x)];
            if (column >= 0) {
                // Only the three colour bytes are copied; the fourth keeps the 0xFF set by
                // NewCaptureBitmap, so the result stays opaque whatever the picture holds there.
                std::memcpy(to + static_cast<std::size_t>(x) * 4,
                            from + static_cast<std::size_t>(column) * 4, 3);
            }
        }
    }
    return target;
}

}  // namespace glyphwell
