/*
 * Computes a 1 x 1 convolution over a range of pixels, cut into blocks that go to a scalar, AVX2
 * or AVX-512 routine. The vector routines cover a block in tiles, two vectors of pixels wide and
 * several output channels high, and hold a tile's sums in registers until every input channel is
 * added. Only then are hardswish, scale and shift applied and the result stored. Input and output
 * must not overlap, because output is written while input is still to be read for other channels.
 * Nothing is kept between calls.
 */
#include "localocr/PointwiseKernel.h"

#include <immintrin.h>

#include <algorithm>
#include <cstddef>

namespace glyphwell {
namespace {

// Pixels a block: the block's input (inChannels x this many floats, 480 KB at 480
// channels) stays in the level-2 cache while every output channel is computed from it.
constexpr int BlockPixels = 256;

// The middle factor is x + 3 held between 0 and 6. The result is 0 up to -3 and x itself from 3
// on; between them it bends, so x = 1 gives 1 * 4 / 6, about 0.67.
float Hardswish(float x) {
    return x * std::min(std::max(x + 3.0f, 0.0f), 6.0f) * (1.0f / 6.0f);
}

// A window onto the picture's planes, with nothing copied. The stride is the whole picture's pixel
// count, not the block's, so adding it moves to the same pixel of the next channel.
struct Block {
    const float* input;  // the picture's first channel at the block's first pixel
    float* output;
    std::size_t stride;  // floats from one channel to the next
    int pixels;          // in the block
};

void BlockScalar(const PointwiseShape& shape, const Block& block, const float* weights,
                 const float* bias) {
    for (int co = 0; co < shape.outChannels; ++co) {
        float* row = block.output + static_cast<std::size_t>(co) * block.stride;
        // The output row doubles as the running sum. It starts from the bias, so whatever it held
        // before does not matter.
        std::fill(row, row + block.pixels, bias[co]);
        const float* w = weights + static_cast<std::size_t>(co) * shape.inChannels;
        // Pixels are the innermost loop so that both rows are walked through adjacent memory.
        for (int ci = 0; ci < shape.inChannels; ++ci) {
            const float* source = block.input + static_cast<std::size_t>(ci) * block.stride;
            const float weight = w[ci];
            for (int p = 0; p < block.pixels; ++p) {
                row[p] += weight * source[p];
            }
        }
        // Hardswish is not linear, so it has to wait until the sum over all input channels is
        // complete.
        for (int p = 0; p < block.pixels; ++p) {
            const float y = shape.hardswish ? Hardswish(row[p]) : row[p];
            row[p] = y * shape.postScale + shape.postShift;
        }
    }
}

__attribute__((target("avx2,fma"))) inline __m256 HardswishAvx2(__m256 x) {
    const __m256 gate =
        _mm256_min_ps(_mm256_max_ps(_mm256_add_ps(x, _mm256_set1_ps(3.0f)), _mm256_setzero_ps()),
                      _mm256_set1_ps(6.0f));
    return _mm256_mul_ps(_mm256_mul_ps(x, gate), _mm256_set1_ps(1.0f / 6.0f));
}

// Rows output channels at once, over two vectors of pixels; `lanes` masks the last ones.
template <int Rows>
__attribute__((target("avx2,fma"))) void TileAvx2(const PointwiseShape& shape, const Block& block,
                                                  const float* weights, const float* bias, int co,
                                                  int p, __m256i mask0, __m256i mask1) {
    constexpr int Lanes = 8;
    // Six rows make 12 sums; with x0, x1 and the weight that is 15 of the 16 vector registers AVX2
    // has. More rows would push sums out to memory.
    __m256 sum[Rows][2];
#pragma GCC unroll 8
    for (int r = 0; r < Rows; ++r) {
        sum[r][0] = sum[r][1] = _mm256_set1_ps(bias[co + r]);
    }
    const float* w = weights + static_cast<std::size_t>(co) * shape.inChannels;
    const float* source = block.input + p;
    for (int ci = 0; ci < shape.inChannels; ++ci) {
        const float* x = source + static_cast<std::size_t>(ci) * block.stride;
        // Lanes outside the mask read as 0 and their memory is not touched, so a tile may hang
        // over the end of the last plane.
        const __m256 x0 = _mm256_maskload_ps(x, mask0);
        const __m256 x1 = _mm256_maskload_ps(x + Lanes, mask1);
#pragma GCC unroll 8
        for (int r = 0; r < Rows; ++r) {
            // Weights lie one output channel after another, inChannels apart, so the weight from
            // input ci to output co + r is at (co + r) * inChannels + ci.
            const __m256 weight =
                _mm256_broadcast_ss(w + static_cast<std::size_t>(r) * shape.inChannels + ci);
            sum[r][0] = _mm256_fmadd_ps(weight, x0, sum[r][0]);
            sum[r][1] = _mm256_fmadd_ps(weight, x1, sum[r][1]);
        }
    }
#pragma GCC unroll 8
    for (int r = 0; r < Rows; ++r) {
        float* row = block.output + static_cast<std::size_t>(co + r) * block.stride + p;
        const __m256 scale = _mm256_set1_ps(shape.postScale);
        const __m256 shift = _mm256_set1_ps(shape.postShift);
        // The fused multiply-add rounds once, so the last bits can differ from BlockScalar's.
        const __m256 y0 =
            _mm256_fmadd_ps(shape.hardswish ? HardswishAvx2(sum[r][0]) : sum[r][0], scale, shift);
        const __m256 y1 =
            _mm256_fmadd_ps(shape.hardswish ? HardswishAvx2(sum[r][1]) : sum[r][1], scale, shift);
        // Lanes outside the mask keep their old value. The pixels there may belong to the next
        // range or the next channel, which could already be written.
        _mm256_maskstore_ps(row, mask0, y0);
        _mm256_maskstore_ps(row + Lanes, mask1, y1);
    }
}

// Sets the first `count` lanes to all ones. Any count will do: with 21 pixels and p at 16, the two
// calls pass 5 and -3, giving five lanes and none.
__attribute__((target("avx2,fma"))) __m256i FirstLanesAvx2(int count) {
    const __m256i index = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    return _mm256_cmpgt_epi32(_mm256_set1_epi32(std::clamp(count, 0, 8)), index);
}

__attribute__((target("avx2,fma"))) void BlockAvx2(const PointwiseShape& shape, const Block& block,
                                                   const float* weights, const float* bias) {
    constexpr int Rows = 6;
    // The step of 16 is the two vectors of 8 that TileAvx2 covers; the two must change together.
    for (int p = 0; p < block.pixels; p += 16) {
        const __m256i mask0 = FirstLanesAvx2(block.pixels - p);
        const __m256i mask1 = FirstLanesAvx2(block.pixels - p - 8);
        int co = 0;
        // Channels left over after the tiles of six go one by one: 20 channels make three tiles of
        // six and two of one.
        for (; co + Rows <= shape.outChannels; co += Rows) {
            TileAvx2<Rows>(shape, block, weights, bias, co, p, mask0, mask1);
        }
        for (; co < shape.outChannels; ++co) {
            TileAvx2<1>(shape, block, weights, bias, co, p, mask0, mask1);
        }
    }
}

// GCC 12 takes the undefined first operand inside _mm512_max_ps and _mm512_min_ps for an
// uninitialised variable.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
__attribute__((target("avx512f"))) inline __m512 HardswishAvx512(__m512 x) {
    const __m512 gate =
        _mm512_min_ps(_mm512_max_ps(_mm512_add_ps(x, _mm512_set1_ps(3.0f)), _mm512_setzero_ps()),
                      _mm512_set1_ps(6.0f));
    return _mm512_mul_ps(_mm512_mul_ps(x, gate), _mm512_set1_ps(1.0f / 6.0f));
}

// The same steps as TileAvx2 with 16 lanes a vector and masks of one bit a lane. Eight rows need
// 16 sums, which fit easily in the 32 registers of AVX-512.
template <int Rows>
__attribute__((target("avx512f"))) void TileAvx512(const PointwiseShape& shape, const Block& block,
                                                   const float* weights, const float* bias, int co,
                                                   int p, __mmask16 mask0, __mmask16 mask1) {
    constexpr int Lanes = 16;
    __m512 sum[Rows][2];
#pragma GCC unroll 8
    for (int r = 0; r < Rows; ++r) {
        sum[r][0] = sum[r][1] = _mm512_set1_ps(bias[co + r]);
    }
    const float* w = weights + static_cast<std::size_t>(co) * shape.inChannels;
    const float* source = block.input + p;
    for (int ci = 0; ci < shape.inChannels; ++ci) {
        const float* x = source + static_cast<std::size_t>(ci) * block.stride;
        // Masked lanes become 0 and cannot fault, as with the AVX2 load.
        const __m512 x0 = _mm512_maskz_loadu_ps(mask0, x);
        const __m512 x1 = _mm512_maskz_loadu_ps(mask1, x + Lanes);
#pragma GCC unroll 8
        for (int r = 0; r < Rows; ++r) {
            const __m512 weight =
                _mm512_set1_ps(w[static_cast<std::size_t>(r) * shape.inChannels + ci]);
            sum[r][0] = _mm512_fmadd_ps(weight, x0, sum[r][0]);
            sum[r][1] = _mm512_fmadd_ps(weight, x1, sum[r][1]);
        }
    }
#pragma GCC unroll 8
    for (int r = 0; r < Rows; ++r) {
        float* row = block.output + static_cast<std::size_t>(co + r) * block.stride + p;
        const __m512 scale = _mm512_set1_ps(shape.postScale);
        const __m512 shift = _mm512_set1_ps(shape.postShift);
        const __m512 y0 =
            _mm512_fmadd_ps(shape.hardswish ? HardswishAvx512(sum[r][0]) : sum[r][0], scale, shift);
        const __m512 y1 =
            _mm512_fmadd_ps(shape.hardswish ? HardswishAvx512(sum[r][1]) : sum[r][1], scale, shift);
        _mm512_mask_storeu_ps(row, mask0, y0);
        _mm512_mask_storeu_ps(row + Lanes, mask1, y1);
    }
}
#pragma GCC diagnostic pop

// A count of 5 gives 0x1F. The ends are handled apart because BlockAvx512 passes counts up to 256
// and below 0, and shifting a 32-bit value by such amounts is undefined.
__mmask16 FirstLanes512(int count) {
    return count >= 16  ? static_cast<__mmask16>(0xFFFF)
           : count <= 0 ? static_cast<__mmask16>(0)
                        : static_cast<__mmask16>((1u << count) - 1u);
}

__attribute__((target("avx512f"))) void BlockAvx512(const PointwiseShape& shape, const Block& block,
                                                    const float* weights, const float* bias) {
    constexpr int Rows = 8;
    // Two vectors of 16 pixels a step, matching Lanes in TileAvx512.
    for (int p = 0; p < block.pixels; p += 32) {
        const __mmask16 mask0 = FirstLanes512(block.pixels - p);
        const __mmask16 mask1 = FirstLanes512(block.pixels - p - 16);
        int co = 0;
        for (; co + Rows <= shape.outChannels; co += Rows) {
            TileAvx512<Rows>(shape, block, weights, bias, co, p, mask0, mask1);
        }
        for (; co < shape.outChannels; ++co) {
            TileAvx512<1>(shape, block, weights, bias, co, p, mask0, mask1);
        }
    }
}

}  // namespace

void PointwiseConvolution(VectorIsa isa, const PointwiseShape& shape, const float* input,
                          const float* weights, const float* bias, float* output, int firstPixel,
                          int endPixel) {
    const std::size_t stride = static_cast<std::size_t>(shape.pixels);
    for (int p = firstPixel; p < endPixel; p += BlockPixels) {
        // 600 pixels from 0 make blocks of 256, 256 and 88. An empty range does nothing, and calls
        // on separate ranges write separate pixels.
        const Block block{input + p, output + p, stride, std::min(BlockPixels, endPixel - p)};
        switch (isa) {
            case VectorIsa::Avx512:
                BlockAvx512(shape, block, weights, bias);
                break;
            case VectorIsa::Avx2:
                BlockAvx2(shape, block, weights, bias);
                break;
            case VectorIsa::Scalar:
                BlockScalar(shape, block, weights, bias);
                break;
        }
    }
}

}  // namespace glyphwell
