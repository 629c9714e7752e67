/*
 * Turns each row of scores into probabilities that sum to about 1, with one routine for each
 * instruction set behind SoftmaxRows. All three go over a row three times: find the largest value,
 * replace each value by exp of its distance below that, then multiply by one over the sum. The
 * vector routines share one polynomial for exp and use masks for the last, partly filled step, so
 * they touch no float outside the row.
 */
#include "localocr/SoftmaxKernel.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

namespace glyphwell {
namespace {

// exp(x) for x at most 0, as 2^n * e^r with |r| <= ln 2 / 2 and a polynomial for e^r
// (the coefficients of the Cephes library's expf).
constexpr float Log2e = 1.44269504088896341f;
// ln 2 in two parts. This one is 355/512, so few bits that n times it is exact for every n used
// here; Ln2Low brings in the rest.
constexpr float Ln2High = 0.693359375f;
constexpr float Ln2Low = -2.12194440e-4f;
constexpr float Lowest = -87.0f;  // e^-87 is near the smallest normal float
constexpr float P0 = 1.9875691500e-4f;
constexpr float P1 = 1.3981999507e-3f;
constexpr float P2 = 8.3334519073e-3f;
constexpr float P3 = 4.1665795894e-2f;
constexpr float P4 = 1.6666665459e-1f;
constexpr float P5 = 5.0000001201e-1f;

// Subtracting the largest makes the greatest exponent 0, so for finite input exp cannot overflow
// and the sum is at least 1: a row of 1000 and 1000 gives 0.5 and 0.5. The row needs at least one
// column, since the result of max_element is dereferenced.
void RowScalar(float* row, int columns) {
    const float largest = *std::max_element(row, row + columns);
    float sum = 0;
    for (int c = 0; c < columns; ++c) {
        row[c] = std::exp(row[c] - largest);
        sum += row[c];
    }
    const float scale = 1.0f / sum;
    for (int c = 0; c < columns; ++c) {
        row[c] *= scale;
    }
}

// Splits x into n times ln 2 plus a remainder r. For x = -1, n is -1 and r about -0.307; e^r is
// about 0.736, and half of that is 0.368. Values below Lowest are raised to it, so far smaller
// scores end at e^-87, where RowScalar lets them fall on towards 0.
__attribute__((target("avx2,fma"))) inline __m256 ExpAvx2(__m256 x) {
    x = _mm256_max_ps(x, _mm256_set1_ps(Lowest));
    const __m256 n = _mm256_round_ps(_mm256_mul_ps(x, _mm256_set1_ps(Log2e)),
                                     _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
    __m256 r = _mm256_fnmadd_ps(n, _mm256_set1_ps(Ln2High), x);
    r = _mm256_fnmadd_ps(n, _mm256_set1_ps(Ln2Low), r);
    // Horner's scheme from P0 to P5; the result is then used as 1 + r + r * r * p.
    __m256 p = _mm256_set1_ps(P0);
    p = _mm256_fmadd_ps(p, r, _mm256_set1_ps(P1));
    p = _mm256_fmadd_ps(p, r, _mm256_set1_ps(P2));
    p = _mm256_fmadd_ps(p, r, _mm256_set1_ps(P3));
    p = _mm256_fmadd_ps(p, r, _mm256_set1_ps(P4));
    p = _mm256_fmadd_ps(p, r, _mm256_set1_ps(P5));
    const __m256 y =
        _mm256_add_ps(_mm256_fmadd_ps(p, _mm256_mul_ps(r, r), r), _mm256_set1_ps(1.0f));
    // Builds 2^n by writing n + 127 into a float's exponent bits. At Lowest n is -126, which gives
    // 1, the smallest exponent of a normal float; without the clamp the field would reach 0 or go
    // negative and the product would be wrong.
    const __m256i exponent =
        _mm256_slli_epi32(_mm256_add_epi32(_mm256_cvtps_epi32(n), _mm256_set1_epi32(127)), 23);
    return _mm256_mul_ps(y, _mm256_castsi256_ps(exponent));
}

// A mask with all bits set in the first `count` lanes: 3 selects lanes 0 to 2, and 8 or more
// selects all of them.
__attribute__((target("avx2,fma"))) __m256i FirstLanesAvx2(int count) {
    const __m256i index = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    return _mm256_cmpgt_epi32(_mm256_set1_epi32(std::clamp(count, 0, 8)), index);
}

// Folds the eight lanes into one number, their largest or their sum.
__attribute__((target("avx2,fma"))) float HorizontalAvx2(__m256 v, bool largest) {
    alignas(32) float lanes[8];
    _mm256_store_ps(lanes, v);
    float result = lanes[0];
    for (int i = 1; i < 8; ++i) {
        result = largest ? std::max(result, lanes[i]) : result + lanes[i];
    }
    return result;
}

// A row of 10 columns takes two steps, the second with a mask of 2 lanes. Without the mask that
// step would read and overwrite the start of the next row.
__attribute__((target("avx2,fma"))) void RowAvx2(float* row, int columns) {
    constexpr int Lanes = 8;
    const __m256 lowest = _mm256_set1_ps(-std::numeric_limits<float>::infinity());
    __m256 top = lowest;
    for (int c = 0; c < columns; c += Lanes) {
        const __m256i mask = FirstLanesAvx2(columns - c);
        // The masked load puts 0 in unused lanes, which would win over a row of negative scores;
        // minus infinity cannot.
        const __m256 x =
            _mm256_blendv_ps(lowest, _mm256_maskload_ps(row + c, mask), _mm256_castsi256_ps(mask));
        top = _mm256_max_ps(top, x);
    }
    const __m256 largest = _mm256_set1_ps(HorizontalAvx2(top, true));
    __m256 sum = _mm256_setzero_ps();
    for (int c = 0; c < columns; c += Lanes) {
        const __m256i mask = FirstLanesAvx2(columns - c);
        // Unused lanes hold exp of some meaningless number at this point and must be zeroed before
        // they reach the sum.
        const __m256 e =
            _mm256_and_ps(ExpAvx2(_mm256_sub_ps(_mm256_maskload_ps(row + c, mask), largest)),
                          _mm256_castsi256_ps(mask));
        _mm256_maskstore_ps(row + c, mask, e);
        sum = _mm256_add_ps(sum, e);
    }
    const __m256 scale = _mm256_set1_ps(1.0f / HorizontalAvx2(sum, false));
    for (int c = 0; c < columns; c += Lanes) {
        const __m256i mask = FirstLanesAvx2(columns - c);
        _mm256_maskstore_ps(row + c, mask, _mm256_mul_ps(_mm256_maskload_ps(row + c, mask), scale));
    }
}

// GCC 12 takes the undefined first operand inside some AVX-512 intrinsics for an
// uninitialised variable.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
__attribute__((target("avx512f"))) inline __m512 ExpAvx512(__m512 x) {
    // The same reduction and polynomial as ExpAvx2, on sixteen lanes.
    x = _mm512_max_ps(x, _mm512_set1_ps(Lowest));
    const __m512 n = _mm512_roundscale_ps(_mm512_mul_ps(x, _mm512_set1_ps(Log2e)),
                                          _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
    __m512 r = _mm512_fnmadd_ps(n, _mm512_set1_ps(Ln2High), x);
    r = _mm512_fnmadd_ps(n, _mm512_set1_ps(Ln2Low), r);
    __m512 p = _mm512_set1_ps(P0);
    p = _mm512_fmadd_ps(p, r, _mm512_set1_ps(P1));
    p = _mm512_fmadd_ps(p, r, _mm512_set1_ps(P2));
    p = _mm512_fmadd_ps(p, r, _mm512_set1_ps(P3));
    p = _mm512_fmadd_ps(p, r, _mm512_set1_ps(P4));
    p = _mm512_fmadd_ps(p, r, _mm512_set1_ps(P5));
    const __m512 y =
        _mm512_add_ps(_mm512_fmadd_ps(p, _mm512_mul_ps(r, r), r), _mm512_set1_ps(1.0f));
    // scalef multiplies by 2^n itself, so no exponent bits are put together by hand.
    return _mm512_scalef_ps(y, n);
}

__attribute__((target("avx512f"))) void RowAvx512(float* row, int columns) {
    constexpr int Lanes = 16;
    // One bit for each lane in use: a count of 3 gives binary 111. Full steps are handled apart
    // because shifting a 32-bit value by 32 or more is undefined.
    const auto lanes = [](int count) {
        return count >= Lanes ? static_cast<__mmask16>(0xFFFF)
                              : static_cast<__mmask16>((1u << count) - 1u);
    };
    const __m512 lowest = _mm512_set1_ps(-std::numeric_limits<float>::infinity());
    __m512 top = lowest;
    for (int c = 0; c < columns; c += Lanes) {
        // Unused lanes take their value from `lowest`, so they never become the largest.
        top = _mm512_max_ps(top, _mm512_mask_loadu_ps(lowest, lanes(columns - c), row + c));
    }
    const __m512 largest = _mm512_set1_ps(_mm512_reduce_max_ps(top));
    __m512 sum = _mm512_setzero_ps();
    for (int c = 0; c < columns; c += Lanes) {
        const __mmask16 mask = lanes(columns - c);
        // Clears the unused lanes, whose exp is not 0, before the sum.
        const __m512 e = _mm512_maskz_mov_ps(
            mask, ExpAvx512(_mm512_sub_ps(_mm512_maskz_loadu_ps(mask, row + c), largest)));
        _mm512_mask_storeu_ps(row + c, mask, e);
        sum = _mm512_add_ps(sum, e);
    }
    const __m512 scale = _mm512_set1_ps(1.0f / _mm512_reduce_add_ps(sum));
    for (int c = 0; c < columns; c += Lanes) {
        const __mmask16 mask = lanes(columns - c);
        _mm512_mask_storeu_ps(row + c, mask,
                              _mm512_mul_ps(_mm512_maskz_loadu_ps(mask, row + c), scale));
    }
}
#pragma GCC diagnostic pop

}  // namespace

// Rows lie one after another with no padding. The caller must pass an `isa` the processor
// supports, as nothing here checks it and the vector routines would stop on an illegal
// instruction.
void SoftmaxRows(VectorIsa isa, float* values, int rows, int columns) {
    for (int r = 0; r < rows; ++r) {
        // Widened before multiplying, so a large table cannot overflow int.
        float* row = values + static_cast<std::size_t>(r) * static_cast<std::size_t>(columns);
        switch (isa) {
            case VectorIsa::Avx512:
                RowAvx512(row, columns);
                break;
            case VectorIsa::Avx2:
                RowAvx2(row, columns);
                break;
            case VectorIsa::Scalar:
                RowScalar(row, columns);
                break;
        }
    }
}

}  // namespace glyphwell
