/*
 * Turns a picture into the pieces of a bitmap file without joining them. The constructor checks
 * the picture, fixes the layout and builds all headers in one block; ForEach then hands out that
 * block and the rows, from the picture's own memory or, for premultiplied pixels, from a row
 * buffer converted through a lookup table. Nothing is copied from the picture's pixels beforehand,
 * so they must stay unchanged while the pieces are read.
 */
#include "imaging/BitmapFileWriterPieces.h"

#include <algorithm>
#include <array>
#include <limits>
#include <stdexcept>

#include "imaging/BitmapFileLayout.h"

namespace glyphwell {
namespace {

using bitmap_file::FileHeaderSize;
using bitmap_file::InfoHeaderSize;
using bitmap_file::MasksSize;

bool IsSupportedDepth(std::uint16_t bits) {
    return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// Little-endian field writer over a fixed header buffer.
class HeaderBytes {
public:
    // The buffer's size is not checked: the caller provides room for every field it writes, and
    // the fields must be written in file order, since each call moves the position on.
    explicit HeaderBytes(std::uint8_t* out) : out_(out) {}
    void U16(std::uint16_t v) {
        out_[0] = static_cast<std::uint8_t>(v);
        out_[1] = static_cast<std::uint8_t>(v >> 8);
        out_ += 2;
    }
    void U32(std::uint32_t v) {
        // Lowest byte first by shifting, so the result does not depend on the machine's byte
        // order.
        for (int shift = 0; shift < 32; shift += 8) {
            *out_++ = static_cast<std::uint8_t>(v >> shift);
        }
    }

private:
    std::uint8_t* out_;
};

// What goes between the info header and the pixels, decided once per write.
struct Layout {
    std::uint32_t compression = CompressionRgb;
    // Red, green, blue; written to the file only when compression is CompressionBitfields.
    std::array<std::uint32_t, 3> masks{};
    std::vector<RgbQuad> table;
    std::size_t rowSize = 0;
    std::size_t imageSize = 0;
    std::size_t offBits = 0;
};

// Settles the compression first, then the table, then the sizes, because the pixel offset depends
// on whether masks are written and on how many table entries are left. The depth must already have
// been checked.
Layout LayoutFor(const PreviewBitmap& bitmap) {
    Layout layout;
    const std::uint16_t bits = bitmap.bitsPerPixel;
    // Masks only mean something for 16 and 32 bits; a premultiplied picture is always sent
    // as plain B,G,R,A.
    const bool deep = bits == 16 || bits == 32;
    if (deep && bitmap.compression == CompressionBitfields && !bitmap.premultipliedAlpha) {
        layout.compression = CompressionBitfields;
        layout.masks = bitmap.masks;
        // Bit fields with no masks given fall back to 5-6-5 for 16 bits and to 8 bits a channel
        // for 32.
        if (layout.masks == std::array<std::uint32_t, 3>{}) {
            layout.masks = bits == 16 ? std::array<std::uint32_t, 3>{0xF800, 0x07E0, 0x001F}
                                      : std::array<std::uint32_t, 3>{0xFF0000, 0xFF00, 0xFF};
        }
    }
    layout.table = bitmap.colorTable;
    if (bits <= 8) {
        // A table longer than the depth can index would make the file unreadable.
        const std::size_t limit = std::size_t{1} << bits;
        if (layout.table.size() > limit) {
            layout.table.resize(limit);
        }
        // A monochrome device bitmap has no table of its own: black, then white.
        if (bits == 1 && layout.table.empty()) {
            layout.table = {RgbQuad{0, 0, 0, 0}, RgbQuad{255, 255, 255, 0}};
        }
    }
    layout.rowSize = bitmap.Stride();
    layout.imageSize = layout.rowSize * static_cast<std::size_t>(bitmap.height);
    // With 8 bits and 256 entries the pixels start at 14 + 40 + 1024 = 1078; with masks and no
    // table, at 14 + 40 + 12 = 66.
    layout.offBits = FileHeaderSize + InfoHeaderSize +
                     (layout.compression == CompressionBitfields ? MasksSize : 0) +
                     4 * layout.table.size();
    return layout;
}

std::vector<std::uint8_t> Headers(const PreviewBitmap& bitmap, const Layout& layout) {
    // offBits is exactly the length of everything before the pixels, so the block can be handed
    // out whole and the first row follows it directly.
    std::vector<std::uint8_t> head(layout.offBits);
    HeaderBytes out(head.data());
    out.U16(0x4D42);  // "BM"
    // The cast loses nothing: the constructor has already refused a file whose length does not fit
    // in 32 bits.
    out.U32(static_cast<std::uint32_t>(layout.offBits + layout.imageSize));
    out.U16(0);
    out.U16(0);
    out.U32(static_cast<std::uint32_t>(layout.offBits));
    out.U32(InfoHeaderSize);
    out.U32(static_cast<std::uint32_t>(bitmap.width));
    out.U32(static_cast<std::uint32_t>(bitmap.height));
    out.U16(1);
    out.U16(bitmap.bitsPerPixel);
    out.U32(layout.compression);
    out.U32(static_cast<std::uint32_t>(layout.imageSize));
    out.U32(static_cast<std::uint32_t>(bitmap.xPelsPerMeter));
    out.U32(static_cast<std::uint32_t>(bitmap.yPelsPerMeter));
    out.U32(static_cast<std::uint32_t>(layout.table.size()));
    out.U32(bitmap.importantColors);
    if (layout.compression == CompressionBitfields) {
        for (const std::uint32_t mask : layout.masks) {
            out.U32(mask);
        }
    }
    // The table is the last part of the block, so its start is counted back from the end, which
    // holds with or without masks before it.
    std::uint8_t* entry = head.data() + layout.offBits - 4 * layout.table.size();
    for (const RgbQuad& quad : layout.table) {
        // The fourth byte of an entry is reserved and always written as 0.
        *entry++ = quad.blue;
        *entry++ = quad.green;
        *entry++ = quad.red;
        *entry++ = 0;
    }
    return head;
}

}  // namespace

// unpremultiply[a][c] = c * 255 / a rounded to nearest (capped at 255), 0 for a = 0.
const std::array<std::array<std::uint8_t, 256>, 256>& UnpremultiplyTable() {
    // Built on first use and then shared; the language makes the initialization of a local static
    // happen once even when several threads arrive together.
    static const auto table = [] {
        std::array<std::array<std::uint8_t, 256>, 256> t{};
        // Starting at 1 avoids a division by zero and leaves the row for alpha 0 at zeros.
        for (unsigned a = 1; a < 256; ++a) {
            for (unsigned c = 0; c < 256; ++c) {
                // Adding a / 2 rounds to nearest: c = 64 at a = 128 gives (16320 + 64) / 128 =
                // 128. A colour above its alpha, such as 200 at 100, would give 510 and is capped
                // at 255.
                t[a][c] = static_cast<std::uint8_t>(std::min(255u, (c * 255 + a / 2) / a));
            }
        }
        return t;
    }();
    return table;
}

BitmapFilePieces::BitmapFilePieces(const PreviewBitmap& bitmap) : bitmap_(&bitmap) {
    // size_ stays 0, which is what makes ForEach hand out nothing.
    if (bitmap.IsEmpty() || bitmap.pixels.empty()) {
        return;
    }
    // Checked before LayoutFor, which takes any depth up to 8 as a shift count and relies on the
    // depth for the row size.
    if (!IsSupportedDepth(bitmap.bitsPerPixel)) {
        throw std::invalid_argument("bitmap depth must be 1, 4, 8, 16, 24 or 32 bits per pixel");
    }
    const Layout layout = LayoutFor(bitmap);
    // ForEach reads the rows without checking bounds, so a picture with too few bytes has to be
    // refused here.
    if (bitmap.pixels.size() < layout.imageSize) {
        throw std::invalid_argument("bitmap holds fewer pixel bytes than its size needs");
    }
    // bfSize and biSizeImage are 32-bit fields.
    if (layout.offBits + layout.imageSize > std::numeric_limits<std::uint32_t>::max()) {
        throw std::invalid_argument("bitmap too large for a bitmap file");
    }
    head_ = Headers(bitmap, layout);
    size_ = layout.offBits + layout.imageSize;
    // Bits are rounded up to whole bytes: 10 pixels of 1 bit use 2 bytes, and 5 pixels of 24 bits
    // use 15, leaving 1 byte of padding in a row of 16.
    usedRowBytes_ = (static_cast<std::size_t>(bitmap.width) * bitmap.bitsPerPixel + 7) / 8;
    padding_ = layout.rowSize - usedRowBytes_;
    unpremultiply_ = bitmap.bitsPerPixel == 32 && bitmap.premultipliedAlpha;
    if (unpremultiply_) {
        // Sized once for a row and reused for each, so converting rows allocates nothing more.
        rowBuffer_.resize(usedRowBytes_);
    }
}

// The result points into rowBuffer_ and holds only until the next row is converted, so a piece
// must be used or copied before its callback returns. As the buffer is changed from a const
// method, two threads must not run ForEach on the same object when it unpremultiplies.
const std::uint8_t* BitmapFilePieces::Unpremultiplied(const std::uint8_t* in) const {
    const auto& table = UnpremultiplyTable();
    std::uint8_t* out = rowBuffer_.data();
    for (std::int32_t x = 0; x < bitmap_->width; ++x, in += 4, out += 4) {
        const std::uint8_t a = in[3];
        // Alpha picks one row of the table for the whole pixel, which leaves a single lookup for
        // each colour in place of a division.
        const auto& scale = table[a];
        out[0] = scale[in[0]];
        out[1] = scale[in[1]];
        out[2] = scale[in[2]];
        out[3] = a;
    }
    return rowBuffer_.data();
}

}  // namespace glyphwell
