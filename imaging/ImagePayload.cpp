#include "ImagePayload.h"

#include "Base64.h"
#include "BitmapFileWriter.h"

namespace glyphwell {

std::string ImageToBase64(const PreviewBitmap* picture) {
    if (picture == nullptr) {
        return {};
    }
    // The file image lives only inside this call: it is released when the text is made.
    const std::vector<std::uint8_t> file = WriteBitmapFile(*picture);
    return EncodeBase64Ansi(file.data(), file.size());
}

}  // namespace glyphwell
