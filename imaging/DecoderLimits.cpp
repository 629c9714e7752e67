/*
 * Holds the size check the decoders share and builds the Chinese messages they throw.
 * CheckPictureSize throws by itself, while the message functions only return text for the caller
 * to wrap in an Error. Decoders pass their format's name as plain text, which appears in the
 * message as given.
 */
#include "imaging/DecoderLimits.h"

#include <optional>

#include "common/Errors.h"
#include "imaging/PictureFormat.h"

namespace glyphwell {
namespace {

std::string SizeText(std::uint64_t width, std::uint64_t height) {
    return std::to_string(width) + " × " + std::to_string(height) + " 像素";
}

}  // namespace

void CheckPictureSize(std::string_view, std::uint64_t width, std::uint64_t height,
                      std::uint64_t maxPixels) {
    if (width == 0 || height == 0) {
        throw Error("图片的宽度或高度为 0（" + SizeText(width, height) + "）");
    }
    // Each side is at most MaxPictureSide here, so the product cannot overflow.
    if (width > MaxPictureSide || height > MaxPictureSide || width * height > maxPixels) {
        throw Error("图片太大（" + SizeText(width, height) + "），最多可打开 " +
                    std::to_string(maxPixels) + " 像素、每边 " + std::to_string(MaxPictureSide) +
                    " 像素");
    }
}

std::string NotThisFormatMessage(std::string_view format, std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) {
        return "图片文件是空的";
    }
    std::string message = "不是 " + std::string(format) + " 图片文件";
    const std::optional<PictureFormat> actual = PictureFormatOfContent(bytes);
    // The hint is left out when the content is unknown or has the very format asked for, where the
    // message would contradict itself. The comparison is by text, so a decoder's format name must
    // be spelled as PictureFormatName spells it.
    if (actual && PictureFormatName(*actual) != format) {
        message +=
            "，而是 " + std::string(PictureFormatName(*actual)) + " 图片，请把扩展名改为与内容一致";
    }
    return message;
}

std::string TruncatedMessage(std::string_view format) {
    return "图片文件不完整（" + std::string(format) +
           " 数据在文件结束前中断），可能没有下载或复制完";
}

std::string DamagedMessage(std::string_view format, std::string_view detail) {
    const std::string start = std::string(format) + " 图片文件已损坏";
    return detail.empty() ? start + "，无法读取" : start + "（" + std::string(detail) + "）";
}

// The detail is put in brackets unconditionally, unlike in DamagedMessage, so callers should pass
// a text that is not empty.
std::string UnsupportedMessage(std::string_view format, std::string_view detail) {
    return "不支持这种 " + std::string(format) + " 图片（" + std::string(detail) + "）";
}

std::string OutOfMemoryMessage(std::string_view format) {
    return "内存不足，无法解码 " + std::string(format) + " 图片";
}

}  // namespace glyphwell
