/*
 * Turns the first page of a TIFF held in memory into a PreviewBitmap by giving libtiff callbacks
 * that read from the byte span. The entry point checks the signature, opens the handle, gathers
 * the tags into a Layout and checks the picture size before pixel buffers are allocated. Palette
 * and black-and-white pictures stored top row first then have their packed samples copied from
 * strips or tiles, and the rest are converted by libtiff's RGBA reader. The callbacks and the
 * failure paths share one session, whose ranOut flag decides between a "truncated" and a "damaged"
 * error.
 */
#include "imaging/TiffDecoder.h"

#include <tiffio.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "common/Errors.h"
#include "imaging/DecodedRows.h"
#include "imaging/PictureFormat.h"

namespace glyphwell {
namespace {

constexpr std::string_view Format = "TIFF";

// The file's bytes as libtiff reads them, and what went wrong while it did.
struct TiffSession {
    // A view of the caller's buffer, which has to stay alive until the TIFF handle is closed.
    std::span<const std::uint8_t> bytes;
    // May lie past the end after a Seek; ReadBytes then finds nothing left.
    std::uint64_t position = 0;
    // Set by a read that asks for more than is left and never cleared, so a libtiff failure much
    // later still counts as truncation.
    bool ranOut = false;
};

TiffSession& SessionOf(thandle_t handle) {
    return *static_cast<TiffSession*>(handle);
}

tmsize_t ReadBytes(thandle_t handle, void* out, tmsize_t size) {
    TiffSession& session = SessionOf(handle);
    if (size < 0) {
        return -1;
    }
    // The comparison comes before the subtraction because the unsigned difference would wrap to a
    // huge count once position is past the end. With 100 bytes and position 120, left is 0.
    const std::uint64_t left =
        session.position < session.bytes.size() ? session.bytes.size() - session.position : 0;
    const std::uint64_t wanted = static_cast<std::uint64_t>(size);
    // A short read is only noted here, and libtiff decides whether it can go on. With 10 bytes
    // left and 16 wanted, 10 are copied, 10 is returned and ranOut becomes true.
    if (wanted > left) {
        session.ranOut = true;
    }
    const std::uint64_t count = std::min(wanted, left);
    if (count > 0) {
        std::memcpy(out, session.bytes.data() + session.position, count);
    }
    session.position += count;
    return static_cast<tmsize_t>(count);
}

// The handle is opened for reading, so a write is answered with failure.
tmsize_t WriteNothing(thandle_t, void*, tmsize_t) {
    return -1;
}

// SEEK_SET keeps the base at 0. toff_t is unsigned, so a negative offset arrives as a huge value
// and the wrapping sum still moves backwards: position 100 with offset -4 gives 96.
toff_t Seek(thandle_t handle, toff_t offset, int whence) {
    TiffSession& session = SessionOf(handle);
    std::uint64_t base = 0;
    if (whence == SEEK_CUR) {
        base = session.position;
    } else if (whence == SEEK_END) {
        base = session.bytes.size();
    }
    // Offsets past the end are allowed, as on a file: the read there comes up short.
    session.position = base + offset;
    return session.position;
}

// The bytes belong to the caller, so closing the handle has nothing to release.
int CloseNothing(thandle_t) {
    return 0;
}

toff_t Size(thandle_t handle) {
    return SessionOf(handle).bytes.size();
}

// Zero tells libtiff that no mapping is available, which keeps its reads going through ReadBytes,
// where ranOut is recorded.
int MapNothing(thandle_t, void**, toff_t*) {
    return 0;
}
void UnmapNothing(thandle_t, void*, toff_t) {}

// libtiff's messages are English developer text and go nowhere: the calls' results say
// whether the picture was read, and the session whether the file ended too soon.
int Silently(TIFF*, void*, const char*, const char*, va_list) {
    // A non-zero result marks the message as handled, so libtiff does not pass it on to its global
    // handler.
    return 1;
}

struct TiffCloser {
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};
struct OptionsDeleter {
    void operator()(TIFFOpenOptions* options) const { TIFFOpenOptionsFree(options); }
};
using TiffHandle = std::unique_ptr<TIFF, TiffCloser>;

// Meant for use straight after a failed libtiff call. A read past the end takes precedence over
// damage, since missing bytes can make otherwise good data look broken.
[[noreturn]] void ThrowFailure(const TiffSession& session) {
    if (session.ranOut) {
        throw Error(TruncatedMessage(Format));
    }
    throw Error(DamagedMessage(Format));
}

// libtiff writes through an untyped variadic pointer, so T must be exactly the type it stores for
// the tag, such as std::uint16_t for the tags read below. A different width would corrupt or half
// fill the value.
template <typename T>
T Field(TIFF* tiff, ttag_t tag, T fallback) {
    T value = fallback;
    return TIFFGetFieldDefaulted(tiff, tag, &value) == 1 ? value : fallback;
}

struct Layout {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint16_t bits = 0;
    std::uint16_t samples = 0;
    std::uint16_t photometric = 0;
    std::uint16_t orientation = ORIENTATION_TOPLEFT;
    bool tiled = false;
};

// Pictures whose samples are kept as they are: one sample of at most 8 bits that is a
// palette index, or one bit of black or white, stored top row first.
bool KeepsItsSamples(const Layout& layout) {
    // ReadSamples copies rows in the order the file stores them, so a picture with another
    // orientation has to take the RGBA path.
    if (layout.samples != 1 || layout.orientation != ORIENTATION_TOPLEFT) {
        return false;
    }
    if (layout.photometric == PHOTOMETRIC_PALETTE) {
        return layout.bits == 1 || layout.bits == 2 || layout.bits == 4 || layout.bits == 8;
    }
    // Grey of 2, 4 or 8 bits is not kept: it fails this test and comes out of the RGBA path at 24
    // bits per pixel.
    return layout.bits == 1 && (layout.photometric == PHOTOMETRIC_MINISBLACK ||
                                layout.photometric == PHOTOMETRIC_MINISWHITE);
}

// The colour map's 16-bit values cut to 8 bits, or taken as they are when every value is
// below 256 (files that wrote 8-bit values, as libtiff itself guesses).
std::vector<RgbQuad> ColourTable(TIFF* tiff, std::uint16_t bits, const TiffSession& session) {
    // These arrays stay libtiff's property, so they are only read here and their values copied
    // into the table.
    std::uint16_t* red = nullptr;
    std::uint16_t* green = nullptr;
    std::uint16_t* blue = nullptr;
    if (TIFFGetField(tiff, TIFFTAG_COLORMAP, &red, &green, &blue) != 1 || red == nullptr ||
        green == nullptr || blue == nullptr) {
        if (session.ranOut) {
            ThrowFailure(session);
        }
        throw Error(DamagedMessage(Format, "没有颜色表"));
    }
    // Each channel of the map has one value per possible index, so 4 bits give 16. KeepsItsSamples
    // has already limited bits to 8, which caps the table at 256 entries.
    const std::size_t count = std::size_t{1} << bits;
    // The whole map is scanned before a value is converted, because one value above 255 in any
    // channel changes how all are read. A value of 255 stays 255 in an 8-bit map but becomes 0 in
    // a 16-bit one.
    bool sixteenBit = false;
    for (std::size_t i = 0; i < count; ++i) {
        sixteenBit = sixteenBit || red[i] > 255 || green[i] > 255 || blue[i] > 255;
    }
    const auto eight = [sixteenBit](std::uint16_t value) {
        return static_cast<std::uint8_t>(sixteenBit ? value >> 8 : value);
    };
    std::vector<RgbQuad> table(count);
    for (std::size_t i = 0; i < count; ++i) {
        table[i] = {eight(blue[i]), eight(green[i]), eight(red[i]), 0};
    }
    return table;
}

// Copies the packed samples of each row into the bitmap, from strips or from tiles.
void ReadSamples(TIFF* tiff, const Layout& layout, const TiffSession& session,
                 PreviewBitmap& bitmap, std::size_t packedRowBytes) {
    if (!layout.tiled) {
        // The loop copies packedRowBytes out of each scanline, so a shorter scanline would be read
        // past its end and is refused first.
        const tmsize_t scanline = TIFFScanlineSize(tiff);
        if (scanline <= 0 || static_cast<std::size_t>(scanline) < packedRowBytes) {
            ThrowFailure(session);
        }
        // libtiff fills a whole scanline, whose size need not equal the bitmap's padded stride, so
        // each row is decoded here before its packed part is copied.
        std::vector<std::uint8_t> row(static_cast<std::size_t>(scanline));
        for (std::uint32_t y = 0; y < layout.height; ++y) {
            if (TIFFReadScanline(tiff, row.data(), y, 0) != 1) {
                ThrowFailure(session);
            }
            std::memcpy(bitmap.Row(static_cast<std::int32_t>(y)), row.data(), packedRowBytes);
        }
        return;
    }
    // Both stay 0 if the tag is absent, and the check below then rejects the file before the loops
    // could step by 0.
    std::uint32_t tileWidth = 0;
    std::uint32_t tileHeight = 0;
    TIFFGetField(tiff, TIFFTAG_TILEWIDTH, &tileWidth);
    TIFFGetField(tiff, TIFFTAG_TILELENGTH, &tileHeight);
    const tmsize_t tileSize = TIFFTileSize(tiff);
    const tmsize_t tileRowBytes = TIFFTileRowSize(tiff);
    // Tiles are a multiple of 16 pixels wide, so each starts on a whole byte.
    if (tileWidth == 0 || tileHeight == 0 || tileWidth % 16 != 0 || tileSize <= 0 ||
        tileRowBytes <= 0 ||
        static_cast<std::uint64_t>(tileRowBytes) * tileHeight >
            static_cast<std::uint64_t>(tileSize)) {
        ThrowFailure(session);
    }
    // Tiles at the right and bottom edges are also stored at full size, so the buffer holds a
    // whole tile and the copy does the clipping.
    std::vector<std::uint8_t> tile(static_cast<std::size_t>(tileSize));
    for (std::uint32_t top = 0; top < layout.height; top += tileHeight) {
        for (std::uint32_t left = 0; left < layout.width; left += tileWidth) {
            if (TIFFReadTile(tiff, tile.data(), left, top, 0, 0) < 0) {
                ThrowFailure(session);
            }
            const std::size_t startByte = static_cast<std::size_t>(left) * layout.bits / 8;
            // Clips the last column. A 1-bit picture 40 pixels wide has 5 packed bytes; with tiles
            // 32 wide, the second starts at byte 4 and contributes min(4, 1) = 1 byte.
            const std::size_t bytes =
                std::min(static_cast<std::size_t>(tileRowBytes), packedRowBytes - startByte);
            for (std::uint32_t y = top; y < std::min(top + tileHeight, layout.height); ++y) {
                std::memcpy(bitmap.Row(static_cast<std::int32_t>(y)) + startByte,
                            tile.data() + static_cast<std::size_t>(y - top) *
                                              static_cast<std::size_t>(tileRowBytes),
                            bytes);
            }
        }
    }
}

// Requires a layout that KeepsItsSamples accepted, since the depth, the table size and the row
// copies rely on its limits.
PreviewBitmap DecodeIndexed(TIFF* tiff, const Layout& layout, const TiffSession& session) {
    PreviewBitmap bitmap;
    bitmap.width = static_cast<std::int32_t>(layout.width);
    bitmap.height = static_cast<std::int32_t>(layout.height);
    // The bitmap has no 2-bit depth, so such rows get room for 4-bit indices. At width 5 the
    // packed row is 2 bytes and the stride 4.
    bitmap.bitsPerPixel = layout.bits == 2 ? 4 : layout.bits;
    if (layout.photometric == PHOTOMETRIC_PALETTE) {
        bitmap.colorTable = ColourTable(tiff, layout.bits, session);
    } else {
        // The order of the table carries the meaning of the bits, so the samples need no inverting
        // when 0 means white.
        const RgbQuad black{0, 0, 0, 0};
        const RgbQuad white{255, 255, 255, 0};
        bitmap.colorTable = layout.photometric == PHOTOMETRIC_MINISWHITE
                                ? std::vector<RgbQuad>{white, black}
                                : std::vector<RgbQuad>{black, white};
    }
    bitmap.pixels.resize(bitmap.Stride() * layout.height);
    const std::size_t packedRowBytes =
        (static_cast<std::size_t>(layout.width) * layout.bits + 7) / 8;
    ReadSamples(tiff, layout, session, bitmap, packedRowBytes);
    // Runs after every row is in place, because ReadSamples leaves the indices packed at 2 bits at
    // the start of each row.
    if (layout.bits == 2) {
        WidenTwoBitRows(bitmap);
    }
    return bitmap;
}

// Everything else goes through libtiff's RGBA reader, which knows every photometric
// interpretation, depth and orientation it supports, and premultiplies unassociated alpha
// with the same rounding as the PNG decoder (c × a / 255 rounded).
PreviewBitmap DecodeThroughRgba(TIFF* tiff, const Layout& layout, const TiffSession& session) {
    char reason[1024] = {};
    if (TIFFRGBAImageOK(tiff, reason) != 1) {
        // A file cut short can fail this check too, and calling its colour format unsupported
        // would mislead.
        if (session.ranOut) {
            ThrowFailure(session);
        }
        throw Error(UnsupportedMessage(Format, "颜色格式或每个样本的位数无法转换为 RGB"));
    }
    TIFFRGBAImage image;
    // The 1 asks libtiff to stop at the first read error, so a broken strip fails the decode
    // instead of leaving a partly filled picture.
    if (TIFFRGBAImageBegin(&image, tiff, 1, reason) != 1) {
        ThrowFailure(session);
    }
    const bool alpha = image.alpha != 0;
    // Has to be set between Begin and Get. libtiff otherwise puts the bottom row first, and the
    // copy below would turn the picture upside down.
    image.req_orientation = ORIENTATION_TOPLEFT;
    std::vector<std::uint32_t> raster;
    // The image struct has no destructor to release what Begin allocated, so a failed allocation
    // must call End before the exception leaves.
    try {
        raster.resize(static_cast<std::size_t>(layout.width) * layout.height);
    } catch (...) {
        TIFFRGBAImageEnd(&image);
        throw;
    }
    // The result is kept so that End runs on success and failure alike before anything is thrown.
    const int read = TIFFRGBAImageGet(&image, raster.data(), layout.width, layout.height);
    TIFFRGBAImageEnd(&image);
    if (read != 1) {
        ThrowFailure(session);
    }

    PreviewBitmap bitmap;
    bitmap.width = static_cast<std::int32_t>(layout.width);
    bitmap.height = static_cast<std::int32_t>(layout.height);
    bitmap.bitsPerPixel = alpha ? 32 : 24;
    bitmap.premultipliedAlpha = alpha;
    bitmap.pixels.resize(bitmap.Stride() * layout.height);
    const std::uint32_t* from = raster.data();
    // The raster has no row padding, so its pointer runs straight on, while the target pointer
    // restarts at each row to skip the bitmap's padding.
    for (std::int32_t y = 0; y < bitmap.height; ++y) {
        std::uint8_t* to = bitmap.Row(y);
        for (std::int32_t x = 0; x < bitmap.width; ++x, ++from) {
            *to++ = static_cast<std::uint8_t>(TIFFGetB(*from));
            *to++ = static_cast<std::uint8_t>(TIFFGetG(*from));
            *to++ = static_cast<std::uint8_t>(TIFFGetR(*from));
            if (alpha) {
                *to++ = static_cast<std::uint8_t>(TIFFGetA(*from));
            }
        }
    }
    return bitmap;
}

PreviewBitmap DecodeTiffBytes(std::span<const std::uint8_t> bytes, std::uint64_t maxPixels) {
    if (PictureFormatOfContent(bytes) != PictureFormat::Tiff) {
        throw Error(NotThisFormatMessage(Format, bytes));
    }
    // Declared before the handle and so destroyed after it: libtiff holds this address and may use
    // the callbacks until it is closed.
    TiffSession session;
    session.bytes = bytes;
    const std::unique_ptr<TIFFOpenOptions, OptionsDeleter> options(TIFFOpenOptionsAlloc());
    if (!options) {
        throw std::bad_alloc();
    }
    // No single buffer of libtiff's may be larger than the largest picture allowed could
    // need (8 bytes a pixel: four 16-bit samples), whatever a strip's header claims.
    TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(),
                                        static_cast<tmsize_t>(maxPixels * 8 + (1 << 20)));
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), Silently, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), Silently, nullptr);
    // "m": read through our procedures, never a mapping.
    const TiffHandle tiff(TIFFClientOpenExt("picture", "rm", &session, ReadBytes, WriteNothing,
                                            Seek, CloseNothing, Size, MapNothing, UnmapNothing,
                                            options.get()));
    if (!tiff) {
        ThrowFailure(session);
    }
    Layout layout;
    if (TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &layout.width) != 1 ||
        TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &layout.height) != 1) {
        ThrowFailure(session);
    }
    // Comes before both decoding paths because they size their buffers from width and height.
    CheckPictureSize(Format, layout.width, layout.height, maxPixels);
    layout.bits = Field<std::uint16_t>(tiff.get(), TIFFTAG_BITSPERSAMPLE, 1);
    layout.samples = Field<std::uint16_t>(tiff.get(), TIFFTAG_SAMPLESPERPIXEL, 1);
    layout.orientation = Field<std::uint16_t>(tiff.get(), TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    layout.tiled = TIFFIsTiled(tiff.get()) != 0;
    std::uint16_t photometric = 0;
    if (TIFFGetField(tiff.get(), TIFFTAG_PHOTOMETRIC, &photometric) == 1) {
        layout.photometric = photometric;
    } else {
        layout.photometric = PHOTOMETRIC_MINISWHITE;  // the baseline's default
    }
    if (KeepsItsSamples(layout)) {
        return DecodeIndexed(tiff.get(), layout, session);
    }
    return DecodeThroughRgba(tiff.get(), layout, session);
}

}  // namespace

// Turns a failed allocation into an Error with the format's name; an Error thrown further down
// passes through unchanged.
PreviewBitmap DecodeTiff(std::span<const std::uint8_t> bytes, std::uint64_t maxPixels) {
    try {
        return DecodeTiffBytes(bytes, maxPixels);
    } catch (const std::bad_alloc&) {
        throw Error(OutOfMemoryMessage(Format));
    }
}

}  // namespace glyphwell
