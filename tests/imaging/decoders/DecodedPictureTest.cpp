// What each kind of picture file becomes: bit depth, colour table, transparency form and
// a few pixels, for every kind of JPEG, PNG and GIF the preview takes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "imaging/GifDecoder.h"
#include "imaging/JpegDecoder.h"
#include "imaging/PngDecoder.h"
#include "tests/imaging/decoders/TestPictures.h"
#include "tests/support/TestNames.h"

namespace glyphwell {
namespace {

using test::ColorAt;
using test::Rgba;

struct PixelCheck {
    int x, y;
    Rgba color;
};

struct DecodeCase {
    const char* file;
    int width, height, bitsPerPixel;
    std::size_t minTable, maxTable;  // colour-table entries
    bool premultiplied;
    std::optional<Rgba> transparent;  // alpha unused
    std::vector<PixelCheck> pixels;
    int tolerance = 0;  // per channel, for lossy JPEG
};

PreviewBitmap Decode(const std::string& file) {
    const std::vector<std::uint8_t> bytes = test::PictureBytes(file);
    if (file.ends_with(".jpg")) {
        return DecodeJpeg(bytes);
    }
    if (file.ends_with(".png")) {
        return DecodePng(bytes);
    }
    return DecodeGif(bytes);
}

std::string CaseName(const ::testing::TestParamInfo<DecodeCase>& info) {
    return testing::TestNameOf(info.param.file);
}

class DecodedPicture : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodedPicture, HasTheFormatAndPixelsOfItsKind) {
    const DecodeCase& c = GetParam();
    const PreviewBitmap bitmap = Decode(c.file);
    EXPECT_EQ(bitmap.width, c.width);
    EXPECT_EQ(bitmap.height, c.height);
    EXPECT_EQ(bitmap.bitsPerPixel, c.bitsPerPixel);
    EXPECT_EQ(bitmap.compression, CompressionRgb);
    EXPECT_GE(bitmap.colorTable.size(), c.minTable);
    EXPECT_LE(bitmap.colorTable.size(), c.maxTable);
    EXPECT_EQ(bitmap.premultipliedAlpha, c.premultiplied);
    ASSERT_EQ(bitmap.pixels.size(), bitmap.Stride() * static_cast<std::size_t>(bitmap.height));

