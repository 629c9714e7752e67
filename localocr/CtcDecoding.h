#pragma once

#include <string>
#include <vector>

namespace glyphwell {

// Greedy CTC decoding of the recogniser's output: `steps` rows of `classes` scores, row
// after row. At each step the most likely class (the first of equals); runs of one class
// count once, the blank (class 0) ends a run and gives nothing. The classes' texts joined.
std::string DecodeGreedyCtc(const float* scores, int steps, int classes,
                            const std::vector<std::string>& texts);

}  // namespace glyphwell
