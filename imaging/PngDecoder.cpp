#include "imaging/PngDecoder.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <new>
#include <vector>

#include "common/Errors.h"
#include "imaging/DecodedRows.h"
#include "imaging/PngTargetFormat.h"

namespace glyphwell {
namespace {

// What the library's callbacks share with the decoder. Trivially destructible, so that a
// longjmp out of the library may cross the frames that use it.
struct PngSession {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t position;
    bool ranOut;
};

// The library's own wording is English developer text: the user is told the file is damaged.
[[noreturn]] void OnError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}  // warnings are not shown anywhere

void ReadBytes(png_structp png, png_bytep out, std::size_t length) {
    auto& session = *static_cast<PngSession*>(png_get_io_ptr(png));
    if (session.size - session.position < length) {
        session.ranOut = true;
        png_error(png, "unexpected end of file");
    }
    std::memcpy(out, session.data + session.position, length);
    session.position += length;
}

// The calls that may longjmp, each in a frame with trivial locals only.

bool ReadPngInfo(png_structp png, png_infop info) {
    if (setjmp(png_jmpbuf(png)) != 0) {
        return false;
    }
    // Our own size check, with its clearer message, comes right after the header.
    png_set_user_limits(png, 0x7FFFFFFF, 0x7FFFFFFF);
    // Text and other metadata are never used: their chunks are skipped as they stream past
    // instead of being copied (twice) into the library's structures, so that a small
    // picture costs little whatever it carries. What is still kept is bounded: at most 64
    // ancillary chunks, and no chunk but the image data above 8 MB.
    static constexpr png_byte IgnoredChunks[] = "tEXt\0zTXt\0iTXt\0iCCP\0sPLT\0eXIf";
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, IgnoredChunks,
                                static_cast<int>(sizeof IgnoredChunks / 5));
    png_set_chunk_cache_max(png, 64);
    png_set_chunk_malloc_max(png, 8'000'000);
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
    // Mutated files nearly always fail a checksum; skipping the checks lets the fuzzer
    // reach the decoding behind them.
    png_set_crc_action(png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
    png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#endif
    png_read_info(png, info);
    return true;
}

bool ReadPngImage(png_structp png, png_infop info, const PngTarget* target, png_bytepp rows,
                  std::size_t rowCapacity) {
    if (setjmp(png_jmpbuf(png)) != 0) {
        return false;
    }
    if (target->expandToRgba) {
        png_set_expand(png);
    }
    if (target->greyToRgb) {
        png_set_gray_to_rgb(png);
    }
    if (target->strip16) {
        png_set_strip_16(png);
    }
    if (target->bgr) {
        png_set_bgr(png);
    }
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) > rowCapacity) {
        png_error(png, "unexpected row format");
    }
    png_read_image(png, rows);
    return true;
}

// Owns the library's read structures for one decode.
class PngReader {
public:
    explicit PngReader(PngSession& session) {
        png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, &session, OnError, OnWarning);
        if (png_ == nullptr) {
            throw std::bad_alloc();
        }
        info_ = png_create_info_struct(png_);
        if (info_ == nullptr) {
            png_destroy_read_struct(&png_, nullptr, nullptr);
            throw std::bad_alloc();
        }
        png_set_read_fn(png_, &session, ReadBytes);
    }
    PngReader(const PngReader&) = delete;
    PngReader& operator=(const PngReader&) = delete;
    ~PngReader() { png_destroy_read_struct(&png_, &info_, nullptr); }

    png_structp Png() const { return png_; }
    png_infop Info() const { return info_; }

private:
    png_structp png_ = nullptr;
    png_infop info_ = nullptr;
};

[[noreturn]] void ThrowFailure(const PngSession& session) {
    if (session.ranOut) {
        throw Error(TruncatedMessage("PNG"));
    }
    throw Error(DamagedMessage("PNG"));
}

PngHeader ReadHeader(png_structp png, png_infop info) {
    PngHeader header;
    header.colorType = png_get_color_type(png, info);
    header.bitDepth = png_get_bit_depth(png, info);

    png_colorp palette = nullptr;
    int paletteSize = 0;
    if (png_get_PLTE(png, info, &palette, &paletteSize) != 0) {
        for (int i = 0; i < paletteSize; ++i) {
            header.palette.push_back({palette[i].blue, palette[i].green, palette[i].red, 0});
        }
    }
    png_bytep alpha = nullptr;
    int alphaCount = 0;
    png_color_16p sample = nullptr;
    if (png_get_tRNS(png, info, &alpha, &alphaCount, &sample) != 0) {
        if (header.colorType == PNG_COLOR_TYPE_PALETTE && alpha != nullptr) {
            header.paletteAlpha.assign(alpha, alpha + alphaCount);
        } else if (header.colorType == PNG_COLOR_TYPE_GRAY && sample != nullptr) {
            header.transparentRed = sample->gray;
        } else if (header.colorType == PNG_COLOR_TYPE_RGB && sample != nullptr) {
            header.transparentRed = sample->red;
            header.transparentGreen = sample->green;
            header.transparentBlue = sample->blue;
        }
    }
    return header;
}

PreviewBitmap DecodePngBytes(std::span<const std::uint8_t> bytes, std::uint64_t maxPixels) {
    constexpr std::size_t SignatureSize = 8;
    if (bytes.size() < SignatureSize || png_sig_cmp(bytes.data(), 0, SignatureSize) != 0) {
        throw Error(NotThisFormatMessage("PNG", bytes));
    }
    PngSession session{};
    session.data = bytes.data();
    session.size = bytes.size();
    PngReader reader(session);
    if (!ReadPngInfo(reader.Png(), reader.Info())) {
        ThrowFailure(session);
    }
    const png_uint_32 width = png_get_image_width(reader.Png(), reader.Info());
    const png_uint_32 height = png_get_image_height(reader.Png(), reader.Info());
    CheckPictureSize("PNG", width, height, maxPixels);

    const PngTarget target = ChoosePngTarget(ReadHeader(reader.Png(), reader.Info()));
    PreviewBitmap bitmap;
    bitmap.width = static_cast<std::int32_t>(width);
    bitmap.height = static_cast<std::int32_t>(height);
    bitmap.bitsPerPixel = target.bitsPerPixel;
    bitmap.colorTable = target.colorTable;
    bitmap.transparentColor = target.transparentColor;
    bitmap.premultipliedAlpha = target.premultiply;
    bitmap.pixels.resize(bitmap.Stride() * height);
    std::vector<png_bytep> rows(height);
    for (std::int32_t y = 0; y < bitmap.height; ++y) {
        rows[static_cast<std::size_t>(y)] = bitmap.Row(y);
    }
    if (!ReadPngImage(reader.Png(), reader.Info(), &target, rows.data(), bitmap.Stride())) {
        ThrowFailure(session);
    }
    // The chunks after the image data (and their checksums) are not read: the picture is
    // complete without them.

    if (target.widenTwoBit) {
        WidenTwoBitRows(bitmap);
    }
    if (target.premultiply) {
        PremultiplyRows(bitmap);
    }
    return bitmap;
}

}  // namespace

PreviewBitmap DecodePng(std::span<const std::uint8_t> bytes, std::uint64_t maxPixels) {
    try {
        return DecodePngBytes(bytes, maxPixels);
    } catch (const std::bad_alloc&) {
        throw Error(OutOfMemoryMessage("PNG"));
    }
}

}  // namespace glyphwell
