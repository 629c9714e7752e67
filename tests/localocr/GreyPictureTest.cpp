#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "localocr/GreyPicture.h"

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

std::vector<std::uint8_t> Levels(const PreviewBitmap& bitmap) {
    return ToGreyOnWhite(bitmap).pixels;
}

using Grey = std::vector<std::uint8_t>;

TEST(GreyPicture, DirectColourDepths) {
    // Black and white, then pure red (BT.601: 77/256 of full).
    EXPECT_EQ(Levels(TwoPixels(24, {0, 0, 0, 255, 255, 255})), (Grey{0, 255}));
    EXPECT_EQ(Levels(TwoPixels(32, {0, 0, 255, 0, 255, 255, 255, 0})), (Grey{76, 255}));
    // 16-bit without masks is read as the preview reads it: 5-6-5.
    EXPECT_EQ(Levels(TwoPixels(16, {0x00, 0x00, 0xFF, 0xFF})), (Grey{0, 255}));
}

TEST(GreyPicture, BitFieldsFollowTheMasks) {
    PreviewBitmap bitmap = TwoPixels(32, {0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    bitmap.compression = CompressionBitfields;
    bitmap.masks = {0xFF000000, 0, 0};  // red only, in the top byte
    EXPECT_EQ(Levels(bitmap), (Grey{76, 76}));
}

TEST(GreyPicture, PaletteDepthsAndIndicesBeyondTheTable) {
    PreviewBitmap one = TwoPixels(1, {0b0100'0000});
    one.colorTable = {{0, 0, 0, 0}, {255, 255, 255, 0}};
    EXPECT_EQ(Levels(one), (Grey{0, 255}));

    PreviewBitmap four = TwoPixels(4, {0x1F});
    four.colorTable = {{0, 0, 0, 0}, {255, 255, 255, 0}};
    EXPECT_EQ(Levels(four), (Grey{255, 0}));  // index 15 has no entry: black

    PreviewBitmap eight = TwoPixels(8, {2, 0});
    eight.colorTable = {{0, 0, 0, 0}, {0, 0, 0, 0}, {255, 255, 255, 0}};
    EXPECT_EQ(Levels(eight), (Grey{255, 0}));
}

TEST(GreyPicture, UndrawnPixelsBecomePaper) {
    // Premultiplied: fully transparent black is white; half-covered black is mid grey.
    PreviewBitmap alpha = TwoPixels(32, {0, 0, 0, 0, 0, 0, 0, 128});
    alpha.premultipliedAlpha = true;
    EXPECT_EQ(Levels(alpha), (Grey{255, 127}));

    PreviewBitmap keyed = TwoPixels(24, {10, 20, 30, 10, 20, 31});
    keyed.transparentColor = RgbQuad{10, 20, 30, 0};
    EXPECT_EQ(Levels(keyed)[0], 255);
    EXPECT_LT(Levels(keyed)[1], 255);

    PreviewBitmap palette = TwoPixels(8, {0, 1});
    palette.colorTable = {{0, 0, 0, 0}, {0, 0, 0, 0}};
    palette.transparentColor = RgbQuad{0, 0, 0, 0};
    EXPECT_EQ(Levels(palette), (Grey{255, 255}));
}

TEST(GreyPicture, EmptyOrShortBitmapsGiveNothing) {
    EXPECT_TRUE(ToGreyOnWhite(PreviewBitmap{}).IsEmpty());
    PreviewBitmap truncated = TwoPixels(24, {});
    truncated.height = 2;  // one row of pixels for two rows
    EXPECT_TRUE(ToGreyOnWhite(truncated).IsEmpty());
    PreviewBitmap oddDepth = TwoPixels(24, {});
    oddDepth.bitsPerPixel = 7;
    EXPECT_TRUE(ToGreyOnWhite(oddDepth).IsEmpty());
}

}  // namespace
}  // namespace glyphwell
