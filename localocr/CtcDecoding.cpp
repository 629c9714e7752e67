/*
 * Turns rows of class scores into text in one pass, carrying the class of the row before as its
 * state.
 */
#include "localocr/CtcDecoding.h"

#include <algorithm>
#include <cstddef>

namespace glyphwell {

std::string DecodeGreedyCtc(const float* scores, int steps, int classes,
                            const std::vector<std::string>& texts) {
    std::string text;
    std::ptrdiff_t previous = 0;
    for (int step = 0; step < steps; ++step) {
        const float* row = scores + static_cast<std::ptrdiff_t>(step) * classes;
        const std::ptrdiff_t best = std::max_element(row, row + classes) - row;
        // A class beyond the end of the texts adds nothing, yet still ends the run before it.
        if (best != 0 && best != previous && static_cast<std::size_t>(best) < texts.size()) {
            text += texts[static_cast<std::size_t>(best)];
        }
        // Set for blanks too: classes 5, 5, 0, 5 give the text of 5 twice.
        previous = best;
    }
    return text;
}

}  // namespace glyphwell
