/*
 * Decodes the first image of a GIF held in memory, using giflib. The library pulls its input
 * through ReadBytes from a ByteSource, which also records whether the data ran out, so that
 * ThrowGifError can tell a truncated file from a damaged one. SeekFirstFrame must run before any
 * line is read, as it leaves the library at the start of the image data. An opaque frame that
 * fills the screen stays an 8-bit palette picture; any other is drawn onto a 32-bit one. Memory
 * failures travel as std::bad_alloc up to DecodeGif, which turns them into an Error.
 */
#include "imaging/GifDecoder.h"

#include <gif_lib.h>

#include <cstring>
#include <memory>
#include <new>
#include <span>
#include <vector>

#include "common/Errors.h"

namespace glyphwell {
namespace {

// The library's view of the input; it must outlive the GIF handle, which keeps a pointer to it.
// position never passes the end of bytes, and ranOut stays set once a read has come up short.
struct ByteSource {
    std::span<const std::uint8_t> bytes;
    std::size_t position = 0;
    bool ranOut = false;
};

// Input callback for DGifOpen, which stores the ByteSource pointer in UserData. With 10 bytes left
// and 16 wanted it copies 10, sets ranOut and returns 10; the library treats the short count as a
// read error.
int ReadBytes(GifFileType* gif, GifByteType* out, int length) {
    auto& source = *static_cast<ByteSource*>(gif->UserData);
    const std::size_t wanted = length > 0 ? static_cast<std::size_t>(length) : 0;
    std::size_t count = source.bytes.size() - source.position;
    if (count < wanted) {
        source.ranOut = true;
    } else {
        count = wanted;
    }
    std::memcpy(out, source.bytes.data() + source.position, count);
    source.position += count;
    return static_cast<int>(count);
}

// Closes the library's handle on every way out, exceptions included. The close result is dropped,
// as the picture has been decoded or an error is already on its way.
struct GifCloser {
    void operator()(GifFileType* gif) const {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};
using GifHandle = std::unique_ptr<GifFileType, GifCloser>;

// ranOut is tested first because the library's code for a short read depends on where it happened,
// while the cause is the same.
[[noreturn]] void ThrowGifError(const ByteSource& source, int code) {
    if (source.ranOut) {
        throw Error(TruncatedMessage("GIF"));
    }
    if (code == D_GIF_ERR_NOT_ENOUGH_MEM) {
        throw std::bad_alloc();
    }
    // The library's own reasons are English developer text; the user learns no more from
    // them than that the file does not decode.
    throw Error(DamagedMessage("GIF"));
}

struct FirstFrame {
    int transparentIndex = NO_TRANSPARENT_COLOR;  // from the graphic control before it
};

// Reads records up to the first image's descriptor (left in gif->Image).
FirstFrame SeekFirstFrame(GifFileType* gif, const ByteSource& source) {
    FirstFrame frame;
    for (;;) {
        GifRecordType record = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &record) == GIF_ERROR) {
            ThrowGifError(source, gif->Error);
        }
        if (record == IMAGE_DESC_RECORD_TYPE) {
            // Reads the descriptor, with its local colour table if there is one, and stops before
            // the pixel data, so the next DGifGetLine call returns the first stored line.
            if (DGifGetImageHeader(gif) == GIF_ERROR) {
                ThrowGifError(source, gif->Error);
            }
            return frame;
        }
        if (record == TERMINATE_RECORD_TYPE) {
            throw Error(DamagedMessage("GIF", "文件中没有图像"));
        }
        if (record != EXTENSION_RECORD_TYPE) {
            ThrowGifError(source, D_GIF_ERR_WRONG_RECORD);
        }
        int code = 0;
        GifByteType* block = nullptr;
        if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) {
            ThrowGifError(source, gif->Error);
        }
        // The block is a length byte followed by its data, hence block[0] and block + 1. If
        // several control blocks precede the image, the last one decides.
        if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr) {
            GraphicsControlBlock control{};
            // A malformed control block is passed over, as if it were absent.
            if (DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK) {
                frame.transparentIndex = control.TransparentColor;
            } else {
                frame.transparentIndex = NO_TRANSPARENT_COLOR;
            }
        }
        // An extension is a chain of sub-blocks that ends when block becomes null. It has to be
        // read to the end, even when its content is not used, or the next record type would be
        // taken from the middle of it.
        while (block != nullptr) {
            if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) {
                ThrowGifError(source, gif->Error);
            }
        }
    }
}

