#pragma once

#include <opencv2/core.hpp>
#include <vector>

namespace glyphwell {

// How text regions are read off the detector's probability map.
struct BoxSettings {
    float threshold = 0.3f;     // a pixel with a higher probability is text
    float minimumScore = 0.6f;  // the mean probability inside a kept box
    float unclipRatio = 1.8f;   // how far a box grows: area × ratio / perimeter on each side
    float minimumSide = 3.0f;   // smaller regions are specks, not text
};

// The text boxes on a probability map (one float a pixel): each region above the threshold
// as its minimum-area rectangle, kept when the map's mean inside that rectangle reaches the
// minimum score, then grown by Unclipped. In map pixels.
std::vector<cv::RotatedRect> BoxesOnMap(const cv::Mat& map, const BoxSettings& settings = {});

// The rectangle with its outline moved outwards by area × ratio / perimeter: the detector
// marks only the core of each text line, and this gives back the line's full extent.
cv::RotatedRect Unclipped(const cv::RotatedRect& box, float ratio);

}  // namespace glyphwell
