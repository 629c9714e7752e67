#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>
#include <vector>

#include "localocr/DetectedBoxes.h"

namespace glyphwell {
namespace {

TEST(Unclipped, GrowsEverySideByAreaTimesRatioOverPerimeter) {
    const struct {
        cv::Size2f size;
        float ratio;
        float growth;  // on each side
    } cases[] = {
        {{100, 10}, 1.5f, 1000 * 1.5f / 220},
        {{100, 10}, 2.0f, 1000 * 2.0f / 220},
        {{20, 20}, 1.8f, 400 * 1.8f / 80},
        {{0, 10}, 1.8f, 0},  // no area: nothing to grow
    };
    for (const auto& c : cases) {
        const cv::RotatedRect box({50, 40}, c.size, 12);
        const cv::RotatedRect grown = Unclipped(box, c.ratio);
        EXPECT_FLOAT_EQ(grown.size.width, c.size.width + 2 * c.growth) << c.size;
        EXPECT_FLOAT_EQ(grown.size.height, c.size.height + 2 * c.growth) << c.size;
        EXPECT_EQ(grown.center, box.center);
        EXPECT_EQ(grown.angle, box.angle);
    }
}

// A probability map of 0.02 with the rectangles filled with the given probability.
cv::Mat MapWith(const std::vector<std::pair<cv::Rect, float>>& regions) {
    cv::Mat map(120, 400, CV_32F, cv::Scalar(0.02));
    for (const auto& [rect, probability] : regions) {
        map(rect).setTo(probability);
    }
    return map;
}

TEST(BoxesOnMap, EachConfidentRegionGrownToItsLine) {
    const cv::Mat map = MapWith({{{20, 10, 300, 12}, 0.95f}, {{20, 60, 150, 14}, 0.8f}});
    std::vector<cv::RotatedRect> boxes = BoxesOnMap(map, {});
    ASSERT_EQ(boxes.size(), 2u);
    std::sort(boxes.begin(), boxes.end(),
              [](const auto& a, const auto& b) { return a.center.y < b.center.y; });
    // The region's outline runs through its outer pixels' centres: 299 x 11 for a 300 x 12
    // region, grown by 299 * 11 * 1.8 / (2 * 310) on each side.
    const cv::Rect2f first = boxes[0].boundingRect2f();
    const float growth = 299.0f * 11.0f * 1.8f / 620.0f;
    EXPECT_NEAR(first.width, 299 + 2 * growth, 0.01);
    EXPECT_NEAR(first.height, 11 + 2 * growth, 0.01);
    EXPECT_NEAR(boxes[0].center.x, 20 + 149.5, 0.01);
    EXPECT_NEAR(boxes[0].center.y, 10 + 5.5, 0.01);
    EXPECT_NEAR(boxes[1].center.y, 60 + 6.5, 0.01);
}

TEST(BoxesOnMap, FaintRegionsAndSpecksAreNoText) {
    const cv::Mat map = MapWith({
        {{20, 10, 300, 12}, 0.45f},  // above the threshold, below the box score
        {{20, 60, 2, 2}, 0.99f},     // a speck
        {{100, 60, 40, 2}, 0.99f},   // a hairline
    });
    EXPECT_TRUE(BoxesOnMap(map, {}).empty());
    BoxSettings lenient;
    lenient.minimumScore = 0.4f;
    EXPECT_EQ(BoxesOnMap(map, lenient).size(), 1u);
}

TEST(BoxesOnMap, TheScoreIsTheMeanInsideTheRectangle) {
    // A region above the threshold whose left half is sure and right half unsure: mean 0.65.
    cv::Mat map = MapWith({{{20, 10, 100, 12}, 0.9f}, {{120, 10, 100, 12}, 0.4f}});
    EXPECT_EQ(BoxesOnMap(map, {}).size(), 1u);
    BoxSettings strict;
    strict.minimumScore = 0.7f;
    EXPECT_TRUE(BoxesOnMap(map, strict).empty());
}

}  // namespace
}  // namespace glyphwell
