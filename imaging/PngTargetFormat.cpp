#include "imaging/PngTargetFormat.h"

namespace glyphwell {
namespace {

constexpr int ColorTypeGrey = 0;
constexpr int ColorTypeRgb = 2;
constexpr int ColorTypePalette = 3;

std::uint8_t GreyLevel(unsigned sample, int bitDepth) {
    return static_cast<std::uint8_t>(sample * 255 / ((1u << bitDepth) - 1));
}

RgbQuad Grey(std::uint8_t level) {
    return {level, level, level, 0};
}

// An 8-bit value for a tRNS sample, as the pixels themselves will be delivered: the high
// byte of 16-bit samples, the table's level for grey below 8 bits. Nothing when the
// sample is out of range for the depth, since no pixel can then match it.
std::optional<std::uint8_t> EightBitSample(std::uint16_t sample, int bitDepth, bool greyLevel) {
    if (bitDepth == 16) {
        return static_cast<std::uint8_t>(sample >> 8);
    }
    if (sample > (1u << bitDepth) - 1) {
        return std::nullopt;
    }
    return greyLevel && bitDepth < 8 ? GreyLevel(sample, bitDepth)
                                     : static_cast<std::uint8_t>(sample);
}

std::optional<RgbQuad> TransparentSampleColor(const PngHeader& header) {
    if (header.colorType == ColorTypeGrey && header.transparentRed) {
        const auto level = EightBitSample(*header.transparentRed, header.bitDepth, true);
        return level ? std::optional(Grey(*level)) : std::nullopt;
    }
    if (header.colorType == ColorTypeRgb && header.transparentRed && header.transparentGreen &&
        header.transparentBlue) {
        const auto red = EightBitSample(*header.transparentRed, header.bitDepth, false);
        const auto green = EightBitSample(*header.transparentGreen, header.bitDepth, false);
        const auto blue = EightBitSample(*header.transparentBlue, header.bitDepth, false);
        if (red && green && blue) {
            return RgbQuad{*blue, *green, *red, 0};
        }
    }
    return std::nullopt;
}

}  // namespace

PngTarget ChoosePngTarget(const PngHeader& header) {
    PngTarget target;
    const bool isPalette = header.colorType == ColorTypePalette;

    std::vector<std::size_t> seeThroughEntries;
    if (isPalette) {
        for (std::size_t i = 0; i < header.paletteAlpha.size() && i < header.palette.size(); ++i) {
            if (header.paletteAlpha[i] < 255) {
                seeThroughEntries.push_back(i);
            }
        }
    }

    const bool hasAlphaChannel = (header.colorType & 4) != 0;
    if (hasAlphaChannel || seeThroughEntries.size() > 1) {
        target.bitsPerPixel = 32;
        target.premultiply = true;
        target.expandToRgba = true;
        target.greyToRgb = true;
        target.strip16 = true;
        target.bgr = true;
        return target;
    }

    if (isPalette) {
        target.colorTable = header.palette;
        if (seeThroughEntries.size() == 1) {
            target.transparentColor = header.palette[seeThroughEntries.front()];
        }
    } else {
        target.transparentColor = TransparentSampleColor(header);
    }

    if (header.bitDepth < 8) {
        // 1-bit rows are already 1-bpp bitmap rows, 4-bit rows 4-bpp ones; 2-bit rows are
        // widened. Palette and grey alike stay indices into the table.
        target.bitsPerPixel = header.bitDepth == 1 ? 1 : 4;
        target.widenTwoBit = header.bitDepth == 2;
        if (!isPalette) {
            for (unsigned v = 0; v < (1u << header.bitDepth); ++v) {
                target.colorTable.push_back(Grey(GreyLevel(v, header.bitDepth)));
            }
        }
        return target;
    }
    if (isPalette) {
        target.bitsPerPixel = 8;
        return target;
    }
    target.bitsPerPixel = 24;
    target.greyToRgb = header.colorType == ColorTypeGrey;
    target.strip16 = true;
    target.bgr = true;
    return target;
}

}  // namespace glyphwell
