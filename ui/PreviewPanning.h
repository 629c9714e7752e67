#pragma once

#include <cstdint>

namespace glyphwell {

// The drag state of the preview: the picture point that was under the pointer at the press.
struct PanState {
    bool panning = false;
    std::int32_t grabX = 0;
    std::int32_t grabY = 0;
};

}  // namespace glyphwell
