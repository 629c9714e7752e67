/*
 * Turns the recogniser's score rows into characters in one pass over the steps, keeping only the
 * previous step's class and the best score of the current run. DecodeGreedyCtc runs the same pass
 * and joins the texts, so the two cannot disagree.
 */
#include "localocr/CtcDecoding.h"

#include <algorithm>
#include <cstddef>

namespace glyphwell {
namespace {

// The most likely class but `best` and the blank at one step.
std::ptrdiff_t RunnerUp(const float* row, int classes, std::ptrdiff_t best) {
    // Stays -1 when no class is left besides the blank and the best one.
    std::ptrdiff_t second = -1;
    for (std::ptrdiff_t c = 1; c < classes; ++c) {
        if (c != best && (second < 0 || row[c] > row[second])) {
            second = c;
        }
    }
    return second;
}

}  // namespace

std::vector<DecodedCharacter> DecodeGreedyCtcCharacters(const float* scores, int steps, int classes,
                                                        const std::vector<std::string>& texts) {
    std::vector<DecodedCharacter> characters;
    std::ptrdiff_t previous = 0;
    float strongest = 0;
    for (int step = 0; step < steps; ++step) {
        const float* row = scores + static_cast<std::ptrdiff_t>(step) * classes;
        const std::ptrdiff_t best = std::max_element(row, row + classes) - row;
        // A class without a text gives no character, yet it still ends the run before it.
        const bool known = best != 0 && static_cast<std::size_t>(best) < texts.size();
        // Best classes 0 5 5 0 5 give two characters, at steps 1 to 2 and at step 4.
        if (known && best != previous) {
            characters.push_back({texts[static_cast<std::size_t>(best)], step, step, {}, 0});
            // Below a score of 0, so the run's first step sets the runner-up even if it scores 0.
            strongest = -1;
        }
        if (known && !characters.empty()) {
            DecodedCharacter& character = characters.back();
            character.lastStep = step;
            if (row[best] > strongest) {
                strongest = row[best];
                const std::ptrdiff_t second = RunnerUp(row, classes, best);
                const bool named = second > 0 && static_cast<std::size_t>(second) < texts.size();
                character.runnerUp = named ? texts[static_cast<std::size_t>(second)] : "";
                character.runnerUpShare =
                    named && row[best] > 0 ? std::clamp(row[second] / row[best], 0.0f, 1.0f) : 0;
            }
        }
        previous = best;
    }
    return characters;
}

std::string DecodeGreedyCtc(const float* scores, int steps, int classes,
                            const std::vector<std::string>& texts) {
    std::string text;
    for (const DecodedCharacter& character :
         DecodeGreedyCtcCharacters(scores, steps, classes, texts)) {
        text += character.text;
    }
    return text;
}

}  // namespace glyphwell
