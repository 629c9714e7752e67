#include "ui/PreviewPanning.h"

#include <algorithm>
#include <limits>

namespace glyphwell {

std::optional<PanPlacement> PanAxis(std::int32_t pointer, std::int32_t offset, std::int32_t grab,
                                    std::int32_t imageSize, std::int32_t boxSize) {
    // 64-bit sums: pointer and offset values near the 32-bit limits must not overflow.
    const std::int64_t candidate = std::int64_t{pointer} + offset - grab;
    // Sizes are never negative, so the bound is at least -INT32_MAX; the floor only keeps
    // nonsense input from producing an offset whose negation does not fit.
    const std::int64_t bound = std::max<std::int64_t>(std::int64_t{boxSize} - imageSize,
                                                      -std::numeric_limits<std::int32_t>::max());
    if (!(bound < candidate && candidate < 0)) {
        return std::nullopt;
    }
    const auto newOffset = static_cast<std::int32_t>(candidate);
    return PanPlacement{newOffset, -newOffset};
}

PanStep PanMove(const PanState& state, const PanGeometry& geometry, std::int32_t x,
                std::int32_t y) {
    PanStep step;
    if (!state.panning) {
        return step;
    }
    step.horizontal =
        PanAxis(x, geometry.imageLeft, state.grabX, geometry.imageWidth, geometry.boxWidth);
    // The horizontal step moves the picture sideways only, so the top it leaves is the top
    // the vertical step starts from.
    const std::int32_t topAfterHorizontal = geometry.imageTop;
    step.vertical =
        PanAxis(y, topAfterHorizontal, state.grabY, geometry.imageHeight, geometry.boxHeight);
    return step;
}

}  // namespace glyphwell
