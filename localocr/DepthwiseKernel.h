#pragma once

#include "localocr/VectorIsa.h"

namespace glyphwell {

// A depthwise convolution: each channel's plane convolved with its own square kernel,
// zeros beyond the edges, a bias added and, when asked, hardswish applied
// (x * min(max(x + 3, 0), 6) / 6), then y * postScale + postShift (the learnable affine
// after a block's activation), all in one pass over the output.
struct DepthwiseShape {
    int channels = 0;
    int height = 0;
    int width = 0;
    int kernel = 0;
    int strideY = 1;
    int strideX = 1;
    int pad = 0;
    bool hardswish = false;
    float postScale = 1.0f;
    float postShift = 0.0f;

    int OutHeight() const { return (height + 2 * pad - kernel) / strideY + 1; }
    int OutWidth() const { return (width + 2 * pad - kernel) / strideX + 1; }
};

// Channels [firstChannel, endChannel) of one picture: `input` holds channels planes of
// height x width floats, `weights` channels x kernel x kernel, `bias` channels, `output`
// channels planes of OutHeight() x OutWidth(). `isa` must run here (IsaRuns).
void DepthwiseConvolution(VectorIsa isa, const DepthwiseShape& shape, const float* input,
                          const float* weights, const float* bias, float* output, int firstChannel,
                          int endChannel);

}  // namespace glyphwell
