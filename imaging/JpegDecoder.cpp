#include "imaging/JpegDecoder.h"

// jpeglib.h needs FILE and size_t declared first.
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include <jerror.h>
#include <jpeglib.h>

#include "common/Errors.h"

namespace glyphwell {
namespace {

constexpr int QuantizedGreyLevels = 236;
// Each progressive scan is another pass over the whole picture; a file with thousands of
// tiny scans would keep the window frozen for minutes.
constexpr int MaxScans = 1000;

enum class Failure { None, Damaged, Truncated, TooManyScans };

// What the library and its callbacks share. Trivially destructible, so that a longjmp
// out of the library may cross the frames that use it.
struct JpegSession {
    jpeg_decompress_struct info;
    jpeg_error_mgr errors;
    jpeg_progress_mgr progress;
    std::jmp_buf jump;
    bool created;
    bool endOfDataIsFatal;
    Failure failure;
};

JpegSession& SessionOf(j_common_ptr info) {
    return *static_cast<JpegSession*>(info->client_data);
}

[[noreturn]] void Fail(JpegSession& session, Failure failure) {
    session.failure = failure;
    std::longjmp(session.jump, 1);
}

// The library's own wording is English developer text: the user is told the file is damaged.
[[noreturn]] void OnError(j_common_ptr info) {
    Fail(SessionOf(info), Failure::Damaged);
}

void OnMessage(j_common_ptr info, int level) {
    // The memory source answers running dry with this warning and a made-up end marker,
    // which would leave the rest of the picture grey.
    JpegSession& session = SessionOf(info);
    if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF && session.endOfDataIsFatal) {
        Fail(session, Failure::Truncated);
    }
}

void OnOutput(j_common_ptr) {}  // warnings are not shown anywhere

void OnProgress(j_common_ptr info) {
    const auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
    if (decompress->input_scan_number > MaxScans) {
        Fail(SessionOf(info), Failure::TooManyScans);
    }
}

// The calls that may longjmp, each in a frame with trivial locals only.

bool OpenJpeg(JpegSession& session, const std::uint8_t* data, std::size_t size) {
    session.info.err = jpeg_std_error(&session.errors);
    session.errors.error_exit = OnError;
    session.errors.emit_message = OnMessage;
    session.errors.output_message = OnOutput;
    session.info.client_data = &session;
    if (setjmp(session.jump) != 0) {
        return false;
    }
    jpeg_create_decompress(&session.info);
    session.created = true;
    session.info.client_data = &session;  // jpeg_create_decompress clears the struct
    session.progress.progress_monitor = OnProgress;
    session.info.progress = &session.progress;
    jpeg_mem_src(&session.info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&session.info, TRUE);
    return true;
}

bool StartJpeg(JpegSession& session) {
    if (setjmp(session.jump) != 0) {
        return false;
    }
    jpeg_start_decompress(&session.info);
    return true;
}

bool ReadJpegRows(JpegSession& session, JSAMPROW* rows) {
    if (setjmp(session.jump) != 0) {
        return false;
    }
    while (session.info.output_scanline < session.info.output_height) {
        const JDIMENSION done = session.info.output_scanline;
        if (jpeg_read_scanlines(&session.info, rows + done, session.info.output_height - done) ==
            0) {
            session.failure = Failure::Truncated;
            return false;
        }
    }
    // Every row is in; what follows (normally just the end marker) is not needed, so a
    // file cut off after its last row still counts as whole.
    session.endOfDataIsFatal = false;
    return true;
}

// Owns the library's decompressor for one decode.
class JpegDecompressor {
public:
    JpegDecompressor() {
        std::memset(&session_, 0, sizeof session_);
        session_.endOfDataIsFatal = true;
    }
    JpegDecompressor(const JpegDecompressor&) = delete;
    JpegDecompressor& operator=(const JpegDecompressor&) = delete;
    ~JpegDecompressor() {
        if (session_.created) {
            jpeg_destroy_decompress(&session_.info);
        }
    }
    JpegSession& Session() { return session_; }

private:
    JpegSession session_;
};

[[noreturn]] void ThrowFailure(const JpegSession& session) {
    switch (session.failure) {
        case Failure::Truncated:
            throw Error(TruncatedMessage("JPEG"));
        case Failure::TooManyScans:
            throw Error(DamagedMessage("JPEG", "扫描段超过 " + std::to_string(MaxScans) + " 个"));
        default:
            throw Error(DamagedMessage("JPEG"));
    }
}

std::uint8_t MulDiv255(unsigned a, unsigned b) {
    return static_cast<std::uint8_t>((a * b + 127) / 255);
}

// C, M, Y, K in place to B, G, R, 255. Adobe's files hold 255 - value for each ink.
void CmykRowToBgr(std::uint8_t* row, std::int32_t width, bool inverted) {
    for (std::int32_t x = 0; x < width; ++x) {
        std::uint8_t* pixel = row + 4 * static_cast<std::size_t>(x);
        unsigned c = pixel[0], m = pixel[1], y = pixel[2], k = pixel[3];
        if (!inverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        pixel[0] = MulDiv255(y, k);
        pixel[1] = MulDiv255(m, k);
        pixel[2] = MulDiv255(c, k);
        pixel[3] = 255;
    }
}

PreviewBitmap DecodeJpegBytes(std::span<const std::uint8_t> bytes, std::uint64_t maxPixels) {
    if (bytes.size() < 2 || bytes[0] != 0xFF || bytes[1] != 0xD8) {
        throw Error(NotThisFormatMessage("JPEG", bytes));
    }
    JpegDecompressor decompressor;
    JpegSession& session = decompressor.Session();
    if (!OpenJpeg(session, bytes.data(), bytes.size())) {
        ThrowFailure(session);
    }
    jpeg_decompress_struct& info = session.info;
    CheckPictureSize("JPEG", info.image_width, info.image_height, maxPixels);

    PreviewBitmap bitmap;
    switch (info.jpeg_color_space) {
        case JCS_GRAYSCALE:
            info.out_color_space = JCS_GRAYSCALE;
            info.quantize_colors = TRUE;
            info.desired_number_of_colors = QuantizedGreyLevels;
            bitmap.bitsPerPixel = 8;
            break;
        case JCS_YCbCr:
        case JCS_RGB:
            info.out_color_space = JCS_EXT_BGR;
            bitmap.bitsPerPixel = 24;
            break;
        case JCS_CMYK:
        case JCS_YCCK:
            info.out_color_space = JCS_CMYK;
            bitmap.bitsPerPixel = 32;
            break;
        default:
            throw Error(UnsupportedMessage(
                "JPEG", "颜色分量为 " + std::to_string(info.num_components) + " 个"));
    }
    if (!StartJpeg(session)) {
        ThrowFailure(session);
    }
    const int bytesPerPixel = bitmap.bitsPerPixel / 8;
    if (info.output_components != bytesPerPixel || info.output_width != info.image_width ||
        info.output_height != info.image_height) {
        throw Error(DamagedMessage("JPEG"));
    }

    bitmap.width = static_cast<std::int32_t>(info.output_width);
    bitmap.height = static_cast<std::int32_t>(info.output_height);
    bitmap.pixels.resize(bitmap.Stride() * static_cast<std::size_t>(bitmap.height));
    std::vector<JSAMPROW> rows(static_cast<std::size_t>(bitmap.height));
    for (std::int32_t y = 0; y < bitmap.height; ++y) {
        rows[static_cast<std::size_t>(y)] = bitmap.Row(y);
    }
    if (!ReadJpegRows(session, rows.data())) {
        ThrowFailure(session);
    }

    if (bitmap.bitsPerPixel == 8) {
        for (int i = 0; i < info.actual_number_of_colors; ++i) {
            const std::uint8_t level = info.colormap[0][i];
            bitmap.colorTable.push_back({level, level, level, 0});
        }
    } else if (bitmap.bitsPerPixel == 32) {
        for (std::int32_t y = 0; y < bitmap.height; ++y) {
            CmykRowToBgr(bitmap.Row(y), bitmap.width, info.saw_Adobe_marker != FALSE);
        }
    }
    return bitmap;
}

}  // namespace

PreviewBitmap DecodeJpeg(std::span<const std::uint8_t> bytes, std::uint64_t maxPixels) {
    try {
        return DecodeJpegBytes(bytes, maxPixels);
    } catch (const std::bad_alloc&) {
        throw Error(OutOfMemoryMessage("JPEG"));
    }
}

}  // namespace glyphwell
