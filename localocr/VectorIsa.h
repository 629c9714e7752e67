#pragma once

#include <string_view>
#include <vector>

namespace glyphwell {

// The vector instructions a kernel of the engine may use. Debian's OpenCV is built for
// SSE2 with wider paths only in a few kernels; the engine's own kernels pick the widest
// the processor has at run time.
enum class VectorIsa { Scalar, Avx2, Avx512 };

// Whether this processor (and this platform's compiler) can run kernels built for `isa`.
bool IsaRuns(VectorIsa isa);

// The widest set that runs here.
VectorIsa WidestIsa();

// Every set that runs here, narrowest first: what the kernels' tests compare.
std::vector<VectorIsa> RunnableIsas();

std::string_view IsaName(VectorIsa isa);

}  // namespace glyphwell
