#include "RecognitionPayload.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "Base64.h"
#include "Base64Layout.h"
#include "BitmapFileWriter.h"
#include "FormEncodingTable.h"
#include "HugePages.h"
#include "RecognitionBody.h"

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define GLYPHWELL_PAYLOAD_SSE2 1
#endif

namespace glyphwell {
namespace {

using base64::LineBytes;
using base64::LineChars;

// The body text of every 12-bit value: the form encoding of its two base64 characters (2 to
// 6 characters), with the count in the last byte, so one 8-byte copy writes it.
constexpr std::array<std::array<char, 8>, 4096> BodyPairTable = [] {
    std::array<std::array<char, 8>, 4096> table{};
    for (std::size_t v = 0; v < 4096; ++v) {
        std::size_t length = 0;
        for (const char c : {base64::Alphabet[v >> 6], base64::Alphabet[v & 63]}) {
            const form::Encoded& code = form::EncodedTable[static_cast<unsigned char>(c)];
            for (std::uint32_t i = 0; i < code.length; ++i) {
                table[v][length++] = code.text[i];
            }
        }
        table[v][7] = static_cast<char>(length);
    }
    return table;
}();

constexpr std::string_view EncodedLineBreak = "%0D%0A";
constexpr std::size_t ChunkLines = 32;
// A line's body is at most 38 halves of 6 characters and the line break; the last 8-byte
// copy may run 6 bytes past it.
constexpr std::size_t MaxLineBody = 38 * 6 + EncodedLineBreak.size();

char* EncodeBodyLines(const std::uint8_t* in, std::size_t lines, char* out) {
    for (; lines > 0; --lines, in += LineBytes) {
        base64::ForEachHalfOfLine(in, [&out](unsigned v) {
            // One load for text and count; the count byte lands past the text, where the
            // next copy overwrites it.
            std::uint64_t entry;
            std::memcpy(&entry, BodyPairTable[v].data(), 8);
            std::memcpy(out, &entry, 8);
            out += std::endian::native == std::endian::little ? entry >> 56 : entry & 0xFF;
        });
        std::memcpy(out, EncodedLineBreak.data(), EncodedLineBreak.size());
        out += EncodedLineBreak.size();
    }
    return out;
}

// How many "+" and "/" the text holds. In whole payload lines these are the only characters
// besides letters, digits and the line break that the body writes as three.
std::size_t CountPlusAndSlash(std::string_view text) {
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t rest = text.size();
    std::size_t count = 0;
#ifdef GLYPHWELL_PAYLOAD_SSE2
    const __m128i zero = _mm_setzero_si128();
    const __m128i plus = _mm_set1_epi8('+');
    const __m128i slash = _mm_set1_epi8('/');
    while (rest >= 16) {
        // Byte-wide counters, summed before any of them can wrap.
        __m128i counts = zero;
        for (int i = 0; i < 255 && rest >= 16; ++i, rest -= 16, in += 16) {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
            counts = _mm_sub_epi8(counts, _mm_or_si128(_mm_cmpeq_epi8(block, plus),
                                                       _mm_cmpeq_epi8(block, slash)));
        }
        const __m128i sums = _mm_sad_epu8(counts, zero);
        count += static_cast<std::size_t>(_mm_cvtsi128_si32(sums)) +
                 static_cast<std::size_t>(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
    }
#endif
    for (; rest > 0; --rest, ++in) {
        count += *in == '+' || *in == '/';
    }
    return count;
}

// The body for the file image whose payload text is given: whole lines straight from the
// file's bytes, the short last line (if any) from the payload text.
std::string BodyFromFileImage(const std::vector<std::uint8_t>& file, std::string_view payload) {
    const std::size_t allLines = file.size() / LineBytes;
    const std::string_view wholeLines = payload.substr(0, allLines * (LineChars + 2));
    const std::string_view lastLine = payload.substr(wholeLines.size());
    const std::size_t size = RecognitionBodyPrefix.size() +
                             allLines * (LineChars + EncodedLineBreak.size()) +
                             2 * CountPlusAndSlash(wholeLines) + FormUrlEncodedLength(lastLine);
    std::string body;
    body.reserve(size);
    PreferHugePages(body.data(), body.capacity());
    body.append(RecognitionBodyPrefix);

    std::array<char, ChunkLines * MaxLineBody + 8> chunk;
    const std::uint8_t* in = file.data();
    for (std::size_t lines = allLines; lines > 0;) {
        const std::size_t count = std::min(lines, ChunkLines);
        const char* end = EncodeBodyLines(in, count, chunk.data());
        body.append(chunk.data(), static_cast<std::size_t>(end - chunk.data()));
        in += count * LineBytes;
        lines -= count;
    }
    body.append(FormUrlEncode(lastLine));
    return body;
}

}  // namespace

RecognitionPayload BuildRecognitionPayload(const PreviewBitmap* picture) {
    RecognitionPayload result;
    if (picture == nullptr) {
        return result;
    }
    const std::vector<std::uint8_t> file = WriteBitmapFile(*picture);
    if (file.empty()) {
        return result;
    }
    result.imageBase64 = EncodeBase64Ansi(file.data(), file.size());
    result.body = BodyFromFileImage(file, result.imageBase64);
    return result;
}

}  // namespace glyphwell
