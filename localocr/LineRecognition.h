#pragma once

#include <filesystem>
#include <opencv2/core.hpp>
#include <opencv2/dnn.hpp>
#include <string>
#include <vector>

namespace glyphwell {

// The box's pixels straightened into an upright picture, its longer sides across when
// they lie nearer the horizontal. Out of the picture, its edge pixels repeat.
cv::Mat CropLine(const cv::Mat& bgr, const cv::RotatedRect& box);

// The recogniser's input tensor (1 x 3 x 48 x W) for a line picture: scaled to 48 pixels
// high with its aspect kept, values (x / 255 - 0.5) / 0.5, and padded with zeros on the
// right to at least 320 across, the width the model was trained on.
cv::Mat RecognitionBlob(const cv::Mat& line);

// PP-OCRv4's SVTR-LCNet line recogniser on OpenCV's DNN module, read once and kept. One
// line at a time (OpenCV 4.6 cannot run it on a batch); one instance a thread.
class LineRecogniser {
public:
    // Throws cv::Exception when the model cannot be read.
    explicit LineRecogniser(const std::filesystem::path& model);

    // The class scores: steps x classes floats, step after step.
    cv::Mat ClassScores(const cv::Mat& blob);

private:
    cv::dnn::Net net_;
};

}  // namespace glyphwell
