#pragma once

#include "localocr/VectorIsa.h"

namespace glyphwell {

// A 1 x 1 convolution of one picture: each output channel a weighted sum of the input
// channels at the same pixel, a bias added and, when asked, hardswish applied, then
// y * postScale + postShift. Here a
// matrix product, outputs x inputs by inputs x pixels.
struct PointwiseShape {
    int inChannels = 0;
    int outChannels = 0;
    int pixels = 0;
    bool hardswish = false;
    float postScale = 1.0f;
    float postShift = 0.0f;
};

// Pixels [firstPixel, endPixel) of one picture: `input` holds inChannels planes of
// `pixels` floats, `weights` outChannels x inChannels, `bias` outChannels, `output`
// outChannels planes of `pixels`. `isa` must run here (IsaRuns).
void PointwiseConvolution(VectorIsa isa, const PointwiseShape& shape, const float* input,
                          const float* weights, const float* bias, float* output, int firstPixel,
                          int endPixel);

}  // namespace glyphwell
