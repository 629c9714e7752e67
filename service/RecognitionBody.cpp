#include "RecognitionBody.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "FormEncodingTable.h"
#include "HugePages.h"

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define GLYPHWELL_FORM_SSE2 1
#endif

namespace glyphwell {
namespace {

using form::EncodedTable;

// Input is encoded piece by piece into a buffer that stays in the first-level cache and then
// appended, so the result is written once and never zero-filled first.
constexpr std::size_t PieceBytes = 4096;

#ifdef GLYPHWELL_FORM_SSE2
// 0xFF in every byte of the block that takes three characters, 0 elsewhere.
__m128i EscapedBytes(__m128i block) {
    const auto inRange = [block](char low, char high) {
        // Signed compares: bytes from 0x80 up are negative and fall outside every range.
        return _mm_and_si128(_mm_cmpgt_epi8(block, _mm_set1_epi8(static_cast<char>(low - 1))),
                             _mm_cmplt_epi8(block, _mm_set1_epi8(static_cast<char>(high + 1))));
    };
    const __m128i single =
        _mm_or_si128(_mm_or_si128(_mm_or_si128(inRange('0', '9'), inRange('A', 'Z')),
                                  _mm_or_si128(inRange('a', 'z'), inRange('-', '.'))),
                     _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(block, _mm_set1_epi8('*')),
                                               _mm_cmpeq_epi8(block, _mm_set1_epi8('_'))),
                                  _mm_cmpeq_epi8(block, _mm_set1_epi8(' '))));
    return _mm_andnot_si128(single, _mm_set1_epi8(-1));
}
#endif

// Writes the encoded piece at out, which has room for its encoded length plus 3 bytes.
char* EncodePiece(const unsigned char* in, std::size_t length, char* out) {
    // No branch on the kind of byte: every code is copied whole, the pointer moves by its
    // length.
    for (const unsigned char* end = in + length; in < end; ++in) {
        const form::Encoded& code = EncodedTable[*in];
        std::memcpy(out, code.text.data(), 4);
        out += code.length;
    }
    return out;
}

void AppendEncoded(std::string_view text, std::string& out) {
    std::array<char, 3 * PieceBytes + 3> piece;
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    for (std::size_t rest = text.size(); rest > 0;) {
        const std::size_t count = std::min(rest, PieceBytes);
        const char* end = EncodePiece(in, count, piece.data());
        out.append(piece.data(), static_cast<std::size_t>(end - piece.data()));
        in += count;
        rest -= count;
    }
}

std::string WithRoomFor(std::size_t size) {
    std::string text;
    text.reserve(size);
    PreferHugePages(text.data(), text.capacity());
    return text;
}

}  // namespace

std::size_t FormUrlEncodedLength(std::string_view text) {
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t rest = text.size();
    std::size_t escaped = 0;
#ifdef GLYPHWELL_FORM_SSE2
    // Byte-wide counters, summed into the total before any of them can wrap.
    const __m128i zero = _mm_setzero_si128();
    while (rest >= 16) {
        __m128i counts = zero;
        for (int i = 0; i < 255 && rest >= 16; ++i, rest -= 16, in += 16) {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
            counts = _mm_sub_epi8(counts, EscapedBytes(block));
        }
        const __m128i sums = _mm_sad_epu8(counts, zero);
        escaped += static_cast<std::size_t>(_mm_cvtsi128_si32(sums)) +
                   static_cast<std::size_t>(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
    }
#endif
    for (; rest > 0; --rest, ++in) {
        escaped += EncodedTable[*in].length == 3;
    }
    return text.size() + 2 * escaped;
}

std::string FormUrlEncode(std::string_view text) {
    std::string encoded = WithRoomFor(FormUrlEncodedLength(text));
    AppendEncoded(text, encoded);
    return encoded;
}

std::string BuildRecognitionBody(std::string_view payload) {
    std::string body = WithRoomFor(RecognitionBodyPrefix.size() + FormUrlEncodedLength(payload));
    body.append(RecognitionBodyPrefix);
    AppendEncoded(payload, body);
    return body;
}

}  // namespace glyphwell
