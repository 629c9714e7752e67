/*
 * Encodes whole lines with AVX2 where the build supports it.
 */
#include "common/Base64Avx2Block.h"
#include "tests/support/Base64Lines.h"

namespace glyphwell::base64 {

#ifdef GLYPHWELL_BASE64_AVX2

__attribute__((target("avx2"))) char* EncodeLinesAvx2(const std::uint8_t* in, std::size_t lines,
                                                      char* out) {
    for (; lines > 0; --lines, in += 57, out += 78) {
        StoreLineAvx2(EncodeLineAvx2(in), out);
    }
    return out;
}

#else

// Keeps the name defined for ChooseLineEncoder in other builds; returning out unchanged means that
// nothing was written.
char* EncodeLinesAvx2(const std::uint8_t*, std::size_t, char* out) {
    return out;
}

#endif

}  // namespace glyphwell::base64
