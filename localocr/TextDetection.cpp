/*
 * Prepares a picture for the text detector and runs the net on it. ForDetection pads and if need
 * be shrinks the picture, DetectionBlob normalises its values, and ProbabilityMap returns the
 * net's output as a matrix of its own. Sides are kept at multiples of 32 throughout.
 */
#include "localocr/TextDetection.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <opencv2/imgproc.hpp>
#include <tuple>

namespace glyphwell {
namespace {

// 33 gives 64 / 32 * 32 = 64, while 32 stays 32.
int RoundUpTo32(int side) {
    return (side + 31) / 32 * 32;
}

}  // namespace

// The commonest colour on the picture's edge; on a tie the smallest in B, G, R order wins, as the
// map is sorted. The picture must have at least one pixel.
cv::Scalar BackgroundColour(const cv::Mat& bgr) {
    std::map<std::tuple<int, int, int>, int> counts;
    const auto count = [&](int x, int y) {
        const cv::Vec3b& pixel = bgr.at<cv::Vec3b>(y, x);
        ++counts[{pixel[0], pixel[1], pixel[2]}];
    };
    for (int x = 0; x < bgr.cols; ++x) {
        count(x, 0);
        count(x, bgr.rows - 1);
    }
    // Starts at 1 and stops before the last row, as the corners are already counted.
    for (int y = 1; y + 1 < bgr.rows; ++y) {
        count(0, y);
        count(bgr.cols - 1, y);
    }
    const auto most =
        std::max_element(counts.begin(), counts.end(),
                         [](const auto& a, const auto& b) { return a.second < b.second; });
    const auto [blue, green, red] = most->first;
    return {static_cast<double>(blue), static_cast<double>(green), static_cast<double>(red)};
}

DetectionPicture ForDetection(const cv::Mat& bgr, int margin, double maximumArea) {
    DetectionPicture picture;
    const int width = RoundUpTo32(bgr.cols + 2 * margin);
    const int height = RoundUpTo32(bgr.rows + 2 * margin);
    picture.offset = {margin, margin};
    // The right and bottom borders take up the rounding: 100 pixels with a margin of 10 become
    // 128, with 10 on the left and 18 on the right.
    cv::copyMakeBorder(bgr, picture.padded, margin, height - bgr.rows - margin, margin,
                       width - bgr.cols - margin, cv::BORDER_CONSTANT, BackgroundColour(bgr));
    const double area = static_cast<double>(width) * height;
    if (area <= maximumArea) {
        picture.input = picture.padded;
        return picture;
    }
    // The square root spreads the reduction over both sides. With a maximum of 1,000,000, 2048 x
    // 2048 gives 1000 a side, rounded down to 992, so the area stays within the limit unless the
    // minimum of 32 applies.
    const double factor = std::sqrt(maximumArea / area);
    const int smallWidth = std::max(32, static_cast<int>(width * factor) / 32 * 32);
    const int smallHeight = std::max(32, static_cast<int>(height * factor) / 32 * 32);
    cv::resize(picture.padded, picture.input, cv::Size(smallWidth, smallHeight), 0, 0,
               cv::INTER_AREA);
    // Taken from the rounded sizes, here 992 / 2048, so that boxes map back exactly.
    picture.scale = {static_cast<float>(smallWidth) / width,
                     static_cast<float>(smallHeight) / height};
    return picture;
}

cv::Mat DetectionBlob(const cv::Mat& bgr) {
    cv::Mat values;
    bgr.convertTo(values, CV_32FC3, 1.0 / 255);
    // PaddleOCR feeds the picture as OpenCV reads it, B first, with the ImageNet values
    // listed for R, G, B: the model was trained that way.
    cv::subtract(values, cv::Scalar(0.485, 0.456, 0.406), values);
    cv::divide(values, cv::Scalar(0.229, 0.224, 0.225), values);
    return cv::dnn::blobFromImage(values);
}

TextDetector::TextDetector(const std::filesystem::path& model)
    : net_(cv::dnn::readNetFromONNX(model.string())) {}

cv::Mat TextDetector::ProbabilityMap(const cv::Mat& blob) {
    net_.setInput(blob);
    const cv::Mat output = net_.forward();  // 1 x 1 x H x W
    // The matrix built on the pointer does not own its values; clone() copies them before `output`
    // goes and the next run can overwrite them.
    return cv::Mat(output.size[2], output.size[3], CV_32F, const_cast<float*>(output.ptr<float>()))
        .clone();
}

}  // namespace glyphwell
