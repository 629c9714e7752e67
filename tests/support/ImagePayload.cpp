/*
 * Builds the base64 text in one pass over the picture: the pieces of its bitmap file image go
 * through a line feeder, whose callback appends encoded lines to the result, and what the feeder
 * has left is encoded last.
 */
#include "tests/support/ImagePayload.h"

#include <array>

#include "common/Base64Layout.h"
#include "imaging/Base64LineFeeder.h"
#include "imaging/BitmapFileWriterPieces.h"
#include "common/HugePages.h"
#include "tests/support/Base64Lines.h"

namespace glyphwell {

std::string ImageToBase64(const PreviewBitmap* picture) {
    std::string text;
    if (picture == nullptr) {
        return text;
    }
    // The file image is read piece by piece from the picture and never held whole.
    const BitmapFilePieces pieces(*picture);
    if (pieces.Size() == 0) {
        return text;
    }
    // Reserved before the huge-page call, so that the appends fill the very buffer it was given.
    text.reserve(base64::LinedLength(pieces.Size()));
    PreferHugePages(text.data(), text.capacity());

    const base64::LineEncoder encode = base64::ChooseLineEncoder();
    auto lines = [&](const std::uint8_t* in, std::size_t count) {
        base64::AppendLines(encode, in, count, text);
    };
    base64::LineFeeder feeder(lines);
    pieces.ForEach(feeder);
    // The leftover is complete only after ForEach, and its text must fit in LineChars characters.
    std::array<char, base64::LineChars> tail;
    const char* end = base64::EncodeGroups(feeder.Rest().data(), feeder.Rest().size(), tail.data());
    text.append(tail.data(), static_cast<std::size_t>(end - tail.data()));
    return text;
}

}  // namespace glyphwell
