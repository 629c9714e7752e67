#pragma once

#include <filesystem>
#include <opencv2/core.hpp>
#include <opencv2/dnn.hpp>

namespace glyphwell {

// The colour that most pixels on the picture's outer edge have: the background a margin
// is filled with.
cv::Scalar BackgroundColour(const cv::Mat& bgr);

// The picture as the detector reads it: a margin of background all round (text at the
// very edge of a tight crop is otherwise missed), widened to sides that are multiples of
// 32, and scaled down when it would exceed `maximumArea` pixels (scale < 1).
struct DetectionPicture {
    cv::Mat padded;           // the picture in its margin, full size: lines are cut from this
    cv::Mat input;            // what the detector reads: `padded`, or smaller
    cv::Point2f scale{1, 1};  // input pixels per padded pixel, across and down
    cv::Point offset;         // where the picture's top left corner lies in `padded`
};
DetectionPicture ForDetection(const cv::Mat& bgr, int margin = 16, double maximumArea = 2.6e6);

// The detector's input tensor (1 x 3 x H x W) for a B, G, R picture: values 0..1 less the
// ImageNet mean, over its deviation, channel by channel as the model was trained.
cv::Mat DetectionBlob(const cv::Mat& bgr);

// PP-OCRv4's DB text detector on OpenCV's DNN module, read once and kept.
class TextDetector {
public:
    // Throws cv::Exception when the model cannot be read.
    explicit TextDetector(const std::filesystem::path& model);

    // The probability that each pixel is text, one float a pixel of the blob's picture.
    cv::Mat ProbabilityMap(const cv::Mat& blob);

private:
    cv::dnn::Net net_;
};

}  // namespace glyphwell
