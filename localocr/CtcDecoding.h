#pragma once

#include <string>
#include <vector>

namespace glyphwell {

// Greedy CTC decoding of the recogniser's output: `steps` rows of `classes` scores, row
// after row. At each step the most likely class (the first of equals); runs of one class
// count once, the blank (class 0) ends a run and gives nothing. The classes' texts joined.
std::string DecodeGreedyCtc(const float* scores, int steps, int classes,
                            const std::vector<std::string>& texts);

// One character of a decoded line: the steps of its run, first to last, and the class the
// recogniser held next most likely at its strongest step (empty when none but the blank),
// with that class's score over the chosen one's (0..1), so that a look-alike can be told
// from a character the picture shows plainly.
struct DecodedCharacter {
    std::string text;
    int firstStep = 0;
    int lastStep = 0;
    std::string runnerUp;
    float runnerUpShare = 0;
};

// The same decoding, character by character with their places.
std::vector<DecodedCharacter> DecodeGreedyCtcCharacters(const float* scores, int steps, int classes,
                                                        const std::vector<std::string>& texts);

}  // namespace glyphwell
