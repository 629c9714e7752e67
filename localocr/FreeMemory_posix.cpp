/*
 * Controls how glibc's allocator returns memory; setting the threshold explicitly also stops glibc
 * adjusting it.
 */
#include <malloc.h>

#include "localocr/FreeMemory.h"

namespace glyphwell {

void ReturnFreeMemory() {
    malloc_trim(0);
}

void HoldLessFreeMemory() {
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
}

}  // namespace glyphwell
