#pragma once

#include <algorithm>
#include <cstdint>

namespace glyphwell {

// A rectangle of screen pixels in physical pixel coordinates. Left and top are inside,
// right and bottom are not: the rectangle (100, 100, 300, 250) is 200 × 150 pixels.
// Sides are 64-bit so that a rectangle between two 32-bit corners never overflows.
struct PixelRect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;

    [[nodiscard]] constexpr std::int64_t Width() const {
        return std::int64_t{right} - std::int64_t{left};
    }
    [[nodiscard]] constexpr std::int64_t Height() const {
        return std::int64_t{bottom} - std::int64_t{top};
    }
    [[nodiscard]] constexpr bool IsEmpty() const { return Width() <= 0 || Height() <= 0; }

    friend constexpr bool operator==(const PixelRect&, const PixelRect&) = default;
};

struct PixelSize {
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// The common part of two rectangles; empty (all zero) when they do not meet.
[[nodiscard]] constexpr PixelRect Intersection(const PixelRect& a, const PixelRect& b) {
    const PixelRect common{std::max(a.left, b.left), std::max(a.top, b.top),
                           std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    return common.IsEmpty() ? PixelRect{} : common;
}

}  // namespace glyphwell
