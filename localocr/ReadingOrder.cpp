/*
 * Sorts box indices by vertical middle, gathers them into lines in one pass, then sorts each line
 * by left edge. The boxes themselves stay put, so the indices also fit the caller's texts.
 */
#include "localocr/ReadingOrder.h"

#include <algorithm>
#include <numeric>

namespace glyphwell {
namespace {

float Middle(const BoxExtent& box) {
    return (box.top + box.bottom) / 2;
}

struct LineBand {
    float top = 0;
    float bottom = 0;
};

// For a band from 10 to 30 and a box from 18 to 34 the overlap is 12 and the lower height 16; 12
// is at least 8, so they share the line.
bool SharesTheLine(const LineBand& line, const BoxExtent& box) {
    const float overlap = std::min(line.bottom, box.bottom) - std::max(line.top, box.top);
    const float lower = std::min(line.bottom - line.top, box.bottom - box.top);
    return overlap >= 0.5f * lower;
}

}  // namespace

std::vector<std::vector<std::size_t>> LinesInReadingOrder(const std::vector<BoxExtent>& boxes) {
    std::vector<std::size_t> order(boxes.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return Middle(boxes[a]) < Middle(boxes[b]);
    });
    std::vector<std::vector<std::size_t>> lines;
    LineBand band;
    for (const std::size_t index : order) {
        const BoxExtent& box = boxes[index];
        // Only the latest line is compared, and its band grows with each box it takes.
        if (!lines.empty() && SharesTheLine(band, box)) {
            lines.back().push_back(index);
            band.top = std::min(band.top, box.top);
            band.bottom = std::max(band.bottom, box.bottom);
            continue;
        }
        lines.push_back({index});
        band = {box.top, box.bottom};
    }
    for (std::vector<std::size_t>& line : lines) {
        std::stable_sort(line.begin(), line.end(), [&](std::size_t a, std::size_t b) {
            return boxes[a].left < boxes[b].left;
        });
    }
    return lines;
}

}  // namespace glyphwell
