/*
 * Checks the frozen screen picture that lies behind a selection: its veil, the clear selection
 * with its white frame, partial repainting and the captured pixels. The tests paint into an image
 * rather than a window and compare it with the source pixels, or with a second image painted in
 * full. One patterned screen serves all the fixture's tests, and its area starts at the origin, so
 * painted and source coordinates agree.
 */
#include <gtest/gtest.h>

#include <QPainter>
#include <optional>
#include <random>
#include <vector>

#include "capture/FrozenBackdrop.h"

namespace glyphwell {
namespace {

constexpr int Width = 97;
constexpr int Height = 61;

// A screen whose every pixel differs from its neighbours, so that any offset shows.
PreviewBitmap PatternScreen(int width, int height) {
    // For the 97 × 61 screen, blue is at most 193 and green at most 243. Neither wraps, so blue
    // alone tells the column and green alone the row.
    PreviewBitmap screen = PreviewBitmap::White32(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t* pixel = screen.Row(y) + x * 4;
            pixel[0] = static_cast<std::uint8_t>(x * 2 + 1);
            pixel[1] = static_cast<std::uint8_t>(y * 4 + 3);
            pixel[2] = static_cast<std::uint8_t>((x * 7 + y * 13) % 256);
        }
    }
    return screen;
}

// The bitmap stores blue first while qRgb takes red first, hence the reversed indices.
QRgb ScreenPixel(const PreviewBitmap& screen, int x, int y) {
    const std::uint8_t* pixel = screen.Row(y) + x * 4;
    return qRgb(pixel[2], pixel[1], pixel[0]);
}

QImage PaintAll(const FrozenBackdrop& backdrop, const std::optional<PixelRect>& selection) {
    QImage image(Width, Height, QImage::Format_RGB32);
    // Magenta is a colour the pattern does not contain, so a spot that Paint leaves out shows up
    // in the comparison.
    image.fill(Qt::magenta);
    QPainter painter(&image);
    backdrop.Paint(painter, QRegion(0, 0, Width, Height), selection);
    return image;
}

class FrozenBackdropTest : public testing::Test {
protected:
    void SetUp() override { backdrop.SetScreen(screen, {0, 0, Width, Height}); }

