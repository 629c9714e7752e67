#include "service/RecognitionPayload.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "common/HugePages.h"
#include "imaging/Base64.h"
#include "imaging/Base64Layout.h"
#include "imaging/Base64LineFeeder.h"
#include "imaging/Base64Lines.h"
#include "imaging/BitmapFileWriterPieces.h"
#include "service/FormEncodingTable.h"
#include "service/RecognitionBody.h"
#include "service/RecognitionPayloadLines.h"

namespace glyphwell {
namespace {

using base64::LineBytes;
using base64::LineChars;

// Payload lines are made in a buffer that stays in the first-level cache and appended, so
// the string is written once and never zero-filled first; body lines go straight to their
// place.
constexpr std::size_t ChunkLines = 32;

// Room in imageBase64 for exactly size characters, keeping its storage where it fits and is
// not far too large.
void PrepareText(std::string& text, std::size_t size) {
    text.clear();
    if (text.capacity() < size || text.capacity() / 2 > size) {
        std::string().swap(text);
        text.reserve(size);
        PreferHugePages(text.data(), text.capacity());
    }
}

void Build(const BitmapFilePieces& pieces, std::string& text, PageBuffer& body) {
    const std::size_t textSize = Base64AnsiLength(pieces.Size());
    PrepareText(text, textSize);
    // At most every payload character becomes three; the exact length is known only at the
    // end, and the pages never written cost nothing.
    body = PageBuffer(RecognitionBodyPrefix.size() + 3 * textSize + payload::BodySlack);
    std::memcpy(body.data(), RecognitionBodyPrefix.data(), RecognitionBodyPrefix.size());
    char* bodyEnd = body.data() + RecognitionBodyPrefix.size();

    const payload::LineEncoder encode = payload::ChooseLineEncoder();
    std::array<char, ChunkLines*(LineChars + 2)> chunk;
    auto lines = [&](const std::uint8_t* in, std::size_t count) {
        while (count > 0) {
            const std::size_t now = std::min(count, ChunkLines);
            const payload::LineEnds ends = encode(in, now, chunk.data(), bodyEnd);
            text.append(chunk.data(), static_cast<std::size_t>(ends.text - chunk.data()));
            bodyEnd = ends.body;
            in += now * LineBytes;
            count -= now;
        }
    };
    base64::LineFeeder feeder(lines);
    pieces.ForEach(feeder);

    std::array<char, LineChars> last;
    const char* lastEnd =
        base64::EncodeTail(feeder.Rest().data(), feeder.Rest().size(), last.data());
    const std::string_view lastLine(last.data(), static_cast<std::size_t>(lastEnd - last.data()));
    text.append(lastLine);
    bodyEnd = form::EncodeForm(lastLine, bodyEnd);  // the short last line may hold "="
    body.Finish(static_cast<std::size_t>(bodyEnd - body.data()));
}

}  // namespace

PageBuffer BuildRecognitionRequest(const PreviewBitmap* picture, std::string& imageBase64) {
    PageBuffer body;
    if (picture == nullptr) {
        imageBase64.clear();
        return body;
    }
    try {
        const BitmapFilePieces pieces(*picture);
        if (pieces.Size() == 0) {
            imageBase64.clear();
            return body;
        }
        Build(pieces, imageBase64, body);
    } catch (...) {
        imageBase64.clear();
        throw;
    }
    return body;
}

RecognitionPayload BuildRecognitionPayload(const PreviewBitmap* picture) {
    RecognitionPayload result;
    const PageBuffer body = BuildRecognitionRequest(picture, result.imageBase64);
    result.body = body.View();
    return result;
}

}  // namespace glyphwell
