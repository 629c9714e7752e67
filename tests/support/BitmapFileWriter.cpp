#include "tests/support/BitmapFileWriter.h"

#include "common/HugePages.h"
#include "imaging/BitmapFileWriterPieces.h"

namespace glyphwell {

std::vector<std::uint8_t> WriteBitmapFile(const PreviewBitmap& bitmap) {
    const BitmapFilePieces pieces(bitmap);
    std::vector<std::uint8_t> file;
    // Reserved once and filled by appends, so the pixels are written once, not zeroed first.
    file.reserve(pieces.Size());
    PreferHugePages(file.data(), file.capacity());
    pieces.ForEach([&file](const std::uint8_t* data, std::size_t length) {
        file.insert(file.end(), data, data + length);
    });
    return file;
}

}  // namespace glyphwell
