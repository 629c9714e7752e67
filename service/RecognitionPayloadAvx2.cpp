#include <array>
#include <bit>
#include <cstring>

#include "common/Base64Avx2Block.h"
#include "service/RecognitionPayloadLines.h"

namespace glyphwell::payload {

#ifdef GLYPHWELL_BASE64_AVX2
namespace {

// Form encoding of eight base64 characters by one byte shuffle. The source register holds
// the eight characters, with "+" and "/" already turned into the last character of their
// escape ("B", "F"), then "%" and "2" at bytes 8 and 9; the same 16 bytes in both halves,
// since the shuffle works on each half alone. For each pattern of escaped characters
// (bit i for character i) the entry picks the up to 24 output bytes; 0x80 gives 0.
struct alignas(32) Expansion {
    std::array<std::uint8_t, 32> pick;
};

constexpr std::array<Expansion, 256> ExpansionTable = [] {
    std::array<Expansion, 256> table{};
    for (unsigned mask = 0; mask < 256; ++mask) {
        auto& pick = table[mask].pick;
        pick.fill(0x80);
        std::size_t at = 0;
        for (std::uint8_t i = 0; i < 8; ++i) {
            if (mask & (1u << i)) {
                pick[at++] = 8;  // "%"
                pick[at++] = 9;  // "2"
            }
            pick[at++] = i;
        }
    }
    return table;
}();

constexpr std::array<std::uint8_t, 256> ExpandedLength = [] {
    std::array<std::uint8_t, 256> length{};
    for (unsigned mask = 0; mask < 256; ++mask) {
        length[mask] = static_cast<std::uint8_t>(8 + 2 * std::popcount(mask));
    }
    return length;
}();

// Writes the form encoding of the eight characters of group (see ExpansionTable), 32 bytes
// stored; returns the end of the meaningful ones.
__attribute__((target("avx2"), always_inline)) inline char* ExpandGroup(__m256i group,
                                                                        unsigned mask, char* out) {
    const __m256i pick =
        _mm256_load_si256(reinterpret_cast<const __m256i*>(ExpansionTable[mask].pick.data()));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_shuffle_epi8(group, pick));
    return out + ExpandedLength[mask];
}

struct Escapes {
    __m256i source;  // characters with "+" → "B", "/" → "F"
    unsigned mask;   // bit i set where character i is "+" or "/"
};

__attribute__((target("avx2"), always_inline)) inline Escapes FindEscapes(__m256i chars) {
    const __m256i escaped = _mm256_or_si256(_mm256_cmpeq_epi8(chars, _mm256_set1_epi8('+')),
                                            _mm256_cmpeq_epi8(chars, _mm256_set1_epi8('/')));
    // "+" (0x2B) + 0x17 = "B" (0x42), "/" (0x2F) + 0x17 = "F" (0x46).
    return {_mm256_add_epi8(chars, _mm256_and_si256(escaped, _mm256_set1_epi8(0x17))),
            static_cast<unsigned>(_mm256_movemask_epi8(escaped))};
}

// "%" and "2" at the start of every 8-byte half.
__attribute__((target("avx2"), always_inline)) inline __m256i PercentTwo() {
    return _mm256_set1_epi64x(0x3225);
}

// The form encoding of 32 characters.
__attribute__((target("avx2"), always_inline)) inline char* Expand32(__m256i chars, char* out) {
    const Escapes e = FindEscapes(chars);
    // Groups 0 and 2 (characters 0..7, 16..23) and 1 and 3 (8..15, 24..31), each beside
    // "%2" in its half.
    const __m256i even = _mm256_unpacklo_epi64(e.source, PercentTwo());
    const __m256i odd = _mm256_unpackhi_epi64(e.source, PercentTwo());
    out = ExpandGroup(_mm256_permute2x128_si256(even, even, 0x00), e.mask & 0xFF, out);
    out = ExpandGroup(_mm256_permute2x128_si256(odd, odd, 0x00), (e.mask >> 8) & 0xFF, out);
    out = ExpandGroup(_mm256_permute2x128_si256(even, even, 0x11), (e.mask >> 16) & 0xFF, out);
    return ExpandGroup(_mm256_permute2x128_si256(odd, odd, 0x11), e.mask >> 24, out);
}

// The form encoding of the last 12 characters of the register (characters 20..31).
__attribute__((target("avx2"), always_inline)) inline char* ExpandLast12(__m256i chars, char* out) {
    const Escapes e = FindEscapes(chars);
    // Characters 20..31 to bytes 0..11, zeros (never escaped) after them.
    const __m128i last = _mm_srli_si128(_mm256_extracti128_si256(e.source, 1), 4);
    const __m128i percentTwo = _mm256_castsi256_si128(PercentTwo());
    const __m256i first8 = _mm256_broadcastsi128_si256(_mm_unpacklo_epi64(last, percentTwo));
    const __m256i next4 = _mm256_broadcastsi128_si256(_mm_unpackhi_epi64(last, percentTwo));
    const unsigned mask = e.mask >> 20;
    out = ExpandGroup(first8, mask & 0xFF, out);
    // The four zeros after the real characters come out last and are not counted.
    return ExpandGroup(next4, mask >> 8, out) - 4;
}

}  // namespace

__attribute__((target("avx2"))) char* EncodeLinesAvx2(const std::uint8_t* in, std::size_t lines,
                                                      char* body) {
    constexpr char lineBreak[8] = "%0D%0A";
    for (; lines > 0; --lines, in += 57) {
        const base64::LineRegisters line = base64::EncodeLineAvx2(in);
        body = Expand32(line.first, body);
        body = Expand32(line.second, body);
        body = ExpandLast12(line.last, body);
        std::memcpy(body, lineBreak, 8);
        body += 6;
    }
    return body;
}

#else

char* EncodeLinesAvx2(const std::uint8_t*, std::size_t, char* body) {
    return body;
}

#endif

}  // namespace glyphwell::payload
