/*
 * Turns a core count into thread counts: 0 counts as 1, and 15 cores give 15, 15 and 4.
 */
#include "localocr/EngineThreads.h"

#include <algorithm>

namespace glyphwell {

EngineThreads EngineThreadsFor(unsigned cores) {
    cores = std::max(cores, 1u);
    return {cores, cores, std::min(cores, MaximumKeptRecognisers)};
}

}  // namespace glyphwell
