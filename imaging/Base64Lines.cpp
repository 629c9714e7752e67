/*
 * Encodes whole lines without special instructions, copying two characters from a table for each
 * 12-bit half, and chooses between this encoder and the AVX2 one.
 */
#include "Base64Lines.h"

#include <cstring>

#include "Base64Layout.h"

namespace glyphwell::base64 {

char* EncodeLinesScalar(const std::uint8_t* in, std::size_t lines, char* out) {
    for (; lines > 0; --lines, in += LineBytes) {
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
    // The processor is asked before the AVX2 encoder is handed out, because its instructions would
    // fault on one that lacks them.
    return HasAvx2LineEncoder() ? EncodeLinesAvx2 : EncodeLinesScalar;
}

}  // namespace glyphwell::base64
