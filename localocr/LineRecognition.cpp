/*
 * Carries one text line from the picture to the network's scores. CropLine cuts a rotated box out
 * upright, RecognitionBlob scales and normalises it into a tensor, and LineRecogniser runs the net
 * on that tensor. The net keeps its input and output between calls, so one instance must not be
 * used by two threads at once.
 */
#include "localocr/LineRecognition.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <opencv2/imgproc.hpp>

#include "localocr/EngineLayers.h"
#include "localocr/OnnxModel.h"

namespace glyphwell {
namespace {

constexpr int InputHeight = 48;
constexpr int MinimumInputWidth = 320;

float Distance(const cv::Point2f& a, const cv::Point2f& b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

// The rectangle's corners as top left, top right, bottom right, bottom left.
std::array<cv::Point2f, 4> OrderedCorners(const cv::RotatedRect& box) {
    std::array<cv::Point2f, 4> corners;
    box.points(corners.data());
    // Sorting by x puts the two left corners first and the two right ones last; each pair is then
    // ordered by y, which grows downwards.
    std::sort(corners.begin(), corners.end(),
              [](const cv::Point2f& a, const cv::Point2f& b) { return a.x < b.x; });
    if (corners[0].y > corners[1].y) {
        std::swap(corners[0], corners[1]);  // left pair: top, then bottom
    }
    if (corners[2].y > corners[3].y) {
        std::swap(corners[2], corners[3]);  // right pair: top, then bottom
    }
    // Clockwise from the top left, the order of the target corners in CropLine; a different order
    // would mirror or turn the text.
    return {corners[0], corners[2], corners[3], corners[1]};
}

}  // namespace

cv::Mat CropLine(const cv::Mat& bgr, const cv::RotatedRect& box) {
    const std::array<cv::Point2f, 4> corners = OrderedCorners(box);
    // Opposite edges can differ slightly by rounding, so the longer one counts; at least 1 keeps
    // the warped picture from being empty.
    const int width = std::max(
        1, cvRound(std::max(Distance(corners[0], corners[1]), Distance(corners[3], corners[2]))));
    const int height = std::max(
        1, cvRound(std::max(Distance(corners[0], corners[3]), Distance(corners[1], corners[2]))));
    const std::array<cv::Point2f, 4> target{cv::Point2f(0, 0), cv::Point2f(width, 0),
                                            cv::Point2f(width, height), cv::Point2f(0, height)};
    const cv::Mat transform = cv::getPerspectiveTransform(corners.data(), target.data());
    cv::Mat line;
    cv::warpPerspective(bgr, line, transform, cv::Size(width, height), cv::INTER_CUBIC,
                        cv::BORDER_REPLICATE);
    return line;
}

cv::Mat ScaledToRecognitionHeight(const cv::Mat& line) {
    const int width = std::max(
        1, static_cast<int>(std::ceil(InputHeight * static_cast<double>(line.cols) / line.rows)));
    cv::Mat scaled;
    cv::resize(line, scaled, cv::Size(width, InputHeight), 0, 0, cv::INTER_LINEAR);
    return scaled;
}

cv::Mat RecognitionBlob(const cv::Mat& line) {
    const cv::Mat scaled = ScaledToRecognitionHeight(line);
    const int width = scaled.cols;
    cv::Mat values(InputHeight, std::max(width, MinimumInputWidth), CV_32FC3, cv::Scalar::all(0));
    // A view into the left part of values, not a copy. Its size and type already match what
    // convertTo produces, so the pixels are written straight into values and the columns to the
    // right stay zero.
    cv::Mat text = values(cv::Rect(0, 0, width, InputHeight));
    // Maps 0 to -1 and 255 to 1, so the zero padding amounts to a middle grey.
    scaled.convertTo(text, CV_32FC3, 1.0 / 127.5, -1.0);
    return cv::dnn::blobFromImage(values);
}

namespace {

cv::dnn::Net ReadRecogniserModel(const std::filesystem::path& model) {
    RegisterEngineLayers();  // the rewritten model names the engine's own layers
    return ReadOnnxModel(model);
}

}  // namespace

LineRecogniser::LineRecogniser(const std::filesystem::path& model)
    : net_(ReadRecogniserModel(model)) {}

cv::Mat LineRecogniser::ClassScores(const cv::Mat& blob) {
    net_.setInput(blob);
    const cv::Mat output = net_.forward();  // 1 x steps x classes
    // The matrix only wraps the net's output buffer, which the next forward may overwrite; the
    // clone gives the caller scores of its own.
    return cv::Mat(output.size[1], output.size[2], CV_32F, const_cast<float*>(output.ptr<float>()))
        .clone();
}

}  // namespace glyphwell
