#include "Base64Lines.h"

#include <cstring>

#include "Base64Layout.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define GLYPHWELL_BASE64_AVX2 1
#endif

namespace glyphwell::base64 {

#ifdef GLYPHWELL_BASE64_AVX2
namespace {

// 24 bytes → 32 characters. Reads 28 bytes: in[0..15] and in[12..27].
__attribute__((target("avx2"))) __m256i EncodeBlock(const std::uint8_t* in) {
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 12));
    __m256i bytes = _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
    // Each 3-byte group s0 s1 s2 into one 32-bit lane as s1 s0 s2 s1: the 16-bit words
    // then hold s0s1 and s1s2 big-endian, with the four 6-bit fields at known places.
    bytes = _mm256_shuffle_epi8(
        bytes, _mm256_setr_epi8(1, 0, 2, 1, 4, 3, 5, 4, 7, 6, 8, 7, 10, 9, 11, 10, 1, 0, 2, 1, 4, 3,
                                5, 4, 7, 6, 8, 7, 10, 9, 11, 10));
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

}  // namespace

bool HasAvx2LineEncoder() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

__attribute__((target("avx2"))) char* EncodeLinesAvx2(const std::uint8_t* in, std::size_t lines,
                                                      char* out) {
    for (; lines > 0; --lines, in += LineBytes) {
        // 48 bytes by vector (reading up to byte 51 of the 57), the last 9 bytes by table.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), EncodeBlock(in));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 32), EncodeBlock(in + 24));
        out += 64;
        for (std::size_t i = 48; i < LineBytes; i += 3) {
            const unsigned v = (unsigned{in[i]} << 16) | (unsigned{in[i + 1]} << 8) | in[i + 2];
            std::memcpy(out, PairTable[v >> 12].data(), 2);
            std::memcpy(out + 2, PairTable[v & 0xFFF].data(), 2);
            out += 4;
        }
        *out++ = '\r';
        *out++ = '\n';
    }
    return out;
}

#else

bool HasAvx2LineEncoder() {
    return false;
}

char* EncodeLinesAvx2(const std::uint8_t*, std::size_t, char* out) {
    return out;
}

#endif

}  // namespace glyphwell::base64
