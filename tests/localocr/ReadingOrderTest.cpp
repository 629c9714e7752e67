#include <gtest/gtest.h>

#include <vector>

#include "localocr/ReadingOrder.h"

namespace glyphwell {
namespace {

using Lines = std::vector<std::vector<std::size_t>>;

struct OrderCase {
    const char* label;
    std::vector<BoxExtent> boxes;  // left, top, right, bottom
    Lines lines;
};

void PrintTo(const OrderCase& c, std::ostream* os) {
    *os << c.label;
}

class ReadingOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(ReadingOrder, LinesTopToBottomBoxesLeftToRight) {
    EXPECT_EQ(LinesInReadingOrder(GetParam().boxes), GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, ReadingOrder,
    ::testing::Values(
        OrderCase{"None", {}, {}},
        OrderCase{"LinesGivenBottomUp",
                  {{10, 60, 200, 80}, {10, 35, 200, 55}, {10, 10, 200, 30}},
                  {{2}, {1}, {0}}},
        OrderCase{"BoxesOfOneLineJoinedLeftToRight",
                  {{300, 12, 400, 30}, {10, 10, 120, 30}, {150, 11, 260, 31}},
                  {{1, 2, 0}}},
        // A slightly slanted line: each box overlaps the next by more than half its
        // height, though the first and the last hardly overlap.
        OrderCase{"ASlantedLineStaysOneLine",
                  {{10, 10, 100, 30}, {110, 16, 200, 36}, {210, 22, 300, 42}},
                  {{0, 1, 2}}},
        // Lines set close together: they touch, but overlap by less than half a line.
        OrderCase{"CloseLinesStayApart",
                  {{10, 10, 200, 30}, {10, 26, 200, 46}, {220, 27, 300, 45}},
                  {{0}, {1, 2}}},
        // A small box (a punctuation mark, a superscript) inside a line's height.
        OrderCase{"ASmallBoxJoinsTheLineItSitsIn",
                  {{10, 10, 200, 40}, {205, 30, 215, 40}, {10, 50, 200, 80}},
                  {{0, 1}, {2}}},
        OrderCase{"TwoColumnsReadRowByRow",
                  {{320, 10, 500, 30}, {10, 40, 200, 60}, {10, 10, 200, 30}, {320, 41, 500, 61}},
                  {{2, 0}, {1, 3}}}));

}  // namespace
}  // namespace glyphwell
