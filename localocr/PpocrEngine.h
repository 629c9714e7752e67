#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <opencv2/core.hpp>
#include <string>
#include <vector>

#include "localocr/DetectedBoxes.h"
#include "localocr/LineRecognition.h"
#include "localocr/TextDetection.h"

namespace glyphwell {

// The built-in recogniser's engine: PaddleOCR's PP-OCRv4 mobile detector finds the text
// lines, its recogniser reads each, and the lines come out in reading order. The models
// are read once and kept; lines are read on up to two threads at once.
class PpocrEngine {
public:
    // Reads the models in the folder (ModelFiles.h). Throws EngineFailure when it cannot.
    explicit PpocrEngine(const std::filesystem::path& folder);

    // The text of a B, G, R picture: its lines in reading order, each followed by '\n',
    // the boxes of one visual line joined by a space. Throws EngineFailure with
    // LocalEngineTimeoutMessage when the deadline passes first.
    std::string Recognise(const cv::Mat& bgr, std::chrono::steady_clock::time_point deadline);

    // The pieces, for tests that hold them to a reference.
    TextDetector& Detector() { return detector_; }
    LineRecogniser& Recogniser() { return *recognisers_.front(); }
    const std::vector<std::string>& Classes() const { return classes_; }
    std::string ReadLine(LineRecogniser& recogniser, const cv::Mat& line);

private:
    std::vector<std::string> ReadLines(const cv::Mat& picture,
                                       const std::vector<cv::RotatedRect>& boxes,
                                       std::chrono::steady_clock::time_point deadline);

    TextDetector detector_;
    std::vector<std::unique_ptr<LineRecogniser>> recognisers_;
    std::vector<std::string> classes_;
};

}  // namespace glyphwell
