/*
 * Trims text boxes that run into each other sideways on one row. Each ordered pair is tested on
 * the boxes as they came in, and the cuts are made on the copy that is returned.
 */
#include "localocr/RowOverlaps.h"

#include <algorithm>
#include <cstddef>

namespace glyphwell {
namespace {

// Boxes spanning 0 to 20 and 12 to 30 share 8, less than half of 18, so they are on different
// rows.
bool OnOneRow(const BoxExtent& a, const BoxExtent& b) {
    const float overlap = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
    return overlap >= 0.5f * std::min(a.bottom - a.top, b.bottom - b.top);
}

}  // namespace

std::vector<BoxExtent> WithoutRowOverlaps(std::vector<BoxExtent> boxes) {
    // Testing against uncut boxes keeps the result independent of the order of the pairs.
    const std::vector<BoxExtent> original = boxes;
    for (std::size_t a = 0; a < original.size(); ++a) {
        for (std::size_t b = 0; b < original.size(); ++b) {
            const BoxExtent& left = original[a];
            const BoxExtent& right = original[b];
            // `left` starts first and ends inside `right`.
            if (a == b || left.left >= right.left || left.right <= right.left ||
                left.right >= right.right || !OnOneRow(left, right)) {
                continue;
            }
            // Boxes 0 to 100 and 90 to 200 meet at 95. The min and max below keep the tightest cut
            // when a box overlaps several others.
            const float middle = (right.left + left.right) / 2;
            boxes[a].right = std::min(boxes[a].right, middle);
            boxes[b].left = std::max(boxes[b].left, middle);
        }
    }
    return boxes;
}

}  // namespace glyphwell
