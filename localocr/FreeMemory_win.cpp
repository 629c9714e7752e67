#include <malloc.h>

#include "localocr/FreeMemory.h"

namespace glyphwell {

void ReturnFreeMemory() {
    _heapmin();
}

}  // namespace glyphwell
