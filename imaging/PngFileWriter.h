#pragma once

#include <cstdint>
#include <vector>

#include "imaging/PreviewBitmap.h"

namespace glyphwell {

// The row filter every row gets (palette rows always go unfiltered).
enum class PngFilter { None, Sub, Up, Paeth, MinimumSum };
// Isal: Intel's ISA-L igzip (levels 0..3), the rows cut into parts compressed side by side
// on the processors there are and joined at sync points into one stream.
enum class DeflateLibrary { Libdeflate, Zlib, Isal };

// The compressor's settings. The defaults suit screen content (text and controls on flat
// colours) and were chosen by bench_payload: fast enough to stay within twice the time of
// the bitmap payload while the file is a small part of it.
struct PngSettings {
    DeflateLibrary library = DeflateLibrary::Isal;
    int level = 2;         // libdeflate 0..12, zlib 0..9, ISA-L 0..3
    int zlibStrategy = 0;  // Z_DEFAULT_STRATEGY, Z_FILTERED, Z_RLE, ... (zlib only)
    PngFilter filter = PngFilter::None;
};

// A PNG file of exactly the colours the picture's bitmap file carries (see ColoursOf):
// palette pictures as palette PNG of their depth, others as 8-bit RGB or, with real alpha,
// RGBA in straight colours. An empty picture gives no bytes. Throws std::invalid_argument
// like ColoursOf, std::bad_alloc, or std::runtime_error if the compressor fails.
std::vector<std::uint8_t> WritePngFile(const PreviewBitmap& picture,
                                       const PngSettings& settings = {});

}  // namespace glyphwell
