/*
 * Compresses a picture held in memory to a JPEG held in memory, one row at a time. The outer
 * function owns what needs freeing: the row, the session and the library's output; the inner one
 * makes the library calls and turns a longjmp into false. The library's error text travels back in
 * the session, and the outer function throws it after destroying the compressor.
 */
#include "imaging/JpegFileWriter.h"

// jpeglib.h needs FILE and size_t declared first.
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

#include <jpeglib.h>

#include "imaging/PictureRows.h"

namespace glyphwell {
namespace {

// What the library and its callbacks share. Trivially destructible, so that a longjmp
// out of the library may cross the frames that use it.
struct JpegSession {
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    std::jmp_buf jump;
    // Null at the start, which makes jpeg_mem_dest allocate the buffer.
    unsigned char* output;
    unsigned long outputSize;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void OnError(j_common_ptr info) {
    auto& session = *static_cast<JpegSession*>(info->client_data);
    (*info->err->format_message)(info, session.message);
    // The library expects error_exit not to return, so control goes back to the setjmp in
    // Compress.
    std::longjmp(session.jump, 1);
}

void OnOutput(j_common_ptr) {}  // warnings are not shown anywhere

// The calls that may longjmp, in a frame with trivial locals only.
bool Compress(JpegSession& session, const PreviewBitmap& picture, const PictureColours& colours,
              int quality, std::uint8_t* row) {
    session.info.err = jpeg_std_error(&session.errors);
    session.errors.error_exit = OnError;
    session.errors.output_message = OnOutput;
    if (setjmp(session.jump) != 0) {
        return false;
    }
    jpeg_create_compress(&session.info);
    session.info.client_data = &session;
    jpeg_mem_dest(&session.info, &session.output, &session.outputSize);
    session.info.image_width = static_cast<JDIMENSION>(picture.width);
    session.info.image_height = static_cast<JDIMENSION>(picture.height);
    session.info.input_components = 3;
    session.info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&session.info);
    // TRUE keeps the quantisation values within 255, as baseline JPEG needs.
    jpeg_set_quality(&session.info, quality, TRUE);
    jpeg_start_compress(&session.info, TRUE);
    JSAMPROW rows[1] = {row};
    // jpeg_write_scanlines advances next_scanline, which ends the loop.
    while (session.info.next_scanline < session.info.image_height) {
        ReadRgbRow(picture, colours, static_cast<std::int32_t>(session.info.next_scanline), row);
        jpeg_write_scanlines(&session.info, rows, 1);
    }
    jpeg_finish_compress(&session.info);
    return true;
}

}  // namespace

std::vector<std::uint8_t> WriteJpegFile(const PreviewBitmap& picture, int quality) {
    if (picture.IsEmpty() || picture.pixels.empty()) {
        return {};
    }
    const PictureColours colours = ColoursOf(picture);
    // Allocated here and not in Compress, because a longjmp would skip the vector's destructor.
    std::vector<std::uint8_t> row(static_cast<std::size_t>(picture.width) * 3);
    JpegSession session{};
    const bool done = Compress(session, picture, colours, quality, row.data());
    jpeg_destroy_compress(&session.info);
    // The library allocates with malloc, hence free; the returned vector copies the bytes before
    // that.
    const std::unique_ptr<unsigned char, decltype(&std::free)> output(session.output, &std::free);
    if (!done) {
        throw std::runtime_error(std::string("JPEG compression failed: ") + session.message);
    }
    return {output.get(), output.get() + session.outputSize};
}

}  // namespace glyphwell
