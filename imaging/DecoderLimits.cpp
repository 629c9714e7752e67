/*
 * Gives the decoders one size check and shared error texts, worded around the format name they
 * pass in. CheckPictureSize works on declared sizes alone, so it can run before pixel memory is
 * taken.
 */
#include "imaging/DecoderLimits.h"

#include <cstdio>

#include "common/Errors.h"

namespace glyphwell {
namespace {

std::string SizeText(std::uint64_t width, std::uint64_t height) {
    return std::to_string(width) + " × " + std::to_string(height) + " pixels";
}

}  // namespace

void CheckPictureSize(std::string_view format, std::uint64_t width, std::uint64_t height,
                      std::uint64_t maxPixels) {
    // Tested first, so a 0 × 2,000,000 image is reported as having no pixels rather than as too
    // large.
    if (width == 0 || height == 0) {
        throw Error(std::string(format) + " image has no pixels (" + SizeText(width, height) + ")");
    }
    // Each side is at most MaxPictureSide here, so the product cannot overflow.
    if (width > MaxPictureSide || height > MaxPictureSide || width * height > maxPixels) {
        // 20,000 × 20,000 keeps to the side limit but makes 400,000,000 pixels, over the default
        // 67,108,864.
        throw Error(std::string(format) + " image is too large (" + SizeText(width, height) + ")");
    }
}

std::string NotThisFormatMessage(std::string_view format, std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) {
        return std::string(format) + " file is empty";
    }
    std::string message = "Not a " + std::string(format) + " file: starts with";
    for (std::size_t i = 0; i < bytes.size() && i < 2; ++i) {
        // One byte prints as five characters, such as " 0xFF", plus the terminator.
        char hex[8];
        std::snprintf(hex, sizeof hex, " 0x%02X", static_cast<unsigned>(bytes[i]));
        message += hex;
    }
    return message;
}

std::string OutOfMemoryMessage(std::string_view format) {
    return "Not enough memory to decode the " + std::string(format) + " image";
}

}  // namespace glyphwell
