/*
 * Answers whether the AVX2 line encoder can be used: the processor is asked once and the answer
 * kept, while a build without GLYPHWELL_BASE64_AVX2 says no.
 */
#include "imaging/Base64Avx2.h"

#include "common/Base64Avx2Block.h"

namespace glyphwell::base64 {

#ifdef GLYPHWELL_BASE64_AVX2

bool HasAvx2LineEncoder() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

#else

bool HasAvx2LineEncoder() {
    return false;
}

#endif

}  // namespace glyphwell::base64
