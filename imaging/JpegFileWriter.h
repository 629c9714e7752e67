#pragma once

#include <cstdint>
#include <vector>

#include "imaging/PreviewBitmap.h"

namespace glyphwell {

// A baseline JPEG file of the picture's colours (alpha left out) at quality 1..100. An
// empty picture gives no bytes. Throws std::invalid_argument like ColoursOf, or
// std::runtime_error with the library's message.
std::vector<std::uint8_t> WriteJpegFile(const PreviewBitmap& picture, int quality);

}  // namespace glyphwell
