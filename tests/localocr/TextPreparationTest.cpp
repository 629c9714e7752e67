/*
 * Checks how a grey picture is made ready for recognition: the line height is measured, a whole
 * upscale factor chosen from it, a dark theme inverted and a margin added, all within size limits.
 * The pictures are drawn with known line heights and levels, so the expected sizes can be worked
 * out by hand. PrepareForRecognition is tested as a whole, UpscaleFactorFor and Upscaled also on
 * their own.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "localocr/TextPreparation.h"

namespace glyphwell {
namespace {

GreyPicture Plain(std::int32_t width, std::int32_t height, std::uint8_t level) {
    return GreyPicture{width, height,
                       std::vector<std::uint8_t>(std::size_t(width) * height, level)};
}

// Lines of ink `lineHeight` rows tall, `gap` rows apart, on the background.
GreyPicture Stripes(int lineHeight, int gap, int lines, std::uint8_t ink, std::uint8_t background) {
    // One gap goes above each line and one more below the last: Stripes(10, 6, 3, ...) is 16 * 3 +
    // 6 = 54 rows high.
    GreyPicture grey = Plain(200, (lineHeight + gap) * lines + gap, background);
    for (int line = 0; line < lines; ++line) {
        for (int y = 0; y < lineHeight; ++y) {
            std::uint8_t* row = grey.Row(gap + line * (lineHeight + gap) + y);
            // Ink on every third column gives 60 of 200, so the background outnumbers the ink even
            // within a line.
            for (int x = 10; x < 190; x += 3) {
                row[x] = ink;
            }
        }
    }
    return grey;
}

TEST(TextPreparation, SmallTextIsUpscaledLargeTextIsNot) {
    // Zero means no line height was measured, and leaves the size alone. Otherwise the factor
    // falls as the text grows: 5 rows become 20, 8 become 24, 13 become 26, and from 14 on nothing
    // is enlarged.
    EXPECT_EQ(UpscaleFactorFor(0), 1);
    EXPECT_EQ(UpscaleFactorFor(5), 4);
    EXPECT_EQ(UpscaleFactorFor(8), 3);
    EXPECT_EQ(UpscaleFactorFor(11), 3);
    EXPECT_EQ(UpscaleFactorFor(12), 2);
    EXPECT_EQ(UpscaleFactorFor(13), 2);
    EXPECT_EQ(UpscaleFactorFor(14), 1);
    EXPECT_EQ(UpscaleFactorFor(40), 1);

    const PreparedPicture small = PrepareForRecognition(Stripes(10, 6, 3, 0, 255));
    EXPECT_TRUE(small.hasInk);
    EXPECT_EQ(small.lineHeight, 10);
    EXPECT_EQ(small.scale, 3);
    const PreparedPicture large = PrepareForRecognition(Stripes(20, 10, 3, 0, 255));
    EXPECT_EQ(large.scale, 1);
}

TEST(TextPreparation, DarkThemesBecomeDarkOnLight) {
    // Inversion mirrors the levels: the background of 30 becomes 255 - 30 = 225.
    const PreparedPicture prepared = PrepareForRecognition(Stripes(20, 10, 2, 220, 30));
    EXPECT_TRUE(prepared.inverted);
    EXPECT_EQ(prepared.lineHeight, 20);
    // The margin is background, now light.
    EXPECT_EQ(prepared.picture.pixels.front(), 225);

    PreparationSteps keep;
    // Light ink must still be found when inversion is off, and the levels then stay as given.
    keep.darkOnLight = false;
    const PreparedPicture asIs = PrepareForRecognition(Stripes(20, 10, 2, 220, 30), keep);
    EXPECT_FALSE(asIs.inverted);
    EXPECT_TRUE(asIs.hasInk);
    EXPECT_EQ(asIs.picture.pixels.front(), 30);
}

TEST(TextPreparation, MarginAndScaleGiveTheSize) {
    const PreparedPicture prepared = PrepareForRecognition(Stripes(10, 6, 3, 0, 255));
    // Half a scaled line on each side: 10 * 3 / 2 = 15, which makes the picture 630 x 192.
    const int margin = 10 * 3 / 2;
    EXPECT_EQ(prepared.picture.width, 200 * 3 + 2 * margin);
    EXPECT_EQ(prepared.picture.height, (16 * 3 + 6) * 3 + 2 * margin);
}

TEST(TextPreparation, NothingToReadHasNoInk) {
    for (const GreyPicture& blank :
         {GreyPicture{}, Plain(1, 1, 0), Plain(1, 1, 255), Plain(300, 100, 128),
          Stripes(10, 6, 3, 230, 255)}) {  // too faint to be text
        const PreparedPicture prepared = PrepareForRecognition(blank);
        EXPECT_FALSE(prepared.hasInk);
        EXPECT_TRUE(prepared.picture.IsEmpty());
    }
}

TEST(TextPreparation, UpscalingKeepsLevelsAndEdges) {
    GreyPicture step = Plain(4, 1, 0);
    step.pixels = {0, 0, 255, 255};
    // The step between source columns 1 and 2 lands between columns 3 and 4. Plain pixel
    // repetition would give exactly 0 and 255 there, so the strict comparisons below demand
    // interpolation.
    const GreyPicture large = Upscaled(step, 2);
    ASSERT_EQ(large.width, 8);
    ASSERT_EQ(large.height, 2);
    EXPECT_EQ(large.pixels[0], 0);
    EXPECT_EQ(large.pixels[7], 255);
    // Between the two halves the levels rise evenly.
    EXPECT_LT(large.pixels[3], large.pixels[4]);
    EXPECT_GT(large.pixels[3], 0);
    EXPECT_LT(large.pixels[4], 255);
    EXPECT_EQ(large.pixels[8], 0);  // second row equals the first
    EXPECT_EQ(large.pixels[15], 255);
}

TEST(TextPreparation, UpscalingStopsShortOfTheSizeLimit) {
    // 7000 x 3000 px of small text: three times larger would pass 50 million pixels.
    GreyPicture wide = Plain(7000, 3000, 255);
    // Ink 10 rows high would ask for a factor of 3. Even a factor of 2 gives 14000 x 6000, or 84
    // million pixels, so only 1 remains.
    for (int y = 100; y < 110; ++y) {
        std::fill_n(wide.Row(y) + 100, 500, std::uint8_t{0});
    }
    const PreparedPicture prepared = PrepareForRecognition(std::move(wide));
    EXPECT_EQ(prepared.scale, 1);
}

TEST(TextPreparation, PreparedSidesStayWithinTheEngine) {
    // Small text on stripes up to the longest side accepted: upscaled only as far as the
    // engine's coordinates reach, margin included.
    for (const int length : {12'000, 16'383, 20'000, 32'000}) {
        for (const bool tall : {false, true}) {
            GreyPicture stripe = Plain(tall ? 40 : length, tall ? length : 40, 255);
            for (int y = 10; y < 20; ++y) {
                std::fill_n(stripe.Row(y) + 5, 20, std::uint8_t{0});
            }
            const PreparedPicture prepared = PrepareForRecognition(std::move(stripe));
            // The lower bound catches a picture that was shrunk or lost its margin; the upper one
            // catches too large a factor.
            EXPECT_GE(std::max(prepared.picture.width, prepared.picture.height), length + 16);
            EXPECT_LE(std::max(prepared.picture.width, prepared.picture.height), MaxEngineSide)
                << length << (tall ? " tall" : " wide");
        }
    }
}

}  // namespace
}  // namespace glyphwell
