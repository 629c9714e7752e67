#pragma once

namespace glyphwell {

// Whether the engine's AVX2 and AVX-512 kernels may run on this platform at all. MinGW's
// GCC does not align the stack for 32- and 64-byte values it spills (GCC bug 54412), so
// on Windows the kernels stay on their SSE2 path.
bool WideVectorsAllowed();

}  // namespace glyphwell
