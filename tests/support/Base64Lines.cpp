/*
 * Turns whole 57-byte lines into Base64 text with CR LF, choosing the encoder by processor and
 * appending its output to a string in chunks.
 */
#include "tests/support/Base64Lines.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "common/Base64Layout.h"
#include "imaging/Base64Avx2.h"

namespace glyphwell::base64 {
namespace {

// Lines encoded into a small buffer that stays in the first-level cache, then appended.
constexpr std::size_t ChunkLines = 48;

}  // namespace

char* EncodeLinesScalar(const std::uint8_t* in, std::size_t lines, char* out) {
    for (; lines > 0; --lines, in += LineBytes) {
        // Each v selects two ready-made characters, so the 76 characters of a line take 38 copies.
        ForEachHalfOfLine(in, [&out](unsigned v) {
            std::memcpy(out, PairTable[v].data(), 2);
            out += 2;
        });
        *out++ = '\r';
        *out++ = '\n';
    }
    return out;
}

LineEncoder ChooseLineEncoder() {
    return HasAvx2LineEncoder() ? EncodeLinesAvx2 : EncodeLinesScalar;
}

void AppendLines(LineEncoder encode, const std::uint8_t* in, std::size_t lines, std::string& text) {
    std::array<char, ChunkLines*(LineChars + 2)> chunk;
    while (lines > 0) {
        // 100 lines go in rounds of 48, 48 and 4; the chunk holds at most 48 * 78 = 3744
        // characters.
        const std::size_t count = std::min(lines, ChunkLines);
        const char* end = encode(in, count, chunk.data());
        text.append(chunk.data(), static_cast<std::size_t>(end - chunk.data()));
        in += count * LineBytes;
        lines -= count;
    }
}

}  // namespace glyphwell::base64
