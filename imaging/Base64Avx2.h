#pragma once

namespace glyphwell::base64 {

// Whether this processor runs the AVX2 line encoders (Base64Avx2Block.h).
bool HasAvx2LineEncoder();

}  // namespace glyphwell::base64
