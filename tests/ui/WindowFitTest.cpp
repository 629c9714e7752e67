/*
 * Checks how the preview and window heights are fitted to a screen: the window shrinks to its
 * least height first, and only then does the preview give up pixels, down to its own least height.
 */
#include <gtest/gtest.h>

#include "ui/WindowFit.h"

namespace glyphwell {
namespace {

// The design: a 239 px preview in a window 597 px high whose least height is 445.
constexpr WindowHeights Design{239, 597};
constexpr int Least = 445;
constexpr int LeastPreview = 60;

struct FitCase {
    const char* what;
    ScreenRoom room;
    WindowHeights expected;
};

class WindowFitTest : public ::testing::TestWithParam<FitCase> {};

TEST_P(WindowFitTest, GivesThePreviewUpOnlyWhereTheScreenLacksRoom) {
    const FitCase& fit = GetParam();
    const WindowHeights got = FitWindowHeights(Design, Least, LeastPreview, fit.room);
    EXPECT_EQ(got.preview, fit.expected.preview) << fit.what;
    EXPECT_EQ(got.window, fit.expected.window) << fit.what;
}

// The second number of the room is taken off the first: 384 - 26 leaves 358, 87 below 445, so the
// preview drops to 152. With 174 left the preview stops at 60, and the window stays at 266.
INSTANTIATE_TEST_SUITE_P(
    Rooms, WindowFitTest,
    ::testing::Values(FitCase{"room for the design size", {1080, 30}, {239, 597}},
                      FitCase{"exactly the design size", {627, 30}, {239, 597}},
                      FitCase{
                          "shorter than the design, the least height fits", {512, 26}, {239, 486}},
                      FitCase{"exactly the least height", {471, 26}, {239, 445}},
                      FitCase{"one pixel short", {470, 26}, {238, 444}},
                      FitCase{"1366x768 at 200 %", {384, 26}, {152, 358}},
                      FitCase{"too small for the least preview", {200, 26}, {60, 266}}));

}  // namespace
}  // namespace glyphwell
