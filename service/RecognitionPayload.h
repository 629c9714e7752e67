#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "common/HugePagesBuffer.h"
#include "imaging/PreviewBitmap.h"

namespace glyphwell {

// The longest `image` form field the service accepts, counted after base64 and form
// encoding (the body without "image=").
inline constexpr std::size_t ImageFieldLimit = 4 * 1024 * 1024;

// What the user is told when no format brings the picture within the limit.
inline constexpr std::string_view PictureTooLargeMessage = "图片太大，请截取较小的区域后再识别。";

// The prefix of the recognition body: the form field's name and "=".
inline constexpr std::string_view RecognitionBodyPrefix = "image=";

// Png: rows unfiltered, the fastest, which suits flat screen content; PngFiltered: each row
// with the filter that suits it, slower, for gradients and pictures the first leaves too
// large.
enum class PayloadFormat { Bitmap, Png, PngFiltered, Jpeg };

struct PayloadStep {
    PayloadFormat format = PayloadFormat::Bitmap;
    int jpegQuality = 0;  // Jpeg only
    friend bool operator==(const PayloadStep&, const PayloadStep&) = default;
};

// The formats tried, in order: the bitmap file as it has always gone; the same pixels as
// PNG, fast and then filtered; JPEG from quality 90 down to 60, which loses detail but keeps
// text readable.
inline constexpr std::array<PayloadStep, 7> PayloadSteps = {{
    {PayloadFormat::Bitmap, 0},
    {PayloadFormat::Png, 0},
    {PayloadFormat::PngFiltered, 0},
    {PayloadFormat::Jpeg, 90},
    {PayloadFormat::Jpeg, 80},
    {PayloadFormat::Jpeg, 70},
    {PayloadFormat::Jpeg, 60},
}};

// The first of PayloadSteps whose field, as fieldLength(step) gives it, is at most
// ImageFieldLimit; nothing when none is. Steps after the chosen one are never asked.
std::optional<PayloadStep> ChoosePayloadStep(
    const std::function<std::size_t(const PayloadStep&)>& fieldLength);

// A recognition request body and the format it carries.
struct RecognitionRequestBody {
    PayloadStep step;
    PageBuffer body;  // "image=" and the form-encoded base64 lines of the file
};

// The body of the recognition request for picture, its field within ImageFieldLimit: the
// bitmap file when it fits, else a PNG file of the same pixels, else JPEG (see
// PayloadSteps). Nothing when even the smallest JPEG is too large: nothing may be sent, and
// the user is told PictureTooLargeMessage. An empty picture gives an empty body. The
// picture is read, not changed. Throws like WriteBitmapFile, or std::bad_alloc.
std::optional<RecognitionRequestBody> BuildRecognitionRequest(const PreviewBitmap& picture);

// The body for the bitmap file of picture, whatever its length, built in one pass from the
// picture (the file image never held whole); an empty picture gives an empty body.
PageBuffer BuildBitmapRequestBody(const PreviewBitmap& picture);

// The body for the bytes of a file.
PageBuffer BuildFileRequestBody(const std::uint8_t* file, std::size_t size);

// The length of the field in body (the body without "image=").
std::size_t ImageFieldLength(const PageBuffer& body);

}  // namespace glyphwell
