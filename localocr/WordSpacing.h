#pragma once

#include <string>
#include <vector>

#include "localocr/LineReading.h"

namespace glyphwell {

// The box's text with a space wherever its picture has one. Between two characters that
// are not both CJK, a gap in the ink much wider than the line's own gaps between letters
// is a space; the recogniser's own spaces are kept, and none goes between CJK characters.
// With a character pitch (monospace text, in picture pixels) a gap gives as many spaces
// as character cells fit in it, so that columns stay aligned.
std::string SpacedText(const LineReading& reading, float monospacePitch = 0);

// The distance between neighbouring characters inside words, in picture pixels, and how
// many neighbours it was measured on (0 when the line has no word of two characters).
struct PitchEstimate {
    float span = 0;  // the summed distances
    int steps = 0;   // the number of neighbour pairs
    // Each word's own pitch (words of at least four characters): in monospace text all
    // agree, in proportional text they spread with the letters' widths.
    std::vector<float> wordPitches;
};
PitchEstimate CharacterPitch(const LineReading& reading);

// The pitch of monospace text measured on these words (the middle word's), or 0 when there
// are fewer than `minimumWords` or their pitches spread as proportional text's do: more than
// `maximumSpread` from the middle one (the median deviation, as a share). Monospace words
// agree within a few per cent, proportional ones spread by ten or more.
inline constexpr float MonospaceWordSpread = 0.045f;
float MonospacePitch(const PitchEstimate& words, std::size_t minimumWords,
                     float maximumSpread = MonospaceWordSpread);

// The estimates of several boxes as one.
void Pool(PitchEstimate& pooled, const PitchEstimate& more);

}  // namespace glyphwell
