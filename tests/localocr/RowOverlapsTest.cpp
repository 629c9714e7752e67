/*
 * Checks that boxes overlapping sideways in one row are cut apart at the middle of the overlap,
 * and that other boxes are left as they are.
 */
#include <gtest/gtest.h>

#include <vector>

#include "localocr/RowOverlaps.h"

namespace glyphwell {
namespace {

// Plain lists of floats let EXPECT_EQ compare all four sides and print them when they differ.
std::vector<std::vector<float>> Sides(const std::vector<BoxExtent>& boxes) {
    std::vector<std::vector<float>> sides;
    for (const BoxExtent& e : boxes) {
        sides.push_back({e.left, e.top, e.right, e.bottom});
    }
    return sides;
}

TEST(RowOverlaps, ArePartedInTheMiddle) {
    // In the first case the overlap runs from 40 to 60, so both boxes now meet at 50. Boxes
    // sharing just 10 of their 40 px of height, or lying one inside the other, stay unchanged.
    const struct {
        const char* label;
        std::vector<BoxExtent> boxes;
        std::vector<BoxExtent> parted;
    } cases[] = {
        {"two pieces of one line",
         {{0, 0, 60, 40}, {40, 2, 300, 42}},
         {{0, 0, 50, 40}, {50, 2, 300, 42}}},
        {"apart already", {{0, 0, 60, 40}, {70, 0, 300, 40}}, {{0, 0, 60, 40}, {70, 0, 300, 40}}},
        {"on two rows", {{0, 0, 60, 40}, {40, 30, 300, 70}}, {{0, 0, 60, 40}, {40, 30, 300, 70}}},
        {"one inside the other",
         {{0, 0, 300, 40}, {40, 0, 60, 40}},
         {{0, 0, 300, 40}, {40, 0, 60, 40}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Sides(WithoutRowOverlaps(c.boxes)), Sides(c.parted)) << c.label;
    }
}

}  // namespace
}  // namespace glyphwell