// The frame's rows in the order the file stores them: top to bottom, or the four
// interlace passes.
std::vector<int> StoredRowOrder(int height, bool interlaced) {
    std::vector<int> order;
    order.reserve(static_cast<std::size_t>(height));
    if (!interlaced) {
        for (int y = 0; y < height; ++y) {
            order.push_back(y);
        }
        return order;
    }
    // For a height of 10 the passes give rows 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9: each
    // row once. A pass whose start lies beyond a small height adds nothing.
    constexpr int start[] = {0, 4, 2, 1};
    constexpr int step[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass) {
        for (int y = start[pass]; y < height; y += step[pass]) {
            order.push_back(y);
        }
    }
    return order;
}

// Turns the library's red, green, blue entries into the blue, green, red order of RgbQuad, keeping
// their indices.
std::vector<RgbQuad> TableOf(const ColorMapObject& map) {
    std::vector<RgbQuad> table;
    for (int i = 0; i < map.ColorCount; ++i) {
        const GifColorType& color = map.Colors[i];
        table.push_back({color.Blue, color.Green, color.Red, 0});
    }
    return table;
}

// For 32-bit bitmaps only, and without a bounds check: callers keep x and y inside the bitmap.
// Each pixel written is fully opaque.
void PutPixel(PreviewBitmap& bitmap, int x, int y, const RgbQuad& color) {
    std::uint8_t* pixel = bitmap.Row(y) + 4 * static_cast<std::size_t>(x);
    pixel[0] = color.blue;
    pixel[1] = color.green;
    pixel[2] = color.red;
    pixel[3] = 255;
}

// The background index refers to the global table, even when the frame has a table of its own.
// Without that table, or with an index outside it, white is used.
RgbQuad BackgroundColor(const GifFileType& gif) {
    constexpr RgbQuad windowColor{255, 255, 255, 0};
    const ColorMapObject* global = gif.SColorMap;
    if (global == nullptr || gif.SBackGroundColor < 0 ||
        gif.SBackGroundColor >= global->ColorCount) {
        return windowColor;
    }
    return TableOf(*global)[static_cast<std::size_t>(gif.SBackGroundColor)];
}

