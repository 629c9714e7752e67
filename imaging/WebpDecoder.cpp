/*
 * Decodes a WebP held in memory into a PreviewBitmap of 32 bits with premultiplied alpha, or 24
 * bits when the header reports no alpha. The header is read and the size checked first, then the
 * bitmap is allocated and filled either straight by libwebp or, for an animation, from the first
 * composed canvas. Both routes deliver straight colours, so premultiplying is one shared last
 * step.
 */
#include "imaging/WebpDecoder.h"

#include <webp/decode.h>
#include <webp/demux.h>

#include <memory>
#include <new>

#include "common/Errors.h"
#include "imaging/DecodedRows.h"
#include "imaging/PictureFormat.h"

namespace glyphwell {
namespace {

constexpr std::string_view Format = "WebP";

struct AnimDecoderDeleter {
    void operator()(WebPAnimDecoder* decoder) const { WebPAnimDecoderDelete(decoder); }
};

// The first frame of an animation, composed on its canvas as the animation shows it.
void DecodeFirstFrame(std::span<const std::uint8_t> bytes, PreviewBitmap& bitmap) {
    // The init call fills in the defaults and checks the library's ABI version, so it has to come
    // before the fields are set.
    WebPAnimDecoderOptions options;
    if (!WebPAnimDecoderOptionsInit(&options)) {
        throw Error(DamagedMessage(Format));
    }
    options.color_mode = MODE_BGRA;
    options.use_threads = 0;
    // Only points at the caller's bytes, which must outlive the decoder.
    const WebPData data{bytes.data(), bytes.size()};
    const std::unique_ptr<WebPAnimDecoder, AnimDecoderDeleter> decoder(
        WebPAnimDecoderNew(&data, &options));
    if (!decoder) {
        throw Error(DamagedMessage(Format));
    }
    WebPAnimInfo info;
    // The copy below walks the canvas with the bitmap's width and height, so a canvas of another
    // size would be read out of step or past its end.
    if (!WebPAnimDecoderGetInfo(decoder.get(), &info) ||
        info.canvas_width != static_cast<std::uint32_t>(bitmap.width) ||
        info.canvas_height != static_cast<std::uint32_t>(bitmap.height)) {
        throw Error(DamagedMessage(Format));
    }
    // The canvas belongs to the decoder, so its pixels are copied out before the decoder is
    // destroyed on return.
    std::uint8_t* canvas = nullptr;
    int timestamp = 0;
    if (!WebPAnimDecoderGetNext(decoder.get(), &canvas, &timestamp) || canvas == nullptr) {
        throw Error(DamagedMessage(Format, "动画中没有图像"));
    }
    // Canvas rows are 4 bytes a pixel without padding and differ from the bitmap's when there is
    // no alpha: at width 5 they take 20 bytes against a 24-bit stride of 16.
    const std::size_t canvasStride = static_cast<std::size_t>(bitmap.width) * 4;
    for (std::int32_t y = 0; y < bitmap.height; ++y) {
        const std::uint8_t* from = canvas + static_cast<std::size_t>(y) * canvasStride;
        std::uint8_t* to = bitmap.Row(y);
        if (bitmap.bitsPerPixel == 32) {
            std::copy(from, from + canvasStride, to);
            continue;
        }
        // Without alpha the fourth byte of each canvas pixel is dropped.
        for (std::int32_t x = 0; x < bitmap.width; ++x, from += 4, to += 3) {
            to[0] = from[0];
            to[1] = from[1];
            to[2] = from[2];
        }
    }
}

PreviewBitmap DecodeWebpBytes(std::span<const std::uint8_t> bytes, std::uint64_t maxPixels) {
    if (PictureFormatOfContent(bytes) != PictureFormat::Webp) {
        throw Error(NotThisFormatMessage(Format, bytes));
    }
    WebPBitstreamFeatures features;
    const VP8StatusCode status = WebPGetFeatures(bytes.data(), bytes.size(), &features);
    if (status == VP8_STATUS_NOT_ENOUGH_DATA) {
        throw Error(TruncatedMessage(Format));
    }
    if (status == VP8_STATUS_UNSUPPORTED_FEATURE) {
        throw Error(UnsupportedMessage(Format, "使用了本程序不认识的功能"));
    }
    if (status != VP8_STATUS_OK) {
        throw Error(DamagedMessage(Format));
    }
    CheckPictureSize(Format, static_cast<std::uint64_t>(features.width),
                     static_cast<std::uint64_t>(features.height), maxPixels);

    PreviewBitmap bitmap;
    bitmap.width = features.width;
    bitmap.height = features.height;
    bitmap.bitsPerPixel = features.has_alpha ? 32 : 24;
    bitmap.premultipliedAlpha = features.has_alpha != 0;
    bitmap.pixels.resize(bitmap.Stride() * static_cast<std::size_t>(bitmap.height));

    if (features.has_animation) {
        DecodeFirstFrame(bytes, bitmap);
    } else {
        // Both functions write into the bitmap's own rows, and passing Stride() keeps the 4-byte
        // row padding intact.
        const auto decode = features.has_alpha ? WebPDecodeBGRAInto : WebPDecodeBGRInto;
        if (decode(bytes.data(), bytes.size(), bitmap.pixels.data(), bitmap.pixels.size(),
                   static_cast<int>(bitmap.Stride())) == nullptr) {
            // The header was whole, so a failure now is either missing or broken data.
            WebPDecoderConfig config;
            // The call above reports failure only as null, so the data is decoded again just to
            // obtain a status that tells missing data from broken data.
            if (WebPInitDecoderConfig(&config) &&
                WebPGetFeatures(bytes.data(), bytes.size(), &config.input) == VP8_STATUS_OK &&
                WebPDecode(bytes.data(), bytes.size(), &config) == VP8_STATUS_NOT_ENOUGH_DATA) {
                WebPFreeDecBuffer(&config.output);
                throw Error(TruncatedMessage(Format));
            }
            WebPFreeDecBuffer(&config.output);
            throw Error(DamagedMessage(Format));
        }
    }
    // Must run exactly once, after the pixels are filled; a second pass would darken translucent
    // pixels.
    if (bitmap.premultipliedAlpha) {
        PremultiplyRows(bitmap);
    }
    return bitmap;
}

}  // namespace

// A failed allocation anywhere in the decode reaches the caller as an Error, like the other
// failures.
PreviewBitmap DecodeWebp(std::span<const std::uint8_t> bytes, std::uint64_t maxPixels) {
    try {
        return DecodeWebpBytes(bytes, maxPixels);
    } catch (const std::bad_alloc&) {
        throw Error(OutOfMemoryMessage(Format));
    }
}

}  // namespace glyphwell
