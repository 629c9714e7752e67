#include "imaging/BmpDecoder.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "common/Errors.h"

namespace glyphwell {
namespace {

constexpr std::size_t FileHeaderSize = 14;
constexpr std::uint32_t CompressionAlphaBitfields = 6;

std::uint32_t U32(std::span<const std::uint8_t> bytes, std::size_t at) {
    return std::uint32_t{bytes[at]} | std::uint32_t{bytes[at + 1]} << 8 |
           std::uint32_t{bytes[at + 2]} << 16 | std::uint32_t{bytes[at + 3]} << 24;
}

std::uint16_t U16(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

[[noreturn]] void Truncated() {
    throw Error("BMP file is truncated");
}

void Require(std::span<const std::uint8_t> bytes, std::uint64_t end) {
    if (end > bytes.size()) {
        Truncated();
    }
}

}  // namespace

PreviewBitmap DecodeBmp(std::span<const std::uint8_t> bytes, std::uint64_t maxPixels) {
    if (bytes.size() < 2 || bytes[0] != 'B' || bytes[1] != 'M') {
        throw Error(NotThisFormatMessage("BMP", bytes));
    }
    Require(bytes, FileHeaderSize + 4);
    const std::uint32_t pixelOffset = U32(bytes, 10);
    const std::uint32_t headerSize = U32(bytes, FileHeaderSize);
    const bool core = headerSize == 12;
    if (!core && headerSize < 40) {
        throw Error("BMP file has an unknown header (" + std::to_string(headerSize) + " bytes)");
    }
    Require(bytes, std::uint64_t{FileHeaderSize} + headerSize);
    const std::size_t h = FileHeaderSize;
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::uint16_t bits = 0;
    std::uint32_t compression = CompressionRgb;
    std::uint32_t coloursUsed = 0;
    PreviewBitmap bitmap;
    if (core) {
        width = U16(bytes, h + 4);
        height = U16(bytes, h + 6);
        bits = U16(bytes, h + 10);
    } else {
        width = static_cast<std::int32_t>(U32(bytes, h + 4));
        height = static_cast<std::int32_t>(U32(bytes, h + 8));
        bits = U16(bytes, h + 14);
        compression = U32(bytes, h + 16);
        bitmap.xPelsPerMeter = static_cast<std::int32_t>(U32(bytes, h + 24));
        bitmap.yPelsPerMeter = static_cast<std::int32_t>(U32(bytes, h + 28));
        coloursUsed = U32(bytes, h + 32);
    }
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) {
        throw Error("BMP file has an unsupported depth (" + std::to_string(bits) + " bits)");
    }
    const bool bitfields =
        compression == CompressionBitfields || compression == CompressionAlphaBitfields;
    if (compression != CompressionRgb && !(bitfields && (bits == 16 || bits == 32))) {
        throw Error("BMP compression " + std::to_string(compression) + " is not supported");
    }
    const bool topDown = height < 0;
    height = topDown ? -height : height;
    if (width < 0) {
        throw Error("BMP file has a negative width");
    }
    CheckPictureSize("BMP", static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height),
                     maxPixels);

    bitmap.width = static_cast<std::int32_t>(width);
    bitmap.height = static_cast<std::int32_t>(height);
    bitmap.bitsPerPixel = bits;
    std::size_t tableAt = FileHeaderSize + headerSize;
    if (bitfields) {
        // Masks inside a V2 or later header, or just after an info header.
        const std::size_t masksAt = headerSize >= 52 ? h + 40 : tableAt;
        Require(bytes, masksAt + 12);
        bitmap.compression = CompressionBitfields;
        bitmap.masks = {U32(bytes, masksAt), U32(bytes, masksAt + 4), U32(bytes, masksAt + 8)};
        if (headerSize < 52) {
            tableAt += compression == CompressionAlphaBitfields ? 16 : 12;
        }
    } else if (bits == 16) {
        // 16-bit BI_RGB is 5-5-5 in a bitmap file: said explicitly, as the preview reads a
        // maskless 16-bit bitmap as 5-6-5.
        bitmap.compression = CompressionBitfields;
        bitmap.masks = {0x7C00, 0x03E0, 0x001F};
    }
    if (bits <= 8) {
        const std::size_t maxEntries = std::size_t{1} << bits;
        const std::size_t entrySize = core ? 3 : 4;
        std::size_t entries =
            coloursUsed == 0 ? maxEntries : std::min<std::size_t>(coloursUsed, maxEntries);
        // Writers that leave the count at 0 often store a shorter table: only the entries
        // before the pixels are read (indices beyond it show black, as in the preview).
        if (pixelOffset > tableAt) {
            entries = std::min(entries, (pixelOffset - tableAt) / entrySize);
        }
        Require(bytes, tableAt + entries * entrySize);
        for (std::size_t i = 0; i < entries; ++i) {
            const std::uint8_t* entry = bytes.data() + tableAt + i * entrySize;
            bitmap.colorTable.push_back(RgbQuad{entry[0], entry[1], entry[2], 0});
        }
    }

    const std::size_t stride = bitmap.Stride();
    Require(bytes, std::uint64_t{pixelOffset} + std::uint64_t{stride} * bitmap.height);
    try {
        bitmap.pixels.resize(stride * static_cast<std::size_t>(bitmap.height));
    } catch (const std::bad_alloc&) {
        throw Error(OutOfMemoryMessage("BMP"));
    }
    for (std::int32_t y = 0; y < bitmap.height; ++y) {
        const std::int32_t fileRow = topDown ? y : bitmap.height - 1 - y;
        std::memcpy(bitmap.Row(y), bytes.data() + pixelOffset + std::size_t(fileRow) * stride,
                    stride);
    }
    return bitmap;
}

}  // namespace glyphwell
