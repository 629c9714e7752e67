/*
 * Finds text boxes by cutting the probability map at a threshold, outlining what remains and
 * fitting a rectangle to each outline. The rectangles are tested for size and then for their mean
 * on the original map, and the survivors are grown and tested for size again. No state is kept
 * between calls.
 */
#include "localocr/DetectedBoxes.h"

#include <algorithm>
#include <array>
#include <opencv2/imgproc.hpp>

namespace glyphwell {
namespace {

// The map's mean inside the rectangle.
double MeanInside(const cv::Mat& map, const cv::RotatedRect& box) {
    // Clipped to the map, since a rotated rectangle's bounds may reach past the edge and the view
    // map(bounds) must lie inside.
    const cv::Rect bounds = box.boundingRect() & cv::Rect(0, 0, map.cols, map.rows);
    if (bounds.empty()) {
        return 0;
    }
    std::array<cv::Point2f, 4> corners;
    box.points(corners.data());
    std::array<cv::Point, 4> polygon;
    for (std::size_t i = 0; i < corners.size(); ++i) {
        // Corners move into the coordinates of the clipped bounds, because the mask covers those
        // bounds and not the whole map.
        polygon[i] = cv::Point(cvRound(corners[i].x) - bounds.x, cvRound(corners[i].y) - bounds.y);
    }
    cv::Mat mask = cv::Mat::zeros(bounds.size(), CV_8U);
    cv::fillConvexPoly(mask, polygon.data(), static_cast<int>(polygon.size()), cv::Scalar(1));
    return cv::mean(map(bounds), mask)[0];
}

}  // namespace

cv::RotatedRect Unclipped(const cv::RotatedRect& box, float ratio) {
    const float area = box.size.width * box.size.height;
    const float perimeter = 2 * (box.size.width + box.size.height);
    // A box without extent stays as it is; the division below would be by zero.
    if (perimeter <= 0) {
        return box;
    }
    // A rectangle offset by d has the extent of a rectangle 2d wider and 2d taller (its
    // corners round off, which the minimum-area rectangle of the outline does not keep).
    const float distance = area * ratio / perimeter;
    // With ratio 1.8 a 100 × 20 box has area 2000 and perimeter 240, so the distance is 15 and the
    // result 130 × 50.
    return {box.center, cv::Size2f(box.size.width + 2 * distance, box.size.height + 2 * distance),
            box.angle};
}

std::vector<cv::RotatedRect> BoxesOnMap(const cv::Mat& map, const BoxSettings& settings) {
    CV_Assert(map.type() == CV_32F);
    cv::Mat text;
    cv::threshold(map, text, settings.threshold, 255, cv::THRESH_BINARY);
    // findContours takes 8-bit pixels in this mode, while the threshold left floats of 0 and 255.
    text.convertTo(text, CV_8U);
    std::vector<std::vector<cv::Point>> regions;
    // RETR_LIST gives the outlines of holes as well, and they pass through the same tests as outer
    // ones.
    cv::findContours(text, regions, cv::RETR_LIST, cv::CHAIN_APPROX_SIMPLE);
    std::vector<cv::RotatedRect> boxes;
    for (const std::vector<cv::Point>& region : regions) {
        const cv::RotatedRect core = cv::minAreaRect(region);
        if (std::min(core.size.width, core.size.height) < settings.minimumSide) {
            continue;
        }
        if (MeanInside(map, core) < settings.minimumScore) {
            continue;
        }
        const cv::RotatedRect grown = Unclipped(core, settings.unclipRatio);
        // By default a 3 × 3 core grows by 1.35 on each side to 5.7 and passes the bound of 5; a
        // smaller ratio can fail here.
        if (std::min(grown.size.width, grown.size.height) < settings.minimumSide + 2) {
            continue;
        }
        boxes.push_back(grown);
    }
    return boxes;
}

}  // namespace glyphwell
