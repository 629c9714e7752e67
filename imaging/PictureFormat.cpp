/*
 * Recognises a picture by the signature in its first 12 bytes and names the formats for messages.
 * Signatures at offset 0 come from a table; WebP, whose mark is in two parts, is tested after it.
 */
#include "imaging/PictureFormat.h"

#include <algorithm>
#include <array>
#include <utility>

namespace glyphwell {
namespace {

// The length test comes first, so short input gives false without a read past its end. The cast
// matters where char is signed: '\xFF' would be -1 there and never equal the byte 255.
bool HasAt(std::span<const std::uint8_t> bytes, std::size_t offset, std::string_view magic) {
    return bytes.size() >= offset + magic.size() &&
           std::equal(magic.begin(), magic.end(), bytes.begin() + static_cast<long>(offset),
                      [](char m, std::uint8_t b) { return static_cast<std::uint8_t>(m) == b; });
}

}  // namespace

std::optional<PictureFormat> PictureFormatOfContent(std::span<const std::uint8_t> bytes) {
    using namespace std::string_view_literals;
    // The sv suffix keeps embedded zeros: "MM\0*"sv has 4 characters, while a plain literal would
    // end after "MM".
    static constexpr std::array<std::pair<std::string_view, PictureFormat>, 8> starts{{
        {"\xFF\xD8"sv, PictureFormat::Jpeg},
        {"\x89PNG"sv, PictureFormat::Png},
        {"GIF8"sv, PictureFormat::Gif},
        {"BM"sv, PictureFormat::Bmp},
        {"II*\0"sv, PictureFormat::Tiff},
        {"MM\0*"sv, PictureFormat::Tiff},
        {"II+\0"sv, PictureFormat::Tiff},  // BigTIFF
        {"MM\0+"sv, PictureFormat::Tiff},
    }};
    for (const auto& [magic, format] : starts) {
        if (HasAt(bytes, 0, magic)) {
            return format;
        }
    }
    // RIFF also starts other files, such as WAV; bytes 4 to 7 hold a length and are skipped.
    if (HasAt(bytes, 0, "RIFF") && HasAt(bytes, 8, "WEBP")) {
        return PictureFormat::Webp;
    }
    return std::nullopt;
}

std::string_view PictureFormatName(PictureFormat format) {
    switch (format) {
        case PictureFormat::Jpeg:
            return "JPEG";
        case PictureFormat::Png:
            return "PNG";
        case PictureFormat::Gif:
            return "GIF";
        case PictureFormat::Bmp:
            return "BMP";
        case PictureFormat::Webp:
            return "WebP";
        case PictureFormat::Tiff:
            return "TIFF";
    }
    return "";
}

}  // namespace glyphwell
