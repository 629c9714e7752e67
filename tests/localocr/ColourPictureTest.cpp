#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "localocr/ColourPicture.h"

namespace glyphwell {
namespace {

// A 2x1 bitmap of the given depth with the two pixels' bytes as given (row padded).
PreviewBitmap TwoPixels(std::uint16_t bits, std::vector<std::uint8_t> row) {
    PreviewBitmap bitmap;
    bitmap.width = 2;
    bitmap.height = 1;
    bitmap.bitsPerPixel = bits;
    row.resize(bitmap.Stride(), 0);
    bitmap.pixels = std::move(row);
    return bitmap;
}

// The two pixels as B, G, R bytes.
using Bgr = std::vector<std::uint8_t>;

Bgr Colours(const PreviewBitmap& bitmap) {
    return ToColourOnWhite(bitmap).pixels;
}

TEST(ColourPicture, DirectColourDepths) {
    EXPECT_EQ(Colours(TwoPixels(24, {1, 2, 3, 250, 251, 252})), (Bgr{1, 2, 3, 250, 251, 252}));
    // 32-bit: the fourth byte is no colour.
    EXPECT_EQ(Colours(TwoPixels(32, {0, 0, 255, 0, 10, 20, 30, 0})), (Bgr{0, 0, 255, 10, 20, 30}));
    // 16-bit without masks is read as the preview reads it: 5-6-5, pure red then white.
    EXPECT_EQ(Colours(TwoPixels(16, {0x00, 0xF8, 0xFF, 0xFF})), (Bgr{0, 0, 255, 255, 255, 255}));
}

TEST(ColourPicture, BitFieldsFollowTheMasks) {
    PreviewBitmap bitmap = TwoPixels(32, {0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    bitmap.compression = CompressionBitfields;
    bitmap.masks = {0xFF000000, 0, 0};  // red only, in the top byte
    EXPECT_EQ(Colours(bitmap), (Bgr{0, 0, 255, 0, 0, 255}));
}

TEST(ColourPicture, PaletteDepthsAndIndicesBeyondTheTable) {
    PreviewBitmap one = TwoPixels(1, {0b0100'0000});
    one.colorTable = {{0, 0, 0, 0}, {10, 20, 30, 0}};
    EXPECT_EQ(Colours(one), (Bgr{0, 0, 0, 10, 20, 30}));

    PreviewBitmap four = TwoPixels(4, {0x1F});
    four.colorTable = {{0, 0, 0, 0}, {255, 255, 255, 0}};
    EXPECT_EQ(Colours(four), (Bgr{255, 255, 255, 0, 0, 0}));  // index 15 has no entry: black

    PreviewBitmap eight = TwoPixels(8, {2, 0});
    eight.colorTable = {{0, 0, 0, 0}, {0, 0, 0, 0}, {40, 50, 60, 0}};
    EXPECT_EQ(Colours(eight), (Bgr{40, 50, 60, 0, 0, 0}));
}

TEST(ColourPicture, UndrawnPixelsBecomePaper) {
    // Premultiplied: fully transparent black is white; half-covered black is mid grey.
    PreviewBitmap alpha = TwoPixels(32, {0, 0, 0, 0, 0, 0, 0, 128});
    alpha.premultipliedAlpha = true;
    EXPECT_EQ(Colours(alpha), (Bgr{255, 255, 255, 127, 127, 127}));

    PreviewBitmap keyed = TwoPixels(24, {10, 20, 30, 10, 20, 31});
    keyed.transparentColor = RgbQuad{10, 20, 30, 0};
    EXPECT_EQ(Colours(keyed), (Bgr{255, 255, 255, 10, 20, 31}));

    PreviewBitmap palette = TwoPixels(8, {0, 1});
    palette.colorTable = {{0, 0, 0, 0}, {0, 0, 0, 0}};
    palette.transparentColor = RgbQuad{0, 0, 0, 0};
    EXPECT_EQ(Colours(palette), (Bgr{255, 255, 255, 255, 255, 255}));
}

TEST(ColourPicture, EmptyOrShortBitmapsGiveNothing) {
    EXPECT_TRUE(ToColourOnWhite(PreviewBitmap{}).IsEmpty());
    PreviewBitmap truncated = TwoPixels(24, {});
    truncated.height = 2;  // one row of pixels for two rows
    EXPECT_TRUE(ToColourOnWhite(truncated).IsEmpty());
    PreviewBitmap oddDepth = TwoPixels(24, {});
    oddDepth.bitsPerPixel = 7;
    EXPECT_TRUE(ToColourOnWhite(oddDepth).IsEmpty());
}

}  // namespace
}  // namespace glyphwell
