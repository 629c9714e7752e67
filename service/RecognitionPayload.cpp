#include "service/RecognitionPayload.h"

#include <array>
#include <cstring>

#include "common/Base64Layout.h"
#include "imaging/Base64LineFeeder.h"
#include "imaging/BitmapFileWriterPieces.h"
#include "imaging/JpegFileWriter.h"
#include "imaging/PngFileWriter.h"
#include "service/FormEncodingTable.h"
#include "service/RecognitionPayloadLines.h"

namespace glyphwell {
namespace {

using base64::LineChars;

// The body of a file of size bytes given as runs of bytes by forEachPiece(feeder).
template <class ForEachPiece>
PageBuffer BuildBody(std::size_t size, ForEachPiece&& forEachPiece) {
    const std::size_t textSize = base64::LinedLength(size);
    // At most every payload character becomes three; the exact length is known only at the
    // end, and the pages never written cost nothing.
    PageBuffer body(RecognitionBodyPrefix.size() + 3 * textSize + payload::BodySlack);
    std::memcpy(body.data(), RecognitionBodyPrefix.data(), RecognitionBodyPrefix.size());
    char* bodyEnd = body.data() + RecognitionBodyPrefix.size();

    const payload::LineEncoder encode = payload::ChooseLineEncoder();
    auto lines = [&](const std::uint8_t* in, std::size_t count) {
        bodyEnd = encode(in, count, bodyEnd);
    };
    base64::LineFeeder feeder(lines);
    forEachPiece(feeder);

    std::array<char, LineChars> last;
    const char* lastEnd =
        base64::EncodeGroups(feeder.Rest().data(), feeder.Rest().size(), last.data());
    const std::string_view lastLine(last.data(), static_cast<std::size_t>(lastEnd - last.data()));
    bodyEnd = form::EncodeForm(lastLine, bodyEnd);  // the short last line may hold "="
    body.Finish(static_cast<std::size_t>(bodyEnd - body.data()));
    return body;
}

// The shortest field a file of size bytes can give: its base64 text with every CR LF sent
// as "%0D%0A" and nothing else escaped.
std::size_t LeastFieldLength(std::size_t size) {
    return base64::LinedLength(size) + 4 * (size / base64::LineBytes);
}

}  // namespace

std::optional<PayloadStep> ChoosePayloadStep(
    const std::function<std::size_t(const PayloadStep&)>& fieldLength) {
    for (const PayloadStep& step : PayloadSteps) {
        if (fieldLength(step) <= ImageFieldLimit) {
            return step;
        }
    }
    return std::nullopt;
}

std::size_t ImageFieldLength(const PageBuffer& body) {
    return body.size() - RecognitionBodyPrefix.size();
}

PageBuffer BuildBitmapRequestBody(const PreviewBitmap& picture) {
    const BitmapFilePieces pieces(picture);
    if (pieces.Size() == 0) {
        return {};
    }
    return BuildBody(pieces.Size(), [&pieces](auto& feeder) { pieces.ForEach(feeder); });
}

PageBuffer BuildFileRequestBody(const std::uint8_t* file, std::size_t size) {
    return BuildBody(size, [file, size](auto& feeder) { feeder(file, size); });
}

std::optional<RecognitionRequestBody> BuildRecognitionRequest(const PreviewBitmap& picture) {
    const BitmapFilePieces pieces(picture);
    if (pieces.Size() == 0) {
        return RecognitionRequestBody{};
    }
    PageBuffer body;
    const auto fieldLength = [&](const PayloadStep& step) -> std::size_t {
        body = PageBuffer();  // a body too large is let go before the next is made
        switch (step.format) {
            case PayloadFormat::Bitmap:
                // A bitmap far over the limit is not encoded only to be thrown away.
                if (LeastFieldLength(pieces.Size()) > ImageFieldLimit) {
                    return LeastFieldLength(pieces.Size());
                }
                body = BuildBitmapRequestBody(picture);
                break;
            case PayloadFormat::Png:
            case PayloadFormat::PngFiltered: {
                PngSettings settings;
                if (step.format == PayloadFormat::PngFiltered) {
                    settings.filter = PngFilter::MinimumSum;
                }
                const std::vector<std::uint8_t> file = WritePngFile(picture, settings);
                if (LeastFieldLength(file.size()) > ImageFieldLimit) {
                    return LeastFieldLength(file.size());
                }
                body = BuildFileRequestBody(file.data(), file.size());
                break;
            }
            case PayloadFormat::Jpeg: {
                const std::vector<std::uint8_t> file = WriteJpegFile(picture, step.jpegQuality);
                if (LeastFieldLength(file.size()) > ImageFieldLimit) {
                    return LeastFieldLength(file.size());
                }
                body = BuildFileRequestBody(file.data(), file.size());
                break;
            }
        }
        return ImageFieldLength(body);
    };
    const std::optional<PayloadStep> step = ChoosePayloadStep(fieldLength);
    if (!step) {
        return std::nullopt;
    }
    // The body of the last step asked is the chosen one.
    return RecognitionRequestBody{*step, std::move(body)};
}

}  // namespace glyphwell
