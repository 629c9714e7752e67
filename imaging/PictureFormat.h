#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace glyphwell {

// The picture formats this program decodes.
enum class PictureFormat { Jpeg, Png, Gif, Bmp, Webp, Tiff };

// The format that a file's first bytes announce, whatever its name; nothing for anything
// else (an empty file included).
[[nodiscard]] std::optional<PictureFormat> PictureFormatOfContent(
    std::span<const std::uint8_t> bytes);

// The format's usual name in messages: "JPEG", "PNG", "GIF", "BMP", "WebP", "TIFF".
[[nodiscard]] std::string_view PictureFormatName(PictureFormat format);

}  // namespace glyphwell
