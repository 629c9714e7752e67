#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "imaging/PreviewBitmap.h"

namespace glyphwell {

// How the colours of a picture's bitmap file are carried losslessly in another format.
enum class RowColours {
    Palette,  // 1, 4 or 8-bit indices into the colour table, as the bitmap stores them
    Rgb,      // 8-bit red, green, blue
    Rgba,     // 8-bit red, green, blue and straight (not premultiplied) alpha
};

struct PictureColours {
    RowColours kind = RowColours::Rgb;
    int bitDepth = 8;  // bits per index (Palette) or per channel
    // Palette only: the colour table the bitmap file carries (a monochrome bitmap without one
    // gets black and white), padded with black so that every index the depth allows exists.
    std::vector<RgbQuad> palette;

    int Channels() const { return kind == RowColours::Rgba ? 4 : kind == RowColours::Rgb ? 3 : 1; }
    // Bytes of one row in this layout, without padding.
    std::size_t RowBytes(std::int32_t width) const {
        return (static_cast<std::size_t>(width) * Channels() * bitDepth + 7) / 8;
    }
};

// The colours the bitmap file of the picture carries. A 32-bit picture has real alpha when
// its alpha bytes are neither all 255 (opaque) nor all 0 (a layout that leaves the byte
// unused, which bitmap readers ignore); masked (BI_BITFIELDS) and 16/24-bit pictures have
// none. Throws std::invalid_argument for a depth other than 1, 4, 8, 16, 24 or 32 or for
// fewer pixel bytes than the size needs.
PictureColours ColoursOf(const PreviewBitmap& picture);

// Row y (0 at the top) in the layout of colours, colour.RowBytes(width) bytes at out: the
// colours the bitmap file holds for it (premultiplied pixels with straight colours, as the
// bitmap writer makes them; masked pixels scaled to 8 bits).
void ReadRow(const PreviewBitmap& picture, const PictureColours& colours, std::int32_t y,
             std::uint8_t* out);

// Row y as 8-bit red, green, blue whatever the picture's layout (alpha left out), 3 bytes a
// pixel at out.
void ReadRgbRow(const PreviewBitmap& picture, const PictureColours& colours, std::int32_t y,
                std::uint8_t* out);

}  // namespace glyphwell
