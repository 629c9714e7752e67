#include <malloc.h>

#include "localocr/FreeMemory.h"

namespace glyphwell {

void ReturnFreeMemory() {
    _heapmin();
}

void HoldLessFreeMemory() {
    // The Windows heap already maps large blocks on their own.
}

}  // namespace glyphwell
