/*
 * Exercises the selection state directly, with no window. StartSelection stores a start point and
 * turns the selection on, SelectionForMove pairs that point with the pointer to give the rectangle
 * to show, and DecideRelease turns the selection off and returns what to do next. The start point
 * outlives a release and can feed the next one, so the table of releases checks the state left
 * behind as well as the decision. The single tests after it cover extreme coordinates, repeated
 * presses, moves, and the agreement between the shown and the captured rectangle.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "capture/SelectionLogic.h"

namespace glyphwell {
namespace {

struct Point {
    std::int32_t x;
    std::int32_t y;
};

// One release: the state before it, an optional press on this overlay, the release
// point and the Esc key; then the decision and the state left behind.
struct ReleaseCase {
    std::string name;
    SelectionStart before;
    // When empty, StartSelection is not called and the release works from the start point in
    // before.
    std::optional<Point> press;
    Point release;
    bool escapeHeld;
    // Its rectangle is compared only for Capture, so rows that expect Close or EscapeMessage leave
    // it as {}.
    ReleaseDecision decision;
    SelectionStart after;
};

// The instantiated suite is called Table/Release, so the plain TEST(Release, ...) further down
// takes no parameter and needs no row in the table.
class Release : public testing::TestWithParam<ReleaseCase> {};

TEST_P(Release, DecidesAndLeavesTheStartPoint) {
    const ReleaseCase& step = GetParam();
    // A copy, because the parameter is const and both the press and the release change the state.
    SelectionStart state = step.before;
    if (step.press) {
        StartSelection(state, step.press->x, step.press->y);
    }
    const ReleaseDecision decision =
        DecideRelease(state, step.release.x, step.release.y, step.escapeHeld);
    EXPECT_EQ(decision.action, step.decision.action);
    if (decision.action == ReleaseAction::Capture) {
        EXPECT_EQ(decision.rect, step.decision.rect);
    }
    // Each row expects false here: a release ends the selection whether it captures, closes or
    // hands over to Esc.
    EXPECT_EQ(state.selecting, step.after.selecting);
    EXPECT_EQ(state.startX, step.after.startX);
    EXPECT_EQ(state.startY, step.after.startY);
}

// The start point is 0,0, which is why a release at 64,48 without a press captures 0,0,64,48.
constexpr SelectionStart Fresh{};
constexpr ReleaseAction Capture = ReleaseAction::Capture;
constexpr ReleaseAction Close = ReleaseAction::Close;
constexpr ReleaseAction Esc = ReleaseAction::EscapeMessage;

// A capture orders the corners and moves the kept start to the top-left one: a press at 300,250
// released at 100,100 gives 100,100,300,250 and leaves 100,100. Esc leaves the pressed point
// alone, so the same drag with Esc held keeps 300,250. Emptiness is decided before Esc, so a click
// with Esc held still closes. Zero width or zero height alone is enough to count as empty.
INSTANTIATE_TEST_SUITE_P(
    Table, Release,
    testing::Values(
        ReleaseCase{"TopLeftToBottomRight",
                    Fresh,
                    Point{100, 100},
                    {300, 250},
                    false,
                    {Capture, {100, 100, 300, 250}},
                    {false, 100, 100}},
        ReleaseCase{"BottomRightToTopLeft",
                    Fresh,
                    Point{300, 250},
                    {100, 100},
                    false,
                    {Capture, {100, 100, 300, 250}},
                    {false, 100, 100}},
        ReleaseCase{"BottomLeftToTopRight",
                    Fresh,
                    Point{100, 250},
                    {300, 100},
                    false,
                    {Capture, {100, 100, 300, 250}},
                    {false, 100, 100}},
        ReleaseCase{"TopRightToBottomLeft",
                    Fresh,
                    Point{300, 100},
                    {100, 250},
                    false,
                    {Capture, {100, 100, 300, 250}},
                    {false, 100, 100}},
        ReleaseCase{
            "OnePixel", Fresh, Point{5, 7}, {6, 8}, false, {Capture, {5, 7, 6, 8}}, {false, 5, 7}},
        ReleaseCase{"ClickWithoutMoving",
                    {false, 40, 40},
                    Point{10, 20},
                    {10, 20},
                    false,
                    {Close, {}},
                    {false, 10, 20}},
        ReleaseCase{
            "ZeroWidth", Fresh, Point{10, 20}, {10, 90}, false, {Close, {}}, {false, 10, 20}},
        ReleaseCase{
            "ZeroHeight", Fresh, Point{10, 20}, {90, 20}, false, {Close, {}}, {false, 10, 20}},
        // Esc is only asked about for a real rectangle, and then nothing is normalised.
        ReleaseCase{
            "EscHeld", Fresh, Point{300, 250}, {100, 100}, true, {Esc, {}}, {false, 300, 250}},
        ReleaseCase{
            "EscHeldOnAClick", Fresh, Point{10, 20}, {10, 20}, true, {Close, {}}, {false, 10, 20}},
        // No press on this overlay: the start point kept from the previous capture.
        ReleaseCase{"ReleaseWithoutPressUsesTheKeptStart",
                    {false, 100, 100},
                    std::nullopt,
                    {300, 250},
                    false,
                    {Capture, {100, 100, 300, 250}},
                    {false, 100, 100}},
        ReleaseCase{"ReleaseWithoutPressOnAFreshRun",
                    Fresh,
                    std::nullopt,
                    {64, 48},
                    false,
                    {Capture, {0, 0, 64, 48}},
                    {false, 0, 0}},
        ReleaseCase{"ReleaseWithoutPressAboveTheKeptStart",
                    {false, 100, 100},
                    std::nullopt,
                    {20, 30},
                    false,
                    {Capture, {20, 30, 100, 100}},
                    {false, 20, 30}},
        // A release outside the overlay (it holds the pointer) comes as it is.
        ReleaseCase{"NegativeRelease",
                    Fresh,
                    Point{50, 40},
                    {-30, -20},
                    false,
                    {Capture, {-30, -20, 50, 40}},
                    {false, -30, -20}},
        ReleaseCase{"FarCorners",
                    Fresh,
                    Point{INT32_MIN, INT32_MIN},
                    {INT32_MAX, INT32_MAX},
                    false,
                    {Capture, {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}},
                    {false, INT32_MIN, INT32_MIN}}),
    [](const testing::TestParamInfo<ReleaseCase>& tested) { return tested.param.name; });

// The width is INT32_MAX - INT32_MIN = 4294967295, which no 32-bit signed value can hold, so
// Width() has to subtract in 64 bits. The height runs from -1 to 1 and is 2.
TEST(Release, FarCornersGiveTheFullWidthWithoutOverflow) {
    SelectionStart state;
    StartSelection(state, INT32_MIN, -1);
    const ReleaseDecision decision = DecideRelease(state, INT32_MAX, 1, false);
    EXPECT_EQ(decision.rect.Width(), std::int64_t{UINT32_MAX});
    EXPECT_EQ(decision.rect.Height(), 2);
}

// With the second press at 70,80, a move to 20,30 spans 20,30 to 70,80. Had the first press at
// 10,10 survived, the result would be 10,10,20,30.
TEST(Press, RestartsARunningSelectionAtItsOwnPoint) {
    SelectionStart state;
    StartSelection(state, 10, 10);
    StartSelection(state, 70, 80);
    // The extra parentheses keep the commas inside the braces from being read as separate macro
    // arguments.
    EXPECT_EQ(SelectionForMove(state, 20, 30), (PixelRect{20, 30, 70, 80}));
}

// The points 10,10 and 50,50 would span a real rectangle, so it is the selecting flag that
// decides, not the coordinates.
TEST(Move, ShowsNothingWithoutASelection) {
    const SelectionStart state{false, 10, 10};
    EXPECT_EQ(SelectionForMove(state, 50, 50), std::nullopt);
}

// An Esc during a drag closes the overlay without a release: the selection stays on,
// and the next overlay shows it from the kept start point on its first move.
TEST(Move, SelectionLeftOnFollowsThePointerFromTheKeptStart) {
    SelectionStart state;
    StartSelection(state, 200, 150);
    // Each axis is ordered separately: x runs from the pointer's 120 to the start's 200, y from
    // the start's 150 to the pointer's 180.
    EXPECT_EQ(SelectionForMove(state, 120, 180), (PixelRect{120, 150, 200, 180}));
    EXPECT_TRUE(state.selecting);
}

TEST(Move, TheShownRectangleIsTheOneTheReleaseCaptures) {
    // None of the end points shares a coordinate with the start 10,12, so no rectangle is empty
    // and Capture is the right answer for each.
    for (const Point end : {Point{3, 4}, Point{-8, 30}, Point{40, -2}, Point{-1, -1}}) {
        SelectionStart state;
        StartSelection(state, 10, 12);
        // This has to come before DecideRelease, which clears selecting; asked afterwards,
        // SelectionForMove would return nothing.
        const std::optional<PixelRect> shown = SelectionForMove(state, end.x, end.y);
        const ReleaseDecision decision = DecideRelease(state, end.x, end.y, false);
        ASSERT_EQ(decision.action, ReleaseAction::Capture);
        EXPECT_EQ(shown, decision.rect) << end.x << "," << end.y;
    }
}

}  // namespace
}  // namespace glyphwell
