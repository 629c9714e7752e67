#pragma once

#include <cstdint>
#include <vector>

#include "imaging/PreviewBitmap.h"

namespace glyphwell {

// The complete bitmap file image of the picture, the bytes a .bmp file would hold: file
// header, BITMAPINFOHEADER, masks (CompressionBitfields only), colour table, rows bottom-up.
// A picture with premultiplied alpha is written with straight colours; the picture itself
// is not changed, so writing it again gives the same bytes. An empty picture (no pixels,
// width or height 0) gives no bytes. Throws std::invalid_argument for a bit depth other
// than 1, 4, 8, 16, 24 or 32, for fewer pixel bytes than the size asks for, or for a file
// of 4 GiB or more.
std::vector<std::uint8_t> WriteBitmapFile(const PreviewBitmap& bitmap);

}  // namespace glyphwell
