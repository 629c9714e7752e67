/*
 * Convolves each channel's plane with its own kernel, on the fastest path that the shape and the
 * instruction set allow. DepthwiseConvolution copies one channel at a time into a zero-padded
 * buffer, so that the row functions need no tests at the edges, and hands it to the row function
 * chosen once for the call. That function sums the weighted inputs onto the bias, then applies the
 * optional hardswish, the scale and the shift, and writes straight into the output. Each call has
 * its own buffer, so calls for separate channel ranges can run at the same time.
 */
#include "localocr/DepthwiseKernel.h"

#include <immintrin.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace glyphwell {
namespace {

// The padded plane's slack past its last column: the vector loops read up to one vector
// beyond the last output, so the widest vector (16 floats) must fit.
constexpr int RowSlack = 16;

// The data pointer stands at the margin's top left corner, not at the first real pixel, so output
// (0, 0) reads its kernel window from offset 0.
struct Plane {
    const float* data;  // the channel's plane in its margin of zeros
    int stride;         // floats a row
};

// One channel's result, its rows packed without padding: row oy starts at oy * width.
struct Output {
    float* data;
    int height;
    int width;
};

// Gives 0 up to -3 and x itself from 3 on, with a curve between: for x = 1 it is 1 * 4 / 6, about
// 0.67.
float Hardswish(float x) {
    return x * std::min(std::max(x + 3.0f, 0.0f), 6.0f) * (1.0f / 6.0f);
}

// Any kernel, any stride: the reference the vector paths must match, and the path for
// shapes the model does not have.
void RowsAnyShape(const Plane& plane, const Output& out, const DepthwiseShape& shape,
                  const float* weights, float bias) {
    const int k = shape.kernel;
    for (int oy = 0; oy < out.height; ++oy) {
        for (int ox = 0; ox < out.width; ++ox) {
            // The padding is already part of the plane, so the window's corner is the output
            // position times the strides, with no pad to subtract and no bounds to test.
            const float* corner =
                plane.data + oy * shape.strideY * plane.stride + ox * shape.strideX;
            float sum = bias;
            for (int ky = 0; ky < k; ++ky) {
                for (int kx = 0; kx < k; ++kx) {
                    sum += weights[ky * k + kx] * corner[ky * plane.stride + kx];
                }
            }
            const float y = shape.hardswish ? Hardswish(sum) : sum;
            out.data[oy * out.width + ox] = y * shape.postScale + shape.postShift;
        }
    }
}

// Stride 1 across: whole rows at a time, which the compiler vectorises with SSE2.
template <int K>
void RowsScalar(const Plane& plane, const Output& out, int strideY, const float* weights,
                float bias, const DepthwiseShape& shape) {
    for (int oy = 0; oy < out.height; ++oy) {
        float* row = out.data + oy * out.width;
        // The output row itself holds the running sums. It starts at the bias and takes one
        // weight's share for the whole row at a time, so the activation has to wait until all K *
        // K weights are in.
        std::fill(row, row + out.width, bias);
        const float* top = plane.data + oy * strideY * plane.stride;
        for (int ky = 0; ky < K; ++ky) {
            const float* source = top + ky * plane.stride;
            for (int kx = 0; kx < K; ++kx) {
                const float weight = weights[ky * K + kx];
                for (int ox = 0; ox < out.width; ++ox) {
                    row[ox] += weight * source[ox + kx];
                }
            }
        }
        for (int ox = 0; ox < out.width; ++ox) {
            const float y = shape.hardswish ? Hardswish(row[ox]) : row[ox];
            row[ox] = y * shape.postScale + shape.postShift;
        }
    }
}

// The same activation, scale and shift as the scalar path, on eight sums at once. The fused
// multiply-add rounds once where separate steps round twice, so the last bits may differ from the
// scalar result. In a row's last vector it also works on lanes beyond the width, which the caller
// drops.
__attribute__((target("avx2,fma"))) inline __m256 FinishAvx2(__m256 sum,
                                                             const DepthwiseShape& shape) {
    if (shape.hardswish) {
        const __m256 gate = _mm256_min_ps(
            _mm256_max_ps(_mm256_add_ps(sum, _mm256_set1_ps(3.0f)), _mm256_setzero_ps()),
            _mm256_set1_ps(6.0f));
        sum = _mm256_mul_ps(_mm256_mul_ps(sum, gate), _mm256_set1_ps(1.0f / 6.0f));
    }
    return _mm256_fmadd_ps(sum, _mm256_set1_ps(shape.postScale), _mm256_set1_ps(shape.postShift));
}

// GCC 12 takes the undefined first operand inside _mm512_max_ps and _mm512_min_ps for an
// uninitialised variable.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
__attribute__((target("avx512f"))) inline __m512 FinishAvx512(__m512 sum,
                                                              const DepthwiseShape& shape) {
    // The steps must stay the same as in FinishAvx2 and the scalar loops, or the result would
    // depend on the processor by more than rounding.
    if (shape.hardswish) {
        const __m512 gate = _mm512_min_ps(
            _mm512_max_ps(_mm512_add_ps(sum, _mm512_set1_ps(3.0f)), _mm512_setzero_ps()),
            _mm512_set1_ps(6.0f));
        sum = _mm512_mul_ps(_mm512_mul_ps(sum, gate), _mm512_set1_ps(1.0f / 6.0f));
    }
    return _mm512_fmadd_ps(sum, _mm512_set1_ps(shape.postScale), _mm512_set1_ps(shape.postShift));
}

// Works across a row in blocks of 32 outputs, then in single vectors of 8, the last of which may
// be partial. A row of 45 outputs takes one block, a full vector at 32 and 5 lanes of the vector
// at 40. It suits only a horizontal stride of 1, because neighbouring lanes read neighbouring
// columns.
template <int K>
__attribute__((target("avx2,fma"))) void RowsAvx2(const Plane& plane, const Output& out,
                                                  int strideY, const float* weights, float bias,
                                                  const DepthwiseShape& shape) {
    constexpr int Lanes = 8;
    for (int oy = 0; oy < out.height; ++oy) {
        const float* top = plane.data + oy * strideY * plane.stride;
        float* row = out.data + oy * out.width;
        int ox = 0;
        // Four vectors at once: four independent chains of multiply-adds.
        for (; ox + 4 * Lanes <= out.width; ox += 4 * Lanes) {
            // Each sum depends only on its own earlier value, so the processor can overlap the
            // four chains instead of waiting for one multiply-add to end before the next starts.
            __m256 s0 = _mm256_set1_ps(bias), s1 = s0, s2 = s0, s3 = s0;
            for (int ky = 0; ky < K; ++ky) {
                const float* source = top + ky * plane.stride + ox;
                for (int kx = 0; kx < K; ++kx) {
                    const __m256 w = _mm256_set1_ps(weights[ky * K + kx]);
                    s0 = _mm256_fmadd_ps(_mm256_loadu_ps(source + kx), w, s0);
                    s1 = _mm256_fmadd_ps(_mm256_loadu_ps(source + kx + Lanes), w, s1);
                    s2 = _mm256_fmadd_ps(_mm256_loadu_ps(source + kx + 2 * Lanes), w, s2);
                    s3 = _mm256_fmadd_ps(_mm256_loadu_ps(source + kx + 3 * Lanes), w, s3);
                }
            }
            _mm256_storeu_ps(row + ox, FinishAvx2(s0, shape));
            _mm256_storeu_ps(row + ox + Lanes, FinishAvx2(s1, shape));
            _mm256_storeu_ps(row + ox + 2 * Lanes, FinishAvx2(s2, shape));
            _mm256_storeu_ps(row + ox + 3 * Lanes, FinishAvx2(s3, shape));
        }
        // The loads here are full vectors even when fewer outputs remain. The last one reaches at
        // most 7 floats past the padded columns, which RowSlack covers.
        for (; ox < out.width; ox += Lanes) {
            __m256 s = _mm256_set1_ps(bias);
            for (int ky = 0; ky < K; ++ky) {
                const float* source = top + ky * plane.stride + ox;
                for (int kx = 0; kx < K; ++kx) {
                    s = _mm256_fmadd_ps(_mm256_loadu_ps(source + kx),
                                        _mm256_set1_ps(weights[ky * K + kx]), s);
                }
            }
            const int count = std::min(Lanes, out.width - ox);
            if (count == Lanes) {
                _mm256_storeu_ps(row + ox, FinishAvx2(s, shape));
            } else {
                // A full store would write past the row's end; on the last row that means the next
                // channel's plane, which another thread may be filling, or memory beyond the
                // output. So the vector goes to a local array and only the valid lanes are copied.
                alignas(32) float last[Lanes];
                _mm256_store_ps(last, FinishAvx2(s, shape));
                std::memcpy(row + ox, last, sizeof(float) * static_cast<std::size_t>(count));
            }
        }
    }
}

// The scheme of RowsAvx2 with vectors of 16, so blocks of 64. A row of 100 outputs takes one
// block, full vectors at 64 and 80, and 4 lanes at 96. The last load reaches at most 15 floats
// past the padded columns, still within RowSlack; a wider vector would need more slack.
template <int K>
__attribute__((target("avx512f"))) void RowsAvx512(const Plane& plane, const Output& out,
                                                   int strideY, const float* weights, float bias,
                                                   const DepthwiseShape& shape) {
    constexpr int Lanes = 16;
    for (int oy = 0; oy < out.height; ++oy) {
        const float* top = plane.data + oy * strideY * plane.stride;
        float* row = out.data + oy * out.width;
        int ox = 0;
        for (; ox + 4 * Lanes <= out.width; ox += 4 * Lanes) {
            __m512 s0 = _mm512_set1_ps(bias), s1 = s0, s2 = s0, s3 = s0;
            for (int ky = 0; ky < K; ++ky) {
                const float* source = top + ky * plane.stride + ox;
                for (int kx = 0; kx < K; ++kx) {
                    const __m512 w = _mm512_set1_ps(weights[ky * K + kx]);
                    s0 = _mm512_fmadd_ps(_mm512_loadu_ps(source + kx), w, s0);
                    s1 = _mm512_fmadd_ps(_mm512_loadu_ps(source + kx + Lanes), w, s1);
                    s2 = _mm512_fmadd_ps(_mm512_loadu_ps(source + kx + 2 * Lanes), w, s2);
                    s3 = _mm512_fmadd_ps(_mm512_loadu_ps(source + kx + 3 * Lanes), w, s3);
                }
            }
            _mm512_storeu_ps(row + ox, FinishAvx512(s0, shape));
            _mm512_storeu_ps(row + ox + Lanes, FinishAvx512(s1, shape));
            _mm512_storeu_ps(row + ox + 2 * Lanes, FinishAvx512(s2, shape));
            _mm512_storeu_ps(row + ox + 3 * Lanes, FinishAvx512(s3, shape));
        }
        for (; ox < out.width; ox += Lanes) {
            __m512 s = _mm512_set1_ps(bias);
            for (int ky = 0; ky < K; ++ky) {
                const float* source = top + ky * plane.stride + ox;
                for (int kx = 0; kx < K; ++kx) {
                    s = _mm512_fmadd_ps(_mm512_loadu_ps(source + kx),
                                        _mm512_set1_ps(weights[ky * K + kx]), s);
                }
            }
            const int count = std::min(Lanes, out.width - ox);
            // One bit for each valid lane: a count of 4 gives binary 1111, a count of 16 all
            // sixteen bits. The shift is done in 32 bits, so shifting by 16 is well defined. Lanes
            // with a clear bit leave memory untouched, so no local array is needed.
            const __mmask16 lanes = static_cast<__mmask16>((1u << count) - 1u);
            _mm512_mask_storeu_ps(row + ox, lanes, FinishAvx512(s, shape));
        }
    }
}

#pragma GCC diagnostic pop

using RowsFunction = void (*)(const Plane&, const Output&, int, const float*, float,
                              const DepthwiseShape&);

// The kernel size is a template argument, which lets the compiler unroll the loops over the
// weights. The function returned for a vector set may only be called on a processor that has it.
template <int K>
RowsFunction RowsFor(VectorIsa isa) {
    switch (isa) {
        case VectorIsa::Avx512:
            return &RowsAvx512<K>;
        case VectorIsa::Avx2:
            return &RowsAvx2<K>;
        case VectorIsa::Scalar:
            break;
    }
    return &RowsScalar<K>;
}

// Null means that no fast path fits and RowsAnyShape must do the work. The vertical stride doesn't
// matter here, since it only moves the start of each row's window.
RowsFunction FastRows(VectorIsa isa, const DepthwiseShape& shape) {
    if (shape.strideX != 1) {
        return nullptr;
    }
    switch (shape.kernel) {
        case 3:
            return RowsFor<3>(isa);
        case 5:
            return RowsFor<5>(isa);
        default:
            return nullptr;
    }
}

}  // namespace