PreviewBitmap DecodeGifBytes(std::span<const std::uint8_t> bytes, std::uint64_t maxPixels) {
    if (bytes.size() < 3 || std::memcmp(bytes.data(), "GIF", 3) != 0) {
        throw Error(NotThisFormatMessage("GIF", bytes));
    }
    // Declared before the handle so that it is destroyed after it.
    ByteSource source{bytes};
    int openError = 0;
    GifHandle gif(DGifOpen(&source, ReadBytes, &openError));
    if (!gif) {
        ThrowGifError(source, openError);
    }
    // The screen size comes from the file's header, so it is checked before any pixel memory is
    // taken.
    CheckPictureSize("GIF", static_cast<std::uint64_t>(gif->SWidth),
                     static_cast<std::uint64_t>(gif->SHeight), maxPixels);

    const FirstFrame frame = SeekFirstFrame(gif.get(), source);
    const GifImageDesc& image = gif->Image;
    // The frame's own table takes precedence over the global one. Either belongs to the handle, so
    // map is valid only while gif is open.
    const ColorMapObject* map = image.ColorMap != nullptr ? image.ColorMap : gif->SColorMap;
    if (map == nullptr) {
        throw Error(DamagedMessage("GIF", "没有颜色表"));
    }
    // A frame may be larger than the screen, so it gets its own size check. An empty frame skips
    // the check, which would throw for a zero side, and simply draws nothing.
    if (image.Width > 0 && image.Height > 0) {
        CheckPictureSize("GIF", static_cast<std::uint64_t>(image.Width),
                         static_cast<std::uint64_t>(image.Height), maxPixels);
    }
    const std::vector<RgbQuad> table = TableOf(*map);
    const bool transparent = frame.transparentIndex != NO_TRANSPARENT_COLOR;
    const std::vector<int> rowOrder = StoredRowOrder(image.Height, image.Interlace);

    PreviewBitmap bitmap;
    // Only an opaque frame that covers the screen exactly can stay as palette indices: uncovered
    // or transparent areas need a colour that the frame's table may not contain.
    if (!transparent && image.Left == 0 && image.Top == 0 && image.Width == gif->SWidth &&
        image.Height == gif->SHeight) {
        bitmap.width = image.Width;
        bitmap.height = image.Height;
        bitmap.bitsPerPixel = 8;
        bitmap.colorTable = table;
        bitmap.pixels.resize(bitmap.Stride() * static_cast<std::size_t>(bitmap.height));
        // Lines arrive in stored order, so each goes straight to its final row: in an interlaced
        // frame the second line read is row 8 if the height exceeds 8.
        for (const int y : rowOrder) {
            if (DGifGetLine(gif.get(), bitmap.Row(y), image.Width) == GIF_ERROR) {
                ThrowGifError(source, gif->Error);
            }
        }
        return bitmap;
    }

    // The frame drawn onto a screen-depth bitmap, which keeps the frame's palette.
    bitmap = PreviewBitmap::White32(gif->SWidth, gif->SHeight);
    bitmap.colorTable = table;
    // Transparent pixels are flattened onto the background colour: the whole screen is filled
    // first and the drawing loop then skips them. An opaque frame leaves the area around it as
    // White32 made it.
    if (transparent) {
        const RgbQuad background = BackgroundColor(*gif);
        for (int y = 0; y < bitmap.height; ++y) {
            for (int x = 0; x < bitmap.width; ++x) {
                PutPixel(bitmap, x, y, background);
            }
        }
    }
    std::vector<GifPixelType> line(static_cast<std::size_t>(image.Width));
    // A frame without columns has no lines to read.
    const std::span<const int> rows =
        image.Width > 0 ? std::span<const int>(rowOrder) : std::span<const int>();
    for (const int row : rows) {
        // Every line is read, even one that falls below the screen, because the pixels form one
        // compressed stream and a skipped line would shift all later ones.
        if (DGifGetLine(gif.get(), line.data(), image.Width) == GIF_ERROR) {
            ThrowGifError(source, gif->Error);
        }
        const int y = image.Top + row;
        if (y >= bitmap.height) {
            continue;
        }
        for (int column = 0; column < image.Width; ++column) {
            const int x = image.Left + column;
            // Left and Top are unsigned in the file, so a frame can stick out only on the right
            // and at the bottom. With Left 90 on a screen 100 wide, columns 0 to 9 are drawn.
            if (x >= bitmap.width) {
                break;
            }
            const int index = line[static_cast<std::size_t>(column)];
            if (transparent && index == frame.transparentIndex) {
                continue;
            }
            // An index past the table's end is drawn black.
            PutPixel(bitmap, x, y,
                     index < map->ColorCount ? table[static_cast<std::size_t>(index)] : RgbQuad{});
        }
    }
    return bitmap;
}

}  // namespace

PreviewBitmap DecodeGif(std::span<const std::uint8_t> bytes, std::uint64_t maxPixels) {
    // Catches memory failures from the vectors here as well as those ThrowGifError passes on from
    // the library; an Error goes through unchanged.
    try {
        return DecodeGifBytes(bytes, maxPixels);
    } catch (const std::bad_alloc&) {
        throw Error(OutOfMemoryMessage("GIF"));
    }
}

}  // namespace glyphwell
