/*
 * Works out which colours a bitmap carries and hands its rows out as packed palette indices, RGB
 * or RGBA. ColoursOf comes first: it checks depth and pixel size, fills the palette and decides
 * whether alpha counts. Its result must be passed to ReadRow and ReadRgbRow together with the same
 * picture, because the row readers repeat none of those checks.
 */
#include "imaging/PictureRows.h"

#include <array>
#include <bit>
#include <cstring>
#include <stdexcept>

#include "imaging/BitmapFileWriterPieces.h"

namespace glyphwell {
namespace {

bool IsSupportedDepth(std::uint16_t bits) {
    return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// The masks the bitmap file carries for a 16 or 32-bit picture, as the bitmap writer
// chooses them; nothing for plain B,G,R(,A) bytes.
bool UsesMasks(const PreviewBitmap& picture) {
    // Even without masks of its own a 16-bit pixel has to be split by bit fields, so MasksOf
    // supplies 5-5-5.
    if (picture.bitsPerPixel == 16) {
        return true;
    }
    // Premultiplied pixels are read as B,G,R,A and divided by alpha instead, whatever the masks
    // say.
    return picture.bitsPerPixel == 32 && picture.compression == CompressionBitfields &&
           !picture.premultipliedAlpha;
}

std::array<std::uint32_t, 3> MasksOf(const PreviewBitmap& picture) {
    if (picture.compression != CompressionBitfields) {
        return {0x7C00, 0x03E0, 0x001F};  // 16-bit without masks: 5-5-5
    }
    // Masks left at zero mean the usual layout for the depth: 5-6-5 for 16 bits, 8-8-8 for 32.
    if (picture.masks != std::array<std::uint32_t, 3>{}) {
        return picture.masks;
    }
    return picture.bitsPerPixel == 16 ? std::array<std::uint32_t, 3>{0xF800, 0x07E0, 0x001F}
                                      : std::array<std::uint32_t, 3>{0xFF0000, 0xFF00, 0xFF};
}

// One mask's channel scaled to 8 bits.
struct Channel {
    // For the green mask 0x07E0 the shift is 5, the width 6 and the top value 63. A zero mask gets
    // shift 0, since countr_zero would give 32 and shifting by that is undefined.
    explicit Channel(std::uint32_t mask)
        : mask_(mask),
          shift_(mask == 0 ? 0 : std::countr_zero(mask)),
          width_(std::popcount(mask)),
          top_(width_ == 0 ? 0 : (mask >> shift_)) {}
    std::uint8_t operator()(std::uint32_t pixel) const {
        if (width_ == 0) {
            return 0;
        }
        const std::uint32_t v = (pixel & mask_) >> shift_;
        // Wide channels keep their upper 8 bits: a 10-bit 1023 gives 1023 >> 2 = 255.
        if (width_ >= 8) {
            return static_cast<std::uint8_t>(v >> (width_ - 8));
        }
        // Narrow channels stretch so that the top value becomes 255: a 5-bit 16 gives 16 * 255 /
        // 31 = 131.
        return static_cast<std::uint8_t>(v * 255 / top_);  // as common bitmap readers scale
    }

private:
    // The order of these fields matters: top_ is computed from shift_ and width_, so it must be
    // initialised after them.
    std::uint32_t mask_;
    int shift_;
    int width_;
    std::uint32_t top_;
};

void ReadMaskedRgbRow(const PreviewBitmap& picture, std::int32_t y, std::uint8_t* out) {
    const std::array<std::uint32_t, 3> masks = MasksOf(picture);
    const Channel red(masks[0]), green(masks[1]), blue(masks[2]);
    const std::uint8_t* in = picture.Row(y);
    const std::size_t bytes = picture.bitsPerPixel / 8;
    for (std::int32_t x = 0; x < picture.width; ++x, in += bytes, out += 3) {
        std::uint32_t pixel = 0;
        for (std::size_t i = 0; i < bytes; ++i) {
            // Pixels are stored low byte first: 00 F8 becomes 0xF800, full red in 5-6-5.
            pixel |= std::uint32_t{in[i]} << (8 * i);
        }
        out[0] = red(pixel);
        out[1] = green(pixel);
        out[2] = blue(pixel);
    }
}

void ReadPaletteRgbRow(const PreviewBitmap& picture, const PictureColours& colours, std::int32_t y,
                       std::uint8_t* out) {
    const std::uint8_t* in = picture.Row(y);
    const int bits = picture.bitsPerPixel;
    const unsigned perByte = 8 / bits;
    const unsigned mask = (1u << bits) - 1;
    for (std::int32_t x = 0; x < picture.width; ++x, out += 3) {
        // The leftmost pixel sits in the highest bits. At 1 bit, pixel 10 is in byte 10 / 8 = 1 at
        // shift 8 - (1 + 2) = 5.
        const unsigned shift = 8 - bits * (1 + static_cast<unsigned>(x) % perByte);
        const unsigned index = (in[static_cast<unsigned>(x) / perByte] >> shift) & mask;
        // ColoursOf sized the palette to 1 << bits entries, so a masked index stays inside it.
        const RgbQuad& quad = colours.palette[index];
        out[0] = quad.red;
        out[1] = quad.green;
        out[2] = quad.blue;
    }
}

// Straight B,G,R,A of row y of a 32-bit picture.
const std::uint8_t* StraightBgraRow(const PreviewBitmap& picture, std::int32_t y,
                                    std::vector<std::uint8_t>& buffer) {
    // The result points into the picture itself or into buffer, so it is good until either
    // changes.
    const std::uint8_t* in = picture.Row(y);
    if (!picture.premultipliedAlpha) {
        return in;
    }
    const auto& table = UnpremultiplyTable();
    buffer.resize(static_cast<std::size_t>(picture.width) * 4);
    std::uint8_t* out = buffer.data();
    for (std::int32_t x = 0; x < picture.width; ++x, in += 4, out += 4) {
        const auto& scale = table[in[3]];
        out[0] = scale[in[0]];
        out[1] = scale[in[1]];
        out[2] = scale[in[2]];
        out[3] = in[3];
    }
    return buffer.data();
}

void BgraToRgb(const std::uint8_t* in, std::int32_t width, std::uint8_t* out) {
    for (std::int32_t x = 0; x < width; ++x, in += 4, out += 3) {
        out[0] = in[2];
        out[1] = in[1];
        out[2] = in[0];
    }
}

}  // namespace

PictureColours ColoursOf(const PreviewBitmap& picture) {
    if (!IsSupportedDepth(picture.bitsPerPixel)) {
        throw std::invalid_argument("bitmap depth must be 1, 4, 8, 16, 24 or 32 bits per pixel");
    }
    // The row readers index by width and height alone, so short pixel data has to be refused here.
    if (picture.pixels.size() < picture.Stride() * static_cast<std::size_t>(picture.height)) {
        throw std::invalid_argument("bitmap holds fewer pixel bytes than its size needs");
    }
    PictureColours colours;
    const int bits = picture.bitsPerPixel;
    if (bits <= 8) {
        colours.kind = RowColours::Palette;
        colours.bitDepth = bits;
        colours.palette = picture.colorTable;
        const std::size_t entries = std::size_t{1} << bits;
        if (bits == 1 && colours.palette.empty()) {
            colours.palette = {RgbQuad{0, 0, 0, 0}, RgbQuad{255, 255, 255, 0}};
        }
        colours.palette.resize(entries);  // cut as the bitmap writer does, or padded black
        return colours;
    }
    if (bits == 32 && !UsesMasks(picture)) {
        // Every alpha byte ANDed and ORed: all 255 or all 0 means no alpha to carry.
        std::uint8_t all = 0xFF;
        std::uint8_t any = 0;
        for (std::int32_t y = 0; y < picture.height; ++y) {
            const std::uint8_t* row = picture.Row(y);
            for (std::int32_t x = 0; x < picture.width; ++x) {
                all &= row[4 * x + 3];
                any |= row[4 * x + 3];
            }
            // Alpha counts once some byte is below 255 and some byte is above 0. A lone 128
            // satisfies both, and so does a mix of 255 and 0; the scan can then stop.
            if (all != 0xFF && any != 0) {
                colours.kind = RowColours::Rgba;
                break;
            }
        }
    }
    return colours;
}

void ReadRow(const PreviewBitmap& picture, const PictureColours& colours, std::int32_t y,
             std::uint8_t* out) {
    switch (colours.kind) {
        case RowColours::Palette:
            // RowBytes leaves the stride padding behind: 10 one-bit pixels copy (10 + 7) / 8 = 2
            // bytes.
            std::memcpy(out, picture.Row(y), colours.RowBytes(picture.width));
            return;
        case RowColours::Rgba: {
            // Kept from row to row to save allocations, and one per thread so that threads do not
            // share it.
            thread_local std::vector<std::uint8_t> buffer;
            const std::uint8_t* in = StraightBgraRow(picture, y, buffer);
            for (std::int32_t x = 0; x < picture.width; ++x, in += 4, out += 4) {
                out[0] = in[2];
                out[1] = in[1];
                out[2] = in[0];
                out[3] = in[3];
            }
            return;
        }
        case RowColours::Rgb:
            ReadRgbRow(picture, colours, y, out);
            return;
    }
}

void ReadRgbRow(const PreviewBitmap& picture, const PictureColours& colours, std::int32_t y,
                std::uint8_t* out) {
    if (picture.bitsPerPixel <= 8) {
        ReadPaletteRgbRow(picture, colours, y, out);
    } else if (UsesMasks(picture)) {
        ReadMaskedRgbRow(picture, y, out);
    } else if (picture.bitsPerPixel == 24) {
        const std::uint8_t* in = picture.Row(y);
        for (std::int32_t x = 0; x < picture.width; ++x, in += 3, out += 3) {
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
        }
    } else {
        thread_local std::vector<std::uint8_t> buffer;
        BgraToRgb(StraightBgraRow(picture, y, buffer), picture.width, out);
    }
}

}  // namespace glyphwell
