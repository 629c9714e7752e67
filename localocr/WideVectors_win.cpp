/*
 * Refuses wide kernels, so IsaRuns accepts only Scalar on any processor.
 */
#include "localocr/WideVectors.h"

namespace glyphwell {

bool WideVectorsAllowed() {
    return false;
}

}  // namespace glyphwell
