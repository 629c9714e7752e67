#include "localocr/TextPreparation.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <vector>

namespace glyphwell {
namespace {

// Ink differs from the background by at least this much (out of 255): anti-aliased text
// reaches it, JPEG ringing and gradients mostly do not.
constexpr int InkContrast = 60;
// Lines of ink lower than this are small screen text (under about 15 px type).
constexpr int SmallLineHeight = 14;
// Small text is scaled so that its lines of ink become about this tall.
constexpr int TargetLineHeight = 24;
constexpr int MaxUpscale = 4;

std::uint8_t MedianLevel(const GreyPicture& grey) {
    std::array<std::size_t, 256> histogram{};
    for (const std::uint8_t level : grey.pixels) {
        ++histogram[level];
    }
    const std::size_t half = grey.pixels.size() / 2;
    std::size_t seen = 0;
    for (std::size_t level = 0; level < histogram.size(); ++level) {
        seen += histogram[level];
        if (seen > half) {
            return static_cast<std::uint8_t>(level);
        }
    }
    return 255;
}

// The median height of the runs of rows that hold ink; 0 when no row does.
int MedianInkLineHeight(const GreyPicture& grey, int background) {
    const int inkBelow = background - InkContrast;
    std::vector<int> runs;
    int run = 0;
    for (std::int32_t y = 0; y < grey.height; ++y) {
        const std::uint8_t* row = grey.Row(y);
        const bool ink = std::any_of(row, row + grey.width,
                                     [&](std::uint8_t level) { return level < inkBelow; });
        if (ink) {
            ++run;
        } else if (run > 0) {
            runs.push_back(run);
            run = 0;
        }
    }
    if (run > 0) {
        runs.push_back(run);
    }
    if (runs.empty()) {
        return 0;
    }
    std::nth_element(runs.begin(), runs.begin() + runs.size() / 2, runs.end());
    return runs[runs.size() / 2];
}

GreyPicture WithMargin(const GreyPicture& grey, int margin, std::uint8_t background) {
    GreyPicture framed;
    framed.width = grey.width + 2 * margin;
    framed.height = grey.height + 2 * margin;
    framed.pixels.assign(static_cast<std::size_t>(framed.width) * framed.height, background);
    for (std::int32_t y = 0; y < grey.height; ++y) {
        std::copy_n(grey.Row(y), grey.width, framed.Row(y + margin) + margin);
    }
    return framed;
}

std::int64_t Area(const GreyPicture& grey, int factor) {
    return std::int64_t{grey.width} * factor * std::int64_t{grey.height} * factor;
}

}  // namespace

int UpscaleFactorFor(int lineHeight) {
    if (lineHeight <= 0 || lineHeight >= SmallLineHeight) {
        return 1;
    }
    const int factor = (TargetLineHeight + lineHeight - 1) / lineHeight;
    return std::clamp(factor, 2, MaxUpscale);
}

GreyPicture Upscaled(const GreyPicture& grey, int factor) {
    if (factor <= 1 || grey.IsEmpty()) {
        return grey;
    }
    GreyPicture large;
    large.width = grey.width * factor;
    large.height = grey.height * factor;
    large.pixels.resize(static_cast<std::size_t>(large.width) * large.height);
    // Sample positions at pixel centres, in 1/(2 factor) steps of the source, clamped to
    // the edge: the weights of each target column are the same on every row.
    struct Tap {
        std::int32_t first = 0;
        std::int32_t second = 0;
        int weight = 0;  // of `second`, out of 256
    };
    const auto taps = [factor](std::int32_t size, std::int32_t largeSize) {
        std::vector<Tap> result(static_cast<std::size_t>(largeSize));
        for (std::int32_t i = 0; i < largeSize; ++i) {
            // Source coordinate of the centre, times 2 factor: (2i + 1) - factor.
            const int position = 2 * i + 1 - factor;
            const int twice = 2 * factor;
            const std::int32_t base = position < 0 ? 0 : position / twice;
            const int rest = position < 0 ? 0 : position % twice;
            Tap& tap = result[static_cast<std::size_t>(i)];
            tap.first = std::min(base, size - 1);
            tap.second = std::min(base + 1, size - 1);
            tap.weight = rest * 256 / twice;
        }
        return result;
    };
    const std::vector<Tap> columns = taps(grey.width, large.width);
    const std::vector<Tap> rows = taps(grey.height, large.height);
    std::vector<int> upper(static_cast<std::size_t>(large.width));
    std::vector<int> lower(static_cast<std::size_t>(large.width));
    for (std::int32_t y = 0; y < large.height; ++y) {
        const Tap& row = rows[static_cast<std::size_t>(y)];
        const std::uint8_t* top = grey.Row(row.first);
        const std::uint8_t* bottom = grey.Row(row.second);
        std::uint8_t* target = large.Row(y);
        for (std::int32_t x = 0; x < large.width; ++x) {
            const Tap& column = columns[static_cast<std::size_t>(x)];
            const int above =
                top[column.first] * (256 - column.weight) + top[column.second] * column.weight;
            const int below = bottom[column.first] * (256 - column.weight) +
                              bottom[column.second] * column.weight;
            target[x] = static_cast<std::uint8_t>(
                (above * (256 - row.weight) + below * row.weight + (1 << 15)) >> 16);
        }
    }
    return large;
}

PreparedPicture PrepareForRecognition(GreyPicture grey, PreparationSteps steps) {
    PreparedPicture prepared;
    if (grey.IsEmpty()) {
        return prepared;
    }
    int background = MedianLevel(grey);
    if (steps.darkOnLight && background < 128) {
        for (std::uint8_t& level : grey.pixels) {
            level = static_cast<std::uint8_t>(255 - level);
        }
        background = 255 - background;
        prepared.inverted = true;
    }
    prepared.lineHeight = MedianInkLineHeight(grey, background);
    // Text on a dark background is still ink when the inversion is turned off.
    if (prepared.lineHeight == 0 && !prepared.inverted && background < 128) {
        std::vector<std::uint8_t> inverted(grey.pixels.size());
        std::transform(grey.pixels.begin(), grey.pixels.end(), inverted.begin(),
                       [](std::uint8_t level) { return static_cast<std::uint8_t>(255 - level); });
        GreyPicture probe{grey.width, grey.height, std::move(inverted)};
        prepared.lineHeight = MedianInkLineHeight(probe, 255 - background);
    }
    prepared.hasInk = prepared.lineHeight > 0;
    if (!prepared.hasInk) {
        return prepared;
    }
    // Upscaled, and with at least the smallest margin, the longest side stays within the
    // engine's; the margin then takes no more than the room that is left.
    constexpr int SmallestMargin = 8;
    const std::int64_t longest = std::max(grey.width, grey.height);
    const auto fitsTheEngine = [&](int factor) {
        return longest * factor + 2 * SmallestMargin <= MaxEngineSide;
    };
    const auto marginFor = [&](int factor) {
        const std::int64_t room = std::max<std::int64_t>(0, (MaxEngineSide - longest * factor) / 2);
        return static_cast<int>(std::min<std::int64_t>(
            std::max(SmallestMargin, prepared.lineHeight * factor / 2), room));
    };
    int factor = steps.upscaleSmallText ? UpscaleFactorFor(prepared.lineHeight) : 1;
    while (factor > 1 && (Area(grey, factor) > MaxRecognitionPixels || !fitsTheEngine(factor))) {
        --factor;
    }
    prepared.scale = factor;
    GreyPicture scaled = Upscaled(grey, factor);
    if (steps.margin) {
        scaled = WithMargin(scaled, marginFor(factor), static_cast<std::uint8_t>(background));
    }
    prepared.picture = std::move(scaled);
    return prepared;
}

}  // namespace glyphwell
