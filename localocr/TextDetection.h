#pragma once

#include <filesystem>
#include <opencv2/core.hpp>
#include <opencv2/dnn.hpp>
#include <string>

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

// PP-OCRv4's DB text detector on OpenCV's DNN module, read once and kept. Its last step, a
// 2x2 transposed convolution with a stride of 2 and a sigmoid, is computed here: OpenCV 4.6's
// transposed convolution reads past its buffers at some input shapes (4096x512, 9536x96),
// which ends the program. With that stride the 2x2 blocks do not overlap, so each pixel of
// the map is one weighted sum of the features beneath it.
class TextDetector {
public:
    // Throws cv::Exception when the model cannot be read, or does not end as described.
    explicit TextDetector(const std::filesystem::path& model);

    // The probability that each pixel is text, one float a pixel of the blob's picture.
    cv::Mat ProbabilityMap(const cv::Mat& blob);

    // Lets the net's buffers for the last picture go (hundreds of MB for a full screen):
    // OpenCV keeps them for a next picture of the same size, and plans new ones for a
    // picture of another size, here the smallest.
    void ReleaseBuffers();

private:
    cv::dnn::Net net_;
    std::string features_;  // the layer the last step reads: 1 x C x H/2 x W/2
    cv::Mat weights_;       // C x 1 x 2 x 2
    float bias_ = 0;
};

}  // namespace glyphwell
