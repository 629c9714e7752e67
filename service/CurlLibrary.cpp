#include "service/CurlLibrary.h"

namespace glyphwell {

const CurlLibrary& Curl() {
    // A failed load leaves this unset, so the next exchange tries again.
    static const CurlLibrary library = LoadCurlLibrary();
    return library;
}

}  // namespace glyphwell