    // Declared before backdrop and therefore destroyed after it.
    PreviewBitmap screen = PatternScreen(Width, Height);
    FrozenBackdrop backdrop;
};

TEST(VeiledImage, DarkensEachChannelBy150Of255) {
    QImage picture(4, 1, QImage::Format_RGB32);
    picture.setPixel(0, 0, qRgb(255, 255, 255));
    picture.setPixel(1, 0, qRgb(0, 0, 0));
    picture.setPixel(2, 0, qRgb(128, 1, 200));
    picture.setPixel(3, 0, qRgb(3, 2, 254));
    const QImage veiled = VeiledImage(picture, 150);
    EXPECT_EQ(veiled.pixel(0, 0), qRgb(105, 105, 105));
    EXPECT_EQ(veiled.pixel(1, 0), qRgb(0, 0, 0));
    EXPECT_EQ(veiled.pixel(2, 0), qRgb(53, 0, 82));
    EXPECT_EQ(veiled.pixel(3, 0), qRgb(1, 1, 105));
}

TEST_F(FrozenBackdropTest, ShowsTheScreenVeiledAndTheSelectionClearInsideAWhiteFrame) {
    const PixelRect selection{20, 10, 50, 40};
    const QImage unselected = PaintAll(backdrop, std::nullopt);
    const QImage shown = PaintAll(backdrop, selection);
    const QImage plain =
        VeiledImage(QImage(screen.pixels.data(), Width, Height,
                           static_cast<qsizetype>(screen.Stride()), QImage::Format_RGB32),
                    FrozenBackdrop::VeilAlpha);
    for (int y = 0; y < Height; ++y) {
        for (int x = 0; x < Width; ++x) {
            const bool inside = x >= 20 && x < 50 && y >= 10 && y < 40;
            // The frame is two pixels wide and lies wholly outside the selection, so it hides none
            // of the selected pixels.
            const bool frame = !inside && x >= 18 && x < 52 && y >= 8 && y < 42;
            const QRgb expected = inside  ? ScreenPixel(screen, x, y)
                                  : frame ? qRgb(255, 255, 255)
                                          : plain.pixel(x, y);
            ASSERT_EQ(shown.pixel(x, y), expected) << "at " << x << "," << y;
            ASSERT_EQ(unselected.pixel(x, y), plain.pixel(x, y)) << "at " << x << "," << y;
        }
    }
}

// What the user sees after each drag step, repainting only the changed area, must be
// what a full repaint shows.
TEST_F(FrozenBackdropTest, RepaintingTheChangedAreaEqualsAFullRepaint) {
    // The fixed seed makes a failing sequence of steps repeatable. Both axes draw from -10 to 107,
    // so rectangles often reach beyond the screen, above all below its 61 rows.
    std::mt19937 random(20191101);
    std::uniform_int_distribution<int> coordinate(-10, Width + 10);
    std::optional<PixelRect> shown;
    QImage screenImage = PaintAll(backdrop, shown);
    std::vector<std::optional<PixelRect>> steps = {
        PixelRect{10, 10, 10, 30},  // zero width
        PixelRect{10, 10, 40, 10},  // zero height
        PixelRect{0, 0, Width, Height}, PixelRect{-5, -5, 3, 4}, std::nullopt,
        PixelRect{30, 20, 31, 21},
    };
    for (int step = 0; step < 300; ++step) {
        int left = coordinate(random);
        int top = coordinate(random);
        int right = coordinate(random);
        int bottom = coordinate(random);
        // Sorting the corners keeps left and top from exceeding right and bottom; equal draws
        // still give empty rectangles.
        steps.push_back(PixelRect{std::min(left, right), std::min(top, bottom),
                                  std::max(left, right), std::max(top, bottom)});
    }
    for (const std::optional<PixelRect>& next : steps) {
        // The area has to be asked for while shown still holds the old selection, because both the
        // old frame and the new one need repainting.
        const QRegion changed = backdrop.ChangedArea(shown, next);
        shown = next;
        {
            // The clip leaves everything outside the changed area as the previous step painted it,
            // so an area that is too small leaves stale pixels behind. The inner block ends the
            // painter before the image is compared.
            QPainter painter(&screenImage);
            painter.setClipRegion(changed);
            backdrop.Paint(painter, changed, shown);
        }
        ASSERT_EQ(screenImage, PaintAll(backdrop, shown));
    }
}

// A capture at (20, 10) must return source pixels as they are, so picture pixel (0, 0) equals
// screen pixel (20, 10).
TEST_F(FrozenBackdropTest, TheCaptureHoldsTheScreenWithoutVeilOrFrame) {
    const PreviewBitmap picture = backdrop.Capture({20, 10, 50, 40});
    ASSERT_EQ(picture.width, 30);
    ASSERT_EQ(picture.height, 30);
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 30; ++x) {
            const std::uint8_t* pixel = picture.Row(y) + x * 4;
            ASSERT_EQ(qRgb(pixel[2], pixel[1], pixel[0]), ScreenPixel(screen, x + 20, y + 10));
        }
    }
}

TEST_F(FrozenBackdropTest, TheCaptureIsWhiteBeyondTheScreen) {
    // The rectangle spans columns -3 to 1 and rows 60 to 62, of which only row 60 is on the
    // screen. Picture column 3 is therefore screen column 0, and picture row 2 lies below the
    // screen.
    const PreviewBitmap picture = backdrop.Capture({-3, Height - 1, 2, Height + 2});
    ASSERT_EQ(picture.width, 5);
    ASSERT_EQ(picture.height, 3);
    const std::uint8_t* first = picture.Row(0);
    EXPECT_EQ(qRgb(first[2], first[1], first[0]), qRgb(255, 255, 255));
    const std::uint8_t* held = picture.Row(0) + 3 * 4;
    EXPECT_EQ(qRgb(held[2], held[1], held[0]), ScreenPixel(screen, 0, Height - 1));
    const std::uint8_t* below = picture.Row(2) + 4 * 4;
    EXPECT_EQ(qRgb(below[2], below[1], below[0]), qRgb(255, 255, 255));
}

}  // namespace
}  // namespace glyphwell
