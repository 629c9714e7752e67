/*
 * Checks the making of a white capture bitmap, the refusal of sizes it cannot have, and the
 * copying of a desktop rectangle onto white. The copying tests use a tiny screen whose pixels
 * encode their own position, so the expected value of each copied pixel is worked out from
 * coordinates alone.
 */
#include <gtest/gtest.h>

#include <string>

#include "capture/CaptureBitmap.h"
#include "common/Errors.h"

namespace glyphwell {
namespace {

// The sides are 64 bits wide so that a row can hold 4294967295, which a 32-bit signed value could
// not.
struct SizeCase {
    std::string name;
    std::int64_t width;
    std::int64_t height;
};

class TooLarge : public testing::TestWithParam<SizeCase> {};

// Only Error is caught here, so another exception, such as a bare allocation failure, fails the
// test as well.
TEST_P(TooLarge, IsAnErrorForTheReportNotACrash) {
    try {
        (void)NewCaptureBitmap(GetParam().width, GetParam().height);
        FAIL() << "no error";
    } catch (const Error& error) {
        EXPECT_STREQ(error.what(), "Out of memory");
    }
}

// At 4 bytes a pixel, 23171 × 23171 needs 2147580964 bytes, just above the largest signed 32-bit
// value, 2147483647, while 23170 × 23170 would stay below it. A single row of 536870912 pixels
// needs 2147483648 bytes, one too many.
INSTANTIATE_TEST_SUITE_P(Sizes, TooLarge,
                         testing::Values(SizeCase{"ZeroWidth", 0, 10},
                                         SizeCase{"NegativeHeight", 10, -1},
                                         SizeCase{"WiderThan32Bits", 4294967295LL, 1},
                                         SizeCase{"AreaJustBeyondTheLimit", 23171, 23171},
                                         SizeCase{"RowBeyondTheLimit", 536870912, 1}),
                         [](const testing::TestParamInfo<SizeCase>& tested) {
                             return tested.param.name;
                         });

TEST(NewCaptureBitmap, StartsWhiteWith32BitsPerPixel) {
    const PreviewBitmap bitmap = NewCaptureBitmap(3, 2);
    EXPECT_EQ(bitmap.width, 3);
    EXPECT_EQ(bitmap.height, 2);
    EXPECT_EQ(bitmap.bitsPerPixel, 32);
    EXPECT_EQ(bitmap.compression, CompressionRgb);
    // 3 × 2 pixels of 4 bytes make 24 bytes, so rows carry no padding and the fourth byte of a
    // pixel is 0xFF too.
    EXPECT_EQ(bitmap.pixels, std::vector<std::uint8_t>(24, 0xFF));
}

// A 5 × 4 "screen" whose pixels each say where they are: B = x, G = y, R = 7.
PreviewBitmap Screen() {
    PreviewBitmap screen = PreviewBitmap::White32(5, 4);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 5; ++x) {
            std::uint8_t* pixel = screen.Row(y) + x * 4;
            pixel[0] = static_cast<std::uint8_t>(x);
            pixel[1] = static_cast<std::uint8_t>(y);
            pixel[2] = 7;
            pixel[3] = 0xFF;
        }
    }
    return screen;
}

// Both rectangles are in desktop coordinates, with right and bottom exclusive: sourceArea says
// where the 5 × 4 screen lies, rect which part is wanted.
struct CropCase {
    std::string name;
    PixelRect sourceArea;
    PixelRect rect;
};

class Crop : public testing::TestWithParam<CropCase> {};

TEST_P(Crop, TakesTheScreenPixelsAndLeavesTheRestWhite) {
    const CropCase& crop = GetParam();
    const PreviewBitmap picture = CopyOnWhite(Screen(), crop.sourceArea, crop.rect);
    ASSERT_EQ(picture.width, crop.rect.Width());
    ASSERT_EQ(picture.height, crop.rect.Height());
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            // Goes from picture to desktop to screen coordinates. In ScreenNotAtTheOrigin, picture
            // pixel (0, 0) is desktop (12, 19) and screen (2, -1), so it is white; the pixel below
            // it is screen (2, 0) and must hold 2, 0, 7, 255.
            const int screenX = crop.rect.left + x - crop.sourceArea.left;
            const int screenY = crop.rect.top + y - crop.sourceArea.top;
            const bool held = screenX >= 0 && screenX < 5 && screenY >= 0 && screenY < 4;
            const std::uint8_t* pixel = picture.Row(y) + x * 4;
            const std::array<std::uint8_t, 4> expected =
                held ? std::array<std::uint8_t, 4>{static_cast<std::uint8_t>(screenX),
                                                   static_cast<std::uint8_t>(screenY), 7, 0xFF}
                     : std::array<std::uint8_t, 4>{0xFF, 0xFF, 0xFF, 0xFF};
            // The extra parentheses keep the commas of the array type and its values from
            // splitting the macro's arguments.
            EXPECT_EQ((std::array<std::uint8_t, 4>{pixel[0], pixel[1], pixel[2], pixel[3]}),
                      expected)
                << "at " << x << "," << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rectangles, Crop,
    testing::Values(CropCase{"Inside", {0, 0, 5, 4}, {1, 1, 4, 3}},
                    CropCase{"Whole", {0, 0, 5, 4}, {0, 0, 5, 4}},
                    CropCase{"OverTheTopLeft", {0, 0, 5, 4}, {-2, -1, 2, 2}},
                    CropCase{"OverTheBottomRight", {0, 0, 5, 4}, {3, 2, 8, 6}},
                    CropCase{"AroundEverything", {0, 0, 5, 4}, {-1, -1, 6, 5}},
                    CropCase{"OutsideAltogether", {0, 0, 5, 4}, {-9, -9, -6, -7}},
                    CropCase{"ScreenNotAtTheOrigin", {10, 20, 15, 24}, {12, 19, 16, 22}}),
    [](const testing::TestParamInfo<CropCase>& tested) { return tested.param.name; });

}  // namespace
}  // namespace glyphwell
