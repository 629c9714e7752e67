#pragma once

#include <string>
#include <vector>

namespace glyphwell {

// A character the recogniser read, with its place along the box in picture pixels (from
// the box's left end) and the look-alike it held next most likely (CtcDecoding.h).
struct PlacedCharacter {
    std::string text;
    float left = 0;
    float right = 0;
    std::string runnerUp;
    float runnerUpShare = 0;

    float Centre() const { return (left + right) / 2; }
};

// A run of columns without ink along the box, in picture pixels.
struct InkGap {
    float left = 0;
    float right = 0;

    float Width() const { return right - left; }
};

// What one detected box reads: its characters, the gaps in its ink and its height.
struct LineReading {
    std::vector<PlacedCharacter> characters;
    std::vector<InkGap> gaps;
    float height = 0;
};

}  // namespace glyphwell
