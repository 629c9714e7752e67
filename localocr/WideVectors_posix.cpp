/*
 * Permits wide kernels here, leaving the choice to IsaRuns's processor checks.
 */
#include "localocr/WideVectors.h"

namespace glyphwell {

bool WideVectorsAllowed() {
    return true;
}

}  // namespace glyphwell
