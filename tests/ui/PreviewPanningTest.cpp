/*
 * Checks PanMove as plain arithmetic, with no window involved. Each case hands it a pan state, a
 * geometry and a pointer position, and compares the two optional placements that come back, one
 * for each axis. Both axes follow the same rule: the new offset must lie strictly between box size
 * minus picture size and 0, and a step outside that range is dropped. The sequence test then feeds
 * each accepted offset into the next call, because PanMove works from the geometry it is given.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "tests/support/TestNames.h"
#include "ui/PreviewPanning.h"

namespace glyphwell {
namespace {

constexpr std::int32_t Max32 = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t Min32 = std::numeric_limits<std::int32_t>::min();

// The cases are filled in by position, so the field order matters. The pointer and the grab point
// in `state` are both relative to the picture, so the new offset is the old one plus pointer minus
// grab: left 5, grabbed at 100, pointer at 94 gives 5 + 94 - 100 = -1.
struct MoveCase {
    std::string name;
    PanState state;
    PanGeometry geometry;  // image left, top, width, height; box outer width, height
    std::int32_t x;
    std::int32_t y;
    // Empty means the axis must stay where it is, which differs from a placement equal to the old
    // offset.
    std::optional<PanPlacement> horizontal;
    std::optional<PanPlacement> vertical;
};

// GoogleTest prints the parameter of a failing case through this, so the report shows the case's
// name.
std::ostream& operator<<(std::ostream& out, const MoveCase& c) {
    return out << c.name;
}

constexpr PanState Grab(std::int32_t x, std::int32_t y) {
    return PanState{true, x, y};
}
// The second value is the offset negated, so At(-95) expects {-95, 95}. The offset must not be
// Min32, whose negation does not fit; the lowest one used, -Max32 + 1, does.
constexpr PanPlacement At(std::int32_t offset) {
    return PanPlacement{offset, -offset};
}

// A 400 x 200 box (outer size) throughout; pictures at the resting place start at 5, 5.
const MoveCase MoveCases[] = {
    {"not panning: nothing moves",
     PanState{false, 100, 100},
     {5, 5, 1000, 1000, 400, 200},
     10,
     10,
     std::nullopt,
     std::nullopt},
    {"picture smaller than the box both ways",
     Grab(50, 25),
     {5, 5, 100, 50, 400, 200},
     0,
     0,
     std::nullopt,
     std::nullopt},
    {"picture smaller than the box, dragged right and down",
     Grab(50, 25),
     {5, 5, 100, 50, 400, 200},
     90,
     45,
     std::nullopt,
     std::nullopt},
    {"wider only: the horizontal axis pans, the vertical does not",
     Grab(500, 75),
     {5, 5, 1000, 150, 400, 200},
     400,
     50,
     At(-95),
     std::nullopt},
    {"resting place: 5 pixels left and up are not enough",
     Grab(100, 100),
     {5, 5, 1000, 1000, 400, 200},
     95,
     95,
     std::nullopt,
     std::nullopt},
    {"resting place: the sixth pixel starts both axes",
     Grab(100, 100),
     {5, 5, 1000, 1000, 400, 200},
     94,
     94,
     At(-1),
     At(-1)},
    {"a step that would reach 0 exactly is ignored",
     Grab(100, 100),
     {-10, -10, 1000, 1000, 400, 200},
     110,
     110,
     std::nullopt,
     std::nullopt},
    {"a step beyond 0 is ignored, not clamped to the edge",
     Grab(100, 100),
     {-10, -10, 1000, 1000, 400, 200},
     130,
     125,
     std::nullopt,
     std::nullopt},
    {"one short of 0 is taken",
     Grab(100, 100),
     {-10, -10, 1000, 1000, 400, 200},
     109,
     109,
     At(-1),
     At(-1)},
    {"the outer size is the bound: exactly box - picture is ignored",
     Grab(100, 100),
     {-590, -790, 1000, 1000, 400, 200},
     90,
     90,
     std::nullopt,
     std::nullopt},
    {"the outer size is the bound: one inside it is taken",
     Grab(100, 100),
     {-590, -790, 1000, 1000, 400, 200},
     91,
     91,
     At(-599),
     At(-799)},
    {"a step past the bound is ignored, not clamped to it",
     Grab(100, 100),
     {-590, -790, 1000, 1000, 400, 200},
     50,
     20,
     std::nullopt,
     std::nullopt},
    {"vertical starts from the top the horizontal step left",
     Grab(300, 300),
     {-100, -40, 1000, 1000, 400, 200},
     280,
     310,
     At(-120),
     At(-30)},
    {"horizontal refused, vertical still taken",
     Grab(300, 300),
     {-100, -40, 1000, 1000, 400, 200},
     500,
     290,
     std::nullopt,
     At(-50)},
    {"horizontal taken, vertical refused",
     Grab(300, 300),
     {-100, -40, 1000, 1000, 400, 200},
     290,
     400,
     At(-110),
     std::nullopt},
    {"extreme values do not overflow into a move",
     Grab(Min32, Min32),
     {Max32, Max32, Max32, Max32, 0, 0},
     Max32,
     Max32,
     std::nullopt,
     std::nullopt},
    {"extreme negative steps stay beyond the bound",
     Grab(Max32, Max32),
     {Min32, Min32, Max32, Max32, 0, 0},
     Min32,
     Min32,
     std::nullopt,
     std::nullopt},
    {"the largest picture pans to its last allowed offset",
     Grab(Max32, Max32),
     {0, 0, Max32, Max32, 0, 0},
     1,
     1,
     At(-Max32 + 1),
     At(-Max32 + 1)},
};

class PanMoveTable : public ::testing::TestWithParam<MoveCase> {};

TEST_P(PanMoveTable, GivesTheEndStateOfEachAxis) {
    const MoveCase& c = GetParam();
    const PanStep step = PanMove(c.state, c.geometry, c.x, c.y);
    EXPECT_EQ(step.horizontal, c.horizontal);
    EXPECT_EQ(step.vertical, c.vertical);
}

// Parameterized test names may not hold spaces or punctuation, so the sentence in each case goes
// through TestNameOf first.
INSTANTIATE_TEST_SUITE_P(Cases, PanMoveTable, ::testing::ValuesIn(MoveCases),
                         [](const ::testing::TestParamInfo<MoveCase>& test) {
                             return testing::TestNameOf(test.param.name);
                         });

// A drag from the resting place to the right edge and back, as a run of moves would make
// it: the picture follows the pointer, stops short of the edges, and never leaves the bounds.
TEST(PanMoveSequence, FollowsThePointerAndStopsShortOfBothEdges) {
    PanGeometry geometry{5, 5, 1000, 150, 400, 200};
    const PanState state = Grab(200, 50);
    // The resting left of 5 plus the grab point of 200.
    const int pointerOnBox = 205;  // the pointer's x in the box at the press
    for (int dx = -1; dx >= -700; --dx) {
        // Subtracting the current left turns the box position into picture coordinates, so the sum
        // comes to 5 + dx however far the picture has moved. Steps up to dx = -5 give 0 or more
        // and are dropped, dx = -6 gives -1, and dx = -604 gives -599, the last above 400 - 1000 =
        // -600.
        const PanStep step = PanMove(state, geometry, pointerOnBox + dx - geometry.imageLeft, 50);
        if (step.horizontal) {
            geometry.imageLeft = step.horizontal->offset;
        }
    }
    EXPECT_EQ(geometry.imageLeft, -599);  // the last offset inside the outer-size bound
    // On the way back the first steps are still beyond the bound, so the picture waits until dx =
    // -604 and then follows again. It stops at dx = -6, since dx = -5 would give 0.
    for (int dx = -700; dx <= 0; ++dx) {
        const PanStep step = PanMove(state, geometry, pointerOnBox + dx - geometry.imageLeft, 50);
        if (step.horizontal) {
            geometry.imageLeft = step.horizontal->offset;
        }
    }
    EXPECT_EQ(geometry.imageLeft, -1);  // one short of 0, never back at the resting 5
}

}  // namespace
}  // namespace glyphwell
