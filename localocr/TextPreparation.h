#pragma once

#include <cstdint>

#include "localocr/GreyPicture.h"
#include "localocr/RecognitionLimits.h"

namespace glyphwell {

// The longest side Tesseract takes (its page coordinates are 16-bit): the prepared picture,
// upscaled and with its margin, stays within it.
inline constexpr std::int32_t MaxEngineSide = 32'767;

struct PreparationSteps {
    bool darkOnLight = true;  // invert a picture whose background is dark
    bool upscaleSmallText = true;
    bool margin = true;  // a border of background round tight crops
};

// What the preparation found and did.
struct PreparedPicture {
    GreyPicture picture;  // dark text on a light background, ready for the engine
    bool hasInk = false;  // false: nothing that could be text (blank, one colour, empty)
    bool inverted = false;
    int scale = 1;       // how many times larger than the original
    int lineHeight = 0;  // the usual height of a line of ink in the original, in pixels
};

// Readies a screen picture for a recogniser trained on print: its text dark on light,
// text smaller than print upscaled (smoothly, as anti-aliased screen text needs), and a
// margin of background. The steps can be turned off one by one to measure each.
PreparedPicture PrepareForRecognition(GreyPicture grey, PreparationSteps steps = {});

// The upscale factor for lines of ink `lineHeight` pixels tall: small screen text grows to
// about the height the recogniser reads best, larger text stays as it is.
int UpscaleFactorFor(int lineHeight);

// The picture `factor` times larger, interpolated bilinearly.
GreyPicture Upscaled(const GreyPicture& grey, int factor);

}  // namespace glyphwell