void DepthwiseConvolution(VectorIsa isa, const DepthwiseShape& shape, const float* input,
                          const float* weights, const float* bias, float* output, int firstChannel,
                          int endChannel) {
    // For width 48 and pad 2 a row takes 48 + 4 + 16 = 68 floats. The slack is never written, so
    // it stays zero like the margin.
    const int stride = shape.width + 2 * shape.pad + RowSlack;
    const int planeRows = shape.height + 2 * shape.pad;
    // One plane in its margin, reused channel after channel; the margin stays zero.
    std::vector<float> padded(
        static_cast<std::size_t>(planeRows) * static_cast<std::size_t>(stride), 0.0f);
    // Only the sizes of this one are used; the data pointer is set for each channel below.
    const Output out{nullptr, shape.OutHeight(), shape.OutWidth()};
    const std::size_t inPlane = static_cast<std::size_t>(shape.height) * shape.width;
    const std::size_t outPlane = static_cast<std::size_t>(out.height) * out.width;
    const std::size_t kernelSize = static_cast<std::size_t>(shape.kernel) * shape.kernel;
    const RowsFunction fastRows = FastRows(isa, shape);
    for (int c = firstChannel; c < endChannel; ++c) {
        const float* source = input + inPlane * static_cast<std::size_t>(c);
        // The copy covers the same height x width cells for every channel, so nothing of the
        // channel before remains and the buffer needs no clearing.
        for (int y = 0; y < shape.height; ++y) {
            std::memcpy(
                padded.data() + static_cast<std::size_t>(y + shape.pad) * stride + shape.pad,
                source + static_cast<std::size_t>(y) * shape.width,
                sizeof(float) * static_cast<std::size_t>(shape.width));
        }
        const Plane plane{padded.data(), stride};
        // Input, weights, bias and output are all indexed by the absolute channel number, so
        // callers pass the pointers of the whole picture whatever range they ask for.
        const Output channelOut{output + outPlane * static_cast<std::size_t>(c), out.height,
                                out.width};
        const float* channelWeights = weights + kernelSize * static_cast<std::size_t>(c);
        // A null bias counts as zero for all channels.
        const float channelBias = bias != nullptr ? bias[c] : 0.0f;
        if (fastRows != nullptr) {
            fastRows(plane, channelOut, shape.strideY, channelWeights, channelBias, shape);
        } else {
            RowsAnyShape(plane, channelOut, shape, channelWeights, channelBias);
        }
    }
}

}  // namespace glyphwell
