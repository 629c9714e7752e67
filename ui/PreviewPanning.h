#pragma once

#include <cstdint>
#include <optional>

namespace glyphwell {

// The drag state of the preview: the picture point that was under the pointer at the press.
struct PanState {
    bool panning = false;
    std::int32_t grabX = 0;
    std::int32_t grabY = 0;
};

// Where the picture and its box stand when the pointer moves. The box's size is its outer
// size, frame and scroll bars included: that is the bound a drag step is held to.
struct PanGeometry {
    std::int32_t imageLeft = 0;
    std::int32_t imageTop = 0;
    std::int32_t imageWidth = 0;
    std::int32_t imageHeight = 0;
    std::int32_t boxWidth = 0;
    std::int32_t boxHeight = 0;
};

// One axis after a drag step: the picture's offset in the box, and the scroll position
// that shows that offset (its negation). The picture does not move when the position is set.
struct PanPlacement {
    std::int32_t offset = 0;
    std::int32_t scrollPosition = 0;
    friend bool operator==(const PanPlacement&, const PanPlacement&) = default;
};

// The outcome of one pointer move; an empty axis stays where it is.
struct PanStep {
    std::optional<PanPlacement> horizontal;
    std::optional<PanPlacement> vertical;
};

// One axis: the offset that puts the grabbed point under the pointer again, taken only when
// it lies strictly between (box size - picture size) and 0. Otherwise nothing moves; the
// offset is not clamped, so a fast drag may stop some pixels short of the edge.
[[nodiscard]] std::optional<PanPlacement> PanAxis(std::int32_t pointer, std::int32_t offset,
                                                  std::int32_t grab, std::int32_t imageSize,
                                                  std::int32_t boxSize);

// A pointer move at (x, y) in the picture's coordinates: the horizontal axis first, then the
// vertical one from the top as the horizontal step left it. Nothing moves unless panning.
[[nodiscard]] PanStep PanMove(const PanState& state, const PanGeometry& geometry, std::int32_t x,
                              std::int32_t y);

}  // namespace glyphwell
