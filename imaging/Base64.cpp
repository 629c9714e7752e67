/*
 * Encodes bytes as Base64 text in lines of 76 characters, each ended by CR LF. Whole 57-byte lines
 * go in batches through the line encoder chosen for this processor and a small stack buffer; what
 * remains goes through EncodeTail. The text is reserved at its exact final length beforehand, so
 * the appends do not move it.
 */
#include "Base64.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "Base64Layout.h"
#include "Base64Lines.h"
#include "HugePages.h"

namespace glyphwell {
namespace {

using base64::LineBytes;
using base64::LineChars;
using base64::PairTable;

constexpr std::size_t LineTextSize = LineChars + 2;
// Lines encoded into a small buffer that stays in the first-level cache, then appended:
// the text is written once, never zero-filled first.
constexpr std::size_t ChunkLines = 48;

// Fewer than 57 bytes: whole groups, then the padded group; no line break.
char* EncodeTail(const std::uint8_t* in, std::size_t rest, char* out) {
    for (; rest >= 3; rest -= 3, in += 3) {
        const unsigned v = (unsigned{in[0]} << 16) | (unsigned{in[1]} << 8) | in[2];
        // Three bytes are 24 bits, or two halves of 12; each half indexes a table entry that holds
        // two finished characters.
        std::memcpy(out, PairTable[v >> 12].data(), 2);
        std::memcpy(out + 2, PairTable[v & 0xFFF].data(), 2);
        out += 4;
    }
    if (rest > 0) {
        // The missing bytes count as zero bits. The single byte 4D gives the indices 19 and 16,
        // then two '=' signs: "TQ==".
        const unsigned v = (unsigned{in[0]} << 16) | (rest == 2 ? unsigned{in[1]} << 8 : 0u);
        *out++ = base64::Alphabet[v >> 18];
        *out++ = base64::Alphabet[(v >> 12) & 63];
        *out++ = rest == 2 ? base64::Alphabet[(v >> 6) & 63] : '=';
        *out++ = '=';
    }
    return out;
}

}  // namespace

std::size_t Base64AnsiLength(std::size_t length) {
    // A started group of three counts as whole, and only full lines add a break. 58 bytes give 4 *
    // 20 + 2 = 82: a line of 78 and a padded group of 4.
    return 4 * ((length + 2) / 3) + 2 * (length / LineBytes);
}

std::string EncodeBase64Ansi(const std::uint8_t* data, std::size_t length) {
    std::string text;
    if (length == 0) {
        return text;
    }
    text.reserve(Base64AnsiLength(length));
    PreferHugePages(text.data(), text.capacity());

    const base64::LineEncoder encodeLines = base64::ChooseLineEncoder();
    std::array<char, ChunkLines * LineTextSize> chunk;
    const std::uint8_t* in = data;
    for (std::size_t lines = length / LineBytes; lines > 0;) {
        const std::size_t count = std::min(lines, ChunkLines);
        const char* end = encodeLines(in, count, chunk.data());
        text.append(chunk.data(), static_cast<std::size_t>(end - chunk.data()));
        in += count * LineBytes;
        lines -= count;
    }
    // Fewer than 57 bytes make at most 76 characters, so the chunk has room. When the length is a
    // multiple of 57 this adds nothing, and the text ends with CR LF.
    const char* end = EncodeTail(in, length % LineBytes, chunk.data());
    text.append(chunk.data(), static_cast<std::size_t>(end - chunk.data()));
    return text;
}

}  // namespace glyphwell
