/*
 * Feeds each libFuzzer input to the WebP decoder through DecodeOne's checks.
 */
#include "imaging/WebpDecoder.h"
#include "tests/imaging/fuzz/FuzzTarget.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return glyphwell::fuzz::DecodeOne(glyphwell::DecodeWebp, data, size);
}
