/*
 * Decides which vector instruction sets the kernels may use. IsaRuns combines the platform's
 * permission from WideVectorsAllowed with the processor's features, and both WidestIsa and
 * RunnableIsas rest on it. Scalar is always accepted, so there is at least one choice.
 */
#include "localocr/VectorIsa.h"

#include "localocr/WideVectors.h"

namespace glyphwell {

bool IsaRuns(VectorIsa isa) {
    switch (isa) {
        case VectorIsa::Scalar:
            return true;
        case VectorIsa::Avx2:
            // Both features are required: a processor with AVX2 but no FMA is refused.
            return WideVectorsAllowed() && __builtin_cpu_supports("avx2") &&
                   __builtin_cpu_supports("fma");
        case VectorIsa::Avx512:
            return WideVectorsAllowed() && __builtin_cpu_supports("avx512f");
    }
    return false;
}

VectorIsa WidestIsa() {
    // Worked out on the first call and kept for later ones.
    static const VectorIsa widest = IsaRuns(VectorIsa::Avx512) ? VectorIsa::Avx512
                                    : IsaRuns(VectorIsa::Avx2) ? VectorIsa::Avx2
                                                               : VectorIsa::Scalar;
    return widest;
}

std::vector<VectorIsa> RunnableIsas() {
    std::vector<VectorIsa> isas;
    for (const VectorIsa isa : {VectorIsa::Scalar, VectorIsa::Avx2, VectorIsa::Avx512}) {
        if (IsaRuns(isa)) {
            isas.push_back(isa);
        }
    }
    return isas;
}

std::string_view IsaName(VectorIsa isa) {
    switch (isa) {
        case VectorIsa::Scalar:
            return "scalar";
        case VectorIsa::Avx2:
            return "avx2";
        case VectorIsa::Avx512:
            return "avx512";
    }
    return "?";
}

}  // namespace glyphwell
