/*
 * Turns the bytes of a bitmap file into a PreviewBitmap in two stages: the headers are read and
 * checked into a BmpHeader, then masks, colour table and rows are copied out as it directs. The
 * order matters: the size check comes before pixel memory is taken, ReadMasks yields the offset
 * ReadPalette starts from, and ReadRows needs the size and depth already set on the bitmap. U16
 * and U32 do not check their range, so Require has to cover it first. Problems found in the data
 * leave as an Error worded for the user.
 */
#include "imaging/BmpDecoder.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "common/Errors.h"
#include "imaging/BitmapFileLayout.h"

namespace glyphwell {
namespace {

using namespace bitmap_file;

// Each byte is widened to 32 unsigned bits before its shift; as a plain int, a top byte of 0x80 or
// more would be shifted into the sign bit. Bytes 36 04 00 00 give 0x436, which is 1078.
std::uint32_t U32(std::span<const std::uint8_t> bytes, std::size_t at) {
    return std::uint32_t{bytes[at]} | std::uint32_t{bytes[at + 1]} << 8 |
           std::uint32_t{bytes[at + 2]} << 16 | std::uint32_t{bytes[at + 3]} << 24;
}

std::uint16_t U16(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

[[noreturn]] void Truncated() {
    throw Error(TruncatedMessage("BMP"));
}

// end is one past the last byte needed, so an end equal to the size passes. It is 64 bits wide so
// that callers can add 32-bit file fields without the sum wrapping.
void Require(std::span<const std::uint8_t> bytes, std::uint64_t end) {
    if (end > bytes.size()) {
        Truncated();
    }
}

// What the two headers say, checked against what this decoder takes.
struct BmpHeader {
    std::uint32_t pixelOffset = 0;
    std::uint32_t headerSize = 0;
    bool core = false;  // a BITMAPCOREHEADER: no compression, masks or resolution
    // Held in 64 bits so that the lowest 32-bit height, -2147483648, can be negated; the size
    // check then refuses it.
    std::int64_t width = 0;
    std::int64_t height = 0;  // made positive; topDown keeps the sign
    bool topDown = false;
    std::uint16_t bits = 0;
    // A core header has no compression field, so this default stands and passes the compression
    // check.
    std::uint32_t compression = CompressionRgb;
    std::uint32_t coloursUsed = 0;
    std::int32_t xPelsPerMeter = 0;
    std::int32_t yPelsPerMeter = 0;

    bool Bitfields() const {
        return compression == CompressionBitfields || compression == CompressionAlphaBitfields;
    }
    // Where the masks (after an info header) or the colour table start.
    std::size_t AfterHeaders() const { return FileHeaderSize + headerSize; }
};

// The caller has already required the whole declared header, at least 40 bytes unless it is a core
// header, which covers the offsets read here.
void ReadHeaderFields(std::span<const std::uint8_t> bytes, BmpHeader& header) {
    const std::size_t h = FileHeaderSize;
    if (header.core) {
        header.width = U16(bytes, h + CoreWidthAt);
        header.height = U16(bytes, h + CoreHeightAt);
        header.bits = U16(bytes, h + CoreBitCountAt);
        return;
    }
    // The casts bring back the sign: a stored height of 0xFFFFFF9C becomes -100, a top-down
    // picture of 100 rows.
    header.width = static_cast<std::int32_t>(U32(bytes, h + InfoWidthAt));
    header.height = static_cast<std::int32_t>(U32(bytes, h + InfoHeightAt));
    header.bits = U16(bytes, h + InfoBitCountAt);
    header.compression = U32(bytes, h + InfoCompressionAt);
    header.xPelsPerMeter = static_cast<std::int32_t>(U32(bytes, h + InfoXPelsPerMeterAt));
    header.yPelsPerMeter = static_cast<std::int32_t>(U32(bytes, h + InfoYPelsPerMeterAt));
    header.coloursUsed = U32(bytes, h + InfoClrUsedAt);
}

BmpHeader ReadHeader(std::span<const std::uint8_t> bytes, std::uint64_t maxPixels) {
    if (bytes.size() < 2 || bytes[0] != 'B' || bytes[1] != 'M') {
        throw Error(NotThisFormatMessage("BMP", bytes));
    }
    Require(bytes, FileHeaderSize + HeaderSizeAt + 4);
    BmpHeader header;
    header.pixelOffset = U32(bytes, OffBitsAt);
    header.headerSize = U32(bytes, FileHeaderSize + HeaderSizeAt);
    header.core = header.headerSize == CoreHeaderSize;
    // Any size from 40 bytes up is accepted, since the longer headers begin with the same fields
    // and only those and the masks are read.
    if (!header.core && header.headerSize < InfoHeaderSize) {
        throw Error(UnsupportedMessage(
            "BMP", "信息头长度为 " + std::to_string(header.headerSize) + " 字节"));
    }
    Require(bytes, std::uint64_t{FileHeaderSize} + header.headerSize);
    ReadHeaderFields(bytes, header);

    const std::uint16_t bits = header.bits;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) {
        throw Error(UnsupportedMessage("BMP", "每像素 " + std::to_string(bits) + " 位"));
    }
    // Masks are taken only at 16 and 32 bits, so a 24-bit file marked as bit-field is refused just
    // like a run-length one.
    if (header.compression != CompressionRgb &&
        !(header.Bitfields() && (bits == 16 || bits == 32))) {
        throw Error(UnsupportedMessage("BMP", "压缩方式 " + std::to_string(header.compression)));
    }
    // The sign is split off before the size check, which takes unsigned values. A negative width
    // has no such meaning and, once cast, would be reported as an enormous picture instead of a
    // damaged file.
    header.topDown = header.height < 0;
    header.height = header.topDown ? -header.height : header.height;
    if (header.width < 0) {
        throw Error(DamagedMessage("BMP", "宽度为负数"));
    }
    CheckPictureSize("BMP", static_cast<std::uint64_t>(header.width),
                     static_cast<std::uint64_t>(header.height), maxPixels);
    return header;
}

// The masks of a bit-field file, or the 5-5-5 masks a 16-bit BI_RGB file means. Returns
// where the colour table starts.
std::size_t ReadMasks(std::span<const std::uint8_t> bytes, const BmpHeader& header,
                      PreviewBitmap& bitmap) {
    std::size_t tableAt = header.AfterHeaders();
    if (header.Bitfields()) {
        // From 52 bytes up the header contains the masks, at file offset 14 + 40 = 54, and the
        // table offset already lies past them. After a 40-byte header they also start at 54 but
        // outside it, so the table offset moves on by 12 bytes, or by 16 with an alpha mask.
        const bool inHeader = header.headerSize >= V2HeaderSize;
        const std::size_t masksAt = inHeader ? FileHeaderSize + MasksAt : tableAt;
        Require(bytes, masksAt + MasksSize);
        bitmap.compression = CompressionBitfields;
        bitmap.masks = {U32(bytes, masksAt), U32(bytes, masksAt + 4), U32(bytes, masksAt + 8)};
        if (!inHeader) {
            tableAt +=
                MasksSize + (header.compression == CompressionAlphaBitfields ? AlphaMaskSize : 0);
        }
    } else if (header.bits == 16) {
        // 16-bit BI_RGB is 5-5-5 in a bitmap file: said explicitly, as the preview reads a
        // maskless 16-bit bitmap as 5-6-5.
        bitmap.compression = CompressionBitfields;
        bitmap.masks = {0x7C00, 0x03E0, 0x001F};
    }
    return tableAt;
}

// Fills the colour table for depths up to 8 bits; deeper pixels carry their own colour. Entries
// are stored blue, green, red, in 3 bytes after a core header and 4 after the others, whose fourth
// byte is not read.
void ReadPalette(std::span<const std::uint8_t> bytes, const BmpHeader& header, std::size_t tableAt,
                 PreviewBitmap& bitmap) {
    if (header.bits > 8) {
        return;
    }
    const std::size_t maxEntries = std::size_t{1} << header.bits;
    const std::size_t entrySize = header.core ? CoreTableEntrySize : InfoTableEntrySize;
    // A count of 0 means a full table, and a larger count is cut to what an index can reach: 256
    // entries at 8 bits, 2 at 1 bit.
    std::size_t entries = header.coloursUsed == 0
                              ? maxEntries
                              : std::min<std::size_t>(header.coloursUsed, maxEntries);
    // Writers that leave the count at 0 often store a shorter table: only the entries
    // before the pixels are read (indices beyond it show black, as in the preview).
    if (header.pixelOffset > tableAt) {
        // With the table at 54 and the pixels at 118, (118 - 54) / 4 leaves 16 entries even at 8
        // bits. Without this limit, pixel bytes would be read as colours.
        entries = std::min(entries, (header.pixelOffset - tableAt) / entrySize);
    }
    Require(bytes, tableAt + entries * entrySize);
    for (std::size_t i = 0; i < entries; ++i) {
        const std::uint8_t* entry = bytes.data() + tableAt + i * entrySize;
        bitmap.colorTable.push_back(RgbQuad{entry[0], entry[1], entry[2], 0});
    }
}

// The rows as they are stored, turned top-down.
void ReadRows(std::span<const std::uint8_t> bytes, const BmpHeader& header, PreviewBitmap& bitmap) {
    // Whole strides are copied, padding included, so the bitmap's stride has to equal the length
    // of a row in the file. The end of the last row is checked before the resize, so a short file
    // that declares a large picture fails without taking pixel memory.
    const std::size_t stride = bitmap.Stride();
    Require(bytes, std::uint64_t{header.pixelOffset} + std::uint64_t{stride} * bitmap.height);
    try {
        bitmap.pixels.resize(stride * static_cast<std::size_t>(bitmap.height));
    } catch (const std::bad_alloc&) {
        throw Error(OutOfMemoryMessage("BMP"));
    }
    for (std::int32_t y = 0; y < bitmap.height; ++y) {
        // In a bottom-up file of 3 rows, y = 0 takes file row 2 and y = 2 takes file row 0.
        const std::int32_t fileRow = header.topDown ? y : bitmap.height - 1 - y;
        std::memcpy(bitmap.Row(y),
                    bytes.data() + header.pixelOffset + std::size_t(fileRow) * stride, stride);
    }
}

}  // namespace

PreviewBitmap DecodeBmp(std::span<const std::uint8_t> bytes, std::uint64_t maxPixels) {
    const BmpHeader header = ReadHeader(bytes, maxPixels);
    PreviewBitmap bitmap;
    // Narrowing loses nothing: ReadHeader has limited both sides to MaxPictureSide.
    bitmap.width = static_cast<std::int32_t>(header.width);
    bitmap.height = static_cast<std::int32_t>(header.height);
    bitmap.bitsPerPixel = header.bits;
    bitmap.xPelsPerMeter = header.xPelsPerMeter;
    bitmap.yPelsPerMeter = header.yPelsPerMeter;
    const std::size_t tableAt = ReadMasks(bytes, header, bitmap);
    ReadPalette(bytes, header, tableAt, bitmap);
    ReadRows(bytes, header, bitmap);
    return bitmap;
}

}  // namespace glyphwell