    ASSERT_EQ(bitmap.transparentColor.has_value(), c.transparent.has_value());
    if (c.transparent) {
        const RgbQuad& key = *bitmap.transparentColor;
        EXPECT_EQ((Rgba{key.red, key.green, key.blue}),
                  (Rgba{c.transparent->red, c.transparent->green, c.transparent->blue}));
    }
    for (const PixelCheck& check : c.pixels) {
        SCOPED_TRACE("pixel (" + std::to_string(check.x) + ", " + std::to_string(check.y) + ")");
        const Rgba actual = ColorAt(bitmap, check.x, check.y);
        EXPECT_NEAR(actual.red, check.color.red, c.tolerance) << actual;
        EXPECT_NEAR(actual.green, check.color.green, c.tolerance) << actual;
        EXPECT_NEAR(actual.blue, check.color.blue, c.tolerance) << actual;
        EXPECT_EQ(actual.alpha, check.color.alpha) << actual;
    }
}

constexpr Rgba Red{255, 0, 0}, Green{0, 255, 0}, Blue{0, 0, 255}, White{255, 255, 255},
    Black{0, 0, 0};

// One row per kind; kept in columns, as a table reads best.
// clang-format off
const DecodeCase Cases[] = {
    // JPEG: colour 24 bits; grey 8 bits through the 236-level quantiser; CMYK 32 bits.
    {"rgb.jpg", 16, 8, 24, 0, 0, false, {}, {{2, 2, Red}, {13, 5, Blue}}, 6},
    {"progressive.jpg", 16, 8, 24, 0, 0, false, {}, {{0, 0, Green}, {15, 7, {255, 255, 0}}}, 6},
    {"grey.jpg", 16, 8, 8, 2, 236, false, {}, {{2, 2, {40, 40, 40}}, {13, 5, {200, 200, 200}}}, 4},
    {"cmyk.jpg", 16, 8, 32, 0, 0, false, {}, {{2, 2, White}, {13, 5, {0, 255, 255}}}, 6},
    // The same inks without Adobe's marker are read as stored, not inverted.
    {"cmyk-plain.jpg", 16, 8, 32, 0, 0, false, {}, {{2, 2, Black}, {13, 5, White}}, 6},

    // PNG with alpha: premultiplied, transparent black with alpha 0, half alpha darkened.
    {"rgba.png", 4, 1, 32, 0, 0, true, {},
     {{0, 0, {0, 0, 0, 0}}, {1, 0, {100, 50, 25, 128}}, {2, 0, {10, 20, 30, 255}}}},
    {"rgba16.png", 2, 1, 32, 0, 0, true, {},
     {{0, 0, {0xC8, 0x64, 0x32, 255}}, {1, 0, {100, 50, 25, 128}}}},
    {"la.png", 3, 1, 32, 0, 0, true, {},
     {{0, 0, {0, 0, 0, 0}}, {1, 0, {40, 40, 40, 51}}, {2, 0, {90, 90, 90, 255}}}},
    {"palette-trns-several.png", 4, 1, 32, 0, 0, true, {},
     {{0, 0, {0, 0, 0, 0}}, {1, 0, {0, 128, 0, 128}}, {2, 0, {0, 0, 255, 255}},
      {3, 0, {250, 250, 250, 255}}}},
    // One see-through colour: pixels as they are, the colour named.
    {"palette-trns-one.png", 3, 1, 8, 3, 3, false, Green, {{0, 0, Red}, {1, 0, Green}}},
    {"rgb-trns.png", 2, 1, 24, 0, 0, false, Rgba{10, 20, 30},
     {{0, 0, {10, 20, 30}}, {1, 0, {40, 50, 60}}}},
    {"grey-trns.png", 2, 1, 24, 0, 0, false, Rgba{77, 77, 77},
     {{0, 0, {77, 77, 77}}, {1, 0, {78, 78, 78}}}},
    {"grey4-trns.png", 2, 1, 4, 16, 16, false, Rgba{51, 51, 51},
     {{0, 0, {51, 51, 51}}, {1, 0, {68, 68, 68}}}},
    // A tRNS chunk that leaves every entry opaque changes nothing.
    {"palette-trns-opaque.png", 3, 1, 8, 3, 3, false, {}, {{2, 0, Blue}}},
    // The rest: 1 bit at 1 bpp, 2 and 4 bits at 4 bpp, palette 8 bits at 8 bpp, deeper 24.
    {"grey1.png", 10, 2, 1, 2, 2, false, {},
     {{0, 0, White}, {1, 0, Black}, {9, 0, White}, {1, 1, White}, {8, 1, Black}}},
    {"palette1.png", 4, 1, 1, 2, 2, false, {}, {{0, 0, Red}, {1, 0, {0, 128, 0}}}},
    {"grey2.png", 5, 1, 4, 4, 4, false, {},
     {{0, 0, Black}, {1, 0, {85, 85, 85}}, {2, 0, {170, 170, 170}}, {3, 0, White},
      {4, 0, {85, 85, 85}}}},
    {"palette2.png", 3, 1, 4, 3, 3, false, {},
     {{0, 0, {7, 8, 9}}, {1, 0, {1, 2, 3}}, {2, 0, {4, 5, 6}}}},
    {"grey4.png", 16, 1, 4, 16, 16, false, {},
     {{0, 0, Black}, {1, 0, {17, 17, 17}}, {14, 0, {238, 238, 238}}, {15, 0, White}}},
    {"palette4.png", 3, 1, 4, 6, 6, false, {}, {{0, 0, {50, 55, 60}}, {2, 0, {30, 33, 36}}}},
    {"palette8.png", 3, 1, 8, 200, 200, false, {},
     {{0, 0, {0, 255, 0}}, {1, 0, {199, 56, 99}}, {2, 0, {100, 155, 50}}}},
    {"grey8.png", 3, 1, 24, 0, 0, false, {}, {{1, 0, {128, 128, 128}}, {2, 0, White}}},
    {"grey16.png", 2, 1, 24, 0, 0, false, {},
     {{0, 0, {0x12, 0x12, 0x12}}, {1, 0, {0xAB, 0xAB, 0xAB}}}},
    {"rgb8.png", 3, 2, 24, 0, 0, false, {}, {{0, 0, Red}, {2, 0, Blue}, {1, 1, {4, 5, 6}}}},
    {"rgb16.png", 2, 1, 24, 0, 0, false, {},
     {{0, 0, {0xFF, 0x80, 0x01}}, {1, 0, {0, 255, 0x7F}}}},
    {"rgb8-interlaced.png", 11, 9, 24, 0, 0, false, {},
     {{0, 0, Black}, {10, 8, {168, 30, 40}}, {5, 3, {83, 15, 15}}, {1, 1, {17, 3, 5}}}},
    {"grey2-interlaced.png", 11, 9, 4, 4, 4, false, {},
     {{0, 0, Black}, {1, 0, {85, 85, 85}}, {3, 0, White}, {10, 8, {170, 170, 170}},
      {3, 2, {85, 85, 85}}}},

    // GIF: a whole-screen first frame without transparency stays 8 bits with its table.
    {"full.gif", 4, 2, 8, 4, 4, false, {}, {{0, 0, Red}, {3, 0, White}, {1, 1, Blue}}},
    {"full-local.gif", 2, 1, 8, 2, 2, false, {}, {{0, 0, {9, 8, 7}}, {1, 0, {6, 5, 4}}}},
    {"interlaced.gif", 2, 10, 8, 4, 4, false, {},
     {{0, 0, Red}, {0, 1, Green}, {0, 2, Blue}, {0, 3, White}, {0, 4, Red}, {1, 9, Blue}}},
    {"animated.gif", 6, 4, 8, 1, 256, false, {}, {{0, 0, Red}, {5, 3, Red}}},
    // Otherwise 32 bits carrying the frame's table: background under transparent pixels,
    // white around a smaller frame.
    {"transparent.gif", 4, 2, 32, 4, 4, false, {},
     {{0, 0, Red}, {1, 0, Blue}, {3, 0, White}, {0, 1, Blue}, {2, 1, Red}}},
    {"offset.gif", 6, 4, 32, 4, 4, false, {},
     {{0, 0, White}, {2, 1, White}, {3, 1, Red}, {4, 1, Green}, {3, 2, Blue}, {5, 3, White}}},
    {"offset-transparent-no-global.gif", 5, 3, 32, 2, 2, false, {},
     {{0, 0, White}, {1, 1, {10, 20, 30}}, {2, 1, White}, {2, 2, {10, 20, 30}}}},
    {"frame-past-screen.gif", 3, 3, 32, 4, 4, false, {},
     {{0, 0, White}, {1, 1, Red}, {2, 1, Green}, {2, 2, Green}}},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(EveryKind, DecodedPicture, ::testing::ValuesIn(Cases), CaseName);

}  // namespace
}  // namespace glyphwell
