/*
 * Feeds each libFuzzer input to the TIFF decoder through DecodeOne's checks.
 */
#include "imaging/TiffDecoder.h"
#include "tests/imaging/fuzz/FuzzTarget.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return glyphwell::fuzz::DecodeOne(glyphwell::DecodeTiff, data, size);
}
