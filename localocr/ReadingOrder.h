#pragma once

#include <cstddef>
#include <vector>

namespace glyphwell {

// The upright extent of a detected text box, in picture pixels.
struct BoxExtent {
    float left = 0;
    float top = 0;
    float right = 0;
    float bottom = 0;
};

// The boxes grouped into visual lines in reading order: lines from top to bottom, each
// the indices of its boxes from left to right. A box belongs to the line above it when the
// two overlap vertically by at least half the lower of their heights.
std::vector<std::vector<std::size_t>> LinesInReadingOrder(const std::vector<BoxExtent>& boxes);

}  // namespace glyphwell
