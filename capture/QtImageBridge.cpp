/*
 * Converts pictures between PreviewBitmap and QImage in both directions. ToDisplayImage picks one
 * of three decoders by bit depth and compression: palette indexes stay indexes, pixels described
 * by channel masks are rebuilt one by one, and the remaining layouts are read by Qt as they lie in
 * memory. The transparent colour is applied last, on the finished QImage. FromQImage brings its
 * input to a single 32-bit format first, so it needs only one way of copying.
 */
#include "capture/QtImageBridge.h"

#include <cstring>

#include "imaging/BitfieldChannel.h"

namespace glyphwell {
namespace {

QRgb ToQRgb(const RgbQuad& entry) {
    return qRgb(entry.red, entry.green, entry.blue);
}

QImage IndexedImage(const PreviewBitmap& bitmap) {
    QImage image(bitmap.width, bitmap.height, QImage::Format_Indexed8);
    QList<QRgb> table;
    for (const RgbQuad& entry : bitmap.colorTable) {
        table.push_back(ToQRgb(entry));
    }
    // A pixel can hold any index up to 2^bits - 1, so a short colour table is filled up with
    // black: at 4 bits, 10 entries grow to 16. Otherwise an index could point past the table.
    while (table.size() < (1 << bitmap.bitsPerPixel)) {
        table.push_back(qRgb(0, 0, 0));
    }
    image.setColorTable(table);
    const int bits = bitmap.bitsPerPixel;
    const int perByte = 8 / bits;
    const int mask = (1 << bits) - 1;
    for (int y = 0; y < bitmap.height; ++y) {
        const std::uint8_t* source = bitmap.Row(y);
        uchar* target = image.scanLine(y);
        // Rows of 8-bit pixels already have one index per byte; copying just the width leaves row
        // padding behind.
        if (bits == 8) {
            std::memcpy(target, source, static_cast<std::size_t>(bitmap.width));
            continue;
        }
        for (int x = 0; x < bitmap.width; ++x) {
            // The leftmost pixel sits in the highest bits of its byte. At 4 bits, x = 2 reads byte
            // 1 with shift 8 - 4 * (0 + 1) = 4, the upper half, and x = 3 reads the same byte with
            // shift 0.
            const int shift = 8 - bits * (x % perByte + 1);
            target[x] = static_cast<uchar>((source[x / perByte] >> shift) & mask);
        }
    }
    return image;
}

QImage BitfieldImage(const PreviewBitmap& bitmap) {
    std::array<std::uint32_t, 3> masks = bitmap.masks;
    if (bitmap.compression != CompressionBitfields) {
        masks = bitmap.bitsPerPixel == 16 ? std::array<std::uint32_t, 3>{0xF800, 0x07E0, 0x001F}
                                          : std::array<std::uint32_t, 3>{0xFF0000, 0xFF00, 0xFF};
    }
    QImage image(bitmap.width, bitmap.height, QImage::Format_RGB32);
    const int bytes = bitmap.bitsPerPixel / 8;
    for (int y = 0; y < bitmap.height; ++y) {
        const std::uint8_t* source = bitmap.Row(y);
        auto* target = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < bitmap.width; ++x) {
            std::uint32_t value = 0;
            // Copying just the pixel's own bytes leaves the upper half of the value 0 at 16 bits,
            // and memcpy puts no alignment demand on the source address.
            std::memcpy(&value, source + x * bytes, static_cast<std::size_t>(bytes));
            target[x] = qRgb(MaskedChannel(value, masks[0]), MaskedChannel(value, masks[1]),
                             MaskedChannel(value, masks[2]));
        }
    }
    return image;
}

QImage DirectImage(const PreviewBitmap& bitmap) {
    // Qt ignores the fourth byte in Format_RGB32, so alpha counts only for bitmaps marked as
    // premultiplied.
    QImage::Format format = QImage::Format_RGB32;
    if (bitmap.bitsPerPixel == 24) {
        format = QImage::Format_BGR888;
    } else if (bitmap.premultipliedAlpha) {
        format = QImage::Format_ARGB32_Premultiplied;
    }
    const QImage view(bitmap.pixels.data(), bitmap.width, bitmap.height,
                      static_cast<qsizetype>(bitmap.Stride()), format);
    return view.copy();  // detach from the bitmap's storage
}

void ApplyTransparentColor(QImage& image, const RgbQuad& color) {
    if (image.format() == QImage::Format_Indexed8) {
        QList<QRgb> table = image.colorTable();
        for (QRgb& entry : table) {
            // Table entries were built opaque, so whole values can be compared. Duplicates of the
            // colour, and black filler entries if it is black, are cleared as well.
            if (entry == ToQRgb(color)) {
                entry = qRgba(0, 0, 0, 0);
            }
        }
        image.setColorTable(table);
        return;
    }
    // Single pixels can be cleared only in a format with alpha. Premultiplied pixels are converted
    // back to plain colours here, before the comparison.
    image = image.convertToFormat(QImage::Format_ARGB32);
    const QRgb key = ToQRgb(color);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // The key is opaque, so forcing the pixel's alpha to 0xFF compares the colour alone.
            if ((line[x] | 0xFF000000u) == key) {
                line[x] = 0;
            }
        }
    }
}

}  // namespace

QImage ToDisplayImage(const PreviewBitmap& bitmap) {
    // The decoders read rows without bounds checks, so a buffer shorter than stride times height
    // ends here as a null image.
    if (bitmap.IsEmpty() || bitmap.pixels.size() < bitmap.Stride() * bitmap.height) {
        return {};
    }
    QImage image;
    if (bitmap.bitsPerPixel <= 8) {
        image = IndexedImage(bitmap);
    } else if (bitmap.bitsPerPixel == 16 ||
               (bitmap.bitsPerPixel == 32 && bitmap.compression == CompressionBitfields)) {
        image = BitfieldImage(bitmap);
    } else {
        image = DirectImage(bitmap);
    }
    if (bitmap.transparentColor) {
        ApplyTransparentColor(image, *bitmap.transparentColor);
    }
    return image;
}

PreviewBitmap FromQImage(const QImage& image) {
    if (image.isNull()) {
        return {};
    }
    const QImage source = image.convertToFormat(QImage::Format_ARGB32);
    PreviewBitmap bitmap;
    bitmap.width = source.width();
    bitmap.height = source.height();
    bitmap.bitsPerPixel = 32;
    // Width and depth are set before the stride is asked for, because it gives both the buffer
    // size and the bytes copied per row.
    const std::size_t stride = bitmap.Stride();
    bitmap.pixels.resize(stride * static_cast<std::size_t>(bitmap.height));
    for (int y = 0; y < bitmap.height; ++y) {
        std::memcpy(bitmap.Row(y), source.constScanLine(y), stride);
    }
    return bitmap;
}

}  // namespace glyphwell
