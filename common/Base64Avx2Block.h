#pragma once

// The AVX2 step shared by the base64 encoders: 24 bytes into 32 characters in one register.
// Only for files that check for AVX2 at run time; every function here carries the target
// attribute, so the rest of the program keeps the baseline instruction set.

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>

#include <cstdint>

#define GLYPHWELL_BASE64_AVX2 1

namespace glyphwell::base64 {

// 24 bytes at in → 32 characters. Reads in[-Back .. 28 - Back): Back = 4 lets the block end
// exactly at the last byte of a line, so no byte past it is touched.
template <int Back = 0>
__attribute__((target("avx2"), always_inline)) inline __m256i EncodeBlockAvx2(
    const std::uint8_t* in) {
    static_assert(Back >= 0 && Back <= 4);
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in - Back));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 12 - Back));
    __m256i bytes = _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
    // Each 3-byte group s0 s1 s2 into one 32-bit lane as s1 s0 s2 s1: the 16-bit words
    // then hold s0s1 and s1s2 big-endian, with the four 6-bit fields at known places.
    constexpr char b = Back;
    bytes = _mm256_shuffle_epi8(
        bytes, _mm256_setr_epi8(b + 1, b + 0, b + 2, b + 1, b + 4, b + 3, b + 5, b + 4, b + 7,
                                b + 6, b + 8, b + 7, b + 10, b + 9, b + 11, b + 10, b + 1, b + 0,
                                b + 2, b + 1, b + 4, b + 3, b + 5, b + 4, b + 7, b + 6, b + 8,
                                b + 7, b + 10, b + 9, b + 11, b + 10));
    // First and third field moved to the low 6 bits of their word by a high multiply,
    // second and fourth to bits 8..13 by a low multiply.
    const __m256i firstThird = _mm256_mulhi_epu16(
        _mm256_and_si256(bytes, _mm256_set1_epi32(0x0FC0FC00)), _mm256_set1_epi32(0x04000040));
    const __m256i secondFourth = _mm256_mullo_epi16(
        _mm256_and_si256(bytes, _mm256_set1_epi32(0x003F03F0)), _mm256_set1_epi32(0x01000010));
    const __m256i indices = _mm256_or_si256(firstThird, secondFourth);

    // Index → character by adding one of five offsets: 0..25 "A", 26..51 "a", 52..61
    // "0", 62 "+", 63 "/". The offset's slot: 0 for 26..51, 1..12 for 52..63, 13 for 0..25.
    __m256i slot = _mm256_subs_epu8(indices, _mm256_set1_epi8(51));
    const __m256i upper = _mm256_cmpgt_epi8(_mm256_set1_epi8(26), indices);
    slot = _mm256_or_si256(slot, _mm256_and_si256(upper, _mm256_set1_epi8(13)));
    const __m256i offsets =
        _mm256_setr_epi8(71, -4, -4, -4, -4, -4, -4, -4, -4, -4, -4, -19, -16, 65, 0, 0,  //
                         71, -4, -4, -4, -4, -4, -4, -4, -4, -4, -4, -19, -16, 65, 0, 0);
    return _mm256_add_epi8(indices, _mm256_shuffle_epi8(offsets, slot));
}

// One whole 57-byte line as three registers: characters 0..31, 32..63 and 44..75 (the last
// overlaps the second, so that all three read inside the line).
struct LineRegisters {
    __m256i first;
    __m256i second;
    __m256i last;
};

__attribute__((target("avx2"), always_inline)) inline LineRegisters EncodeLineAvx2(
    const std::uint8_t* in) {
    return {EncodeBlockAvx2(in), EncodeBlockAvx2(in + 24), EncodeBlockAvx2<4>(in + 33)};
}

// The line's 76 characters and CR LF at out.
__attribute__((target("avx2"), always_inline)) inline void StoreLineAvx2(const LineRegisters& line,
                                                                         char* out) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), line.first);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 32), line.second);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 44), line.last);
    out[76] = '\r';
    out[77] = '\n';
}

}  // namespace glyphwell::base64

#endif
