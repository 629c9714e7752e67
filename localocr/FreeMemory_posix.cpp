#include <malloc.h>

#include "localocr/FreeMemory.h"

namespace glyphwell {

void ReturnFreeMemory() {
    malloc_trim(0);
}

}  // namespace glyphwell
