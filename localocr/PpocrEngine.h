#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <opencv2/core.hpp>
#include <string>
#include <vector>

#include "localocr/CtcDecoding.h"
#include "localocr/DetectedBoxes.h"
#include "localocr/EngineThreads.h"
#include "localocr/LineReading.h"
#include "localocr/LineRecognition.h"
#include "localocr/TextDetection.h"

namespace glyphwell {

// The built-in recogniser's engine: PaddleOCR's PP-OCRv4 mobile detector finds the text
// lines, its recogniser reads each, and the lines come out in reading order. The models
// are read once and kept; whole lines are read in parallel, by the rule of EngineThreads.h.
class PpocrEngine {
public:
    // Reads the models in the folder (ModelFiles.h). Throws EngineFailure when it cannot.
    explicit PpocrEngine(const std::filesystem::path& folder,
                         EngineThreads threads = EngineThreadsFor(UsableCores()));

    // The text of a B, G, R picture: its blocks in reading order (PageLayout.h), each line
    // followed by '\n', blocks parted by PageText.h's BlockBreakLine. Throws EngineFailure with
    // LocalEngineTimeoutMessage when the deadline passes first.
    std::string Recognise(const cv::Mat& bgr, std::chrono::steady_clock::time_point deadline);

    // The boxes of the text lines, on the picture in its margin that the lines are cut from.
    struct Lines {
        cv::Mat picture;
        std::vector<cv::RotatedRect> boxes;
    };
    Lines DetectLines(const cv::Mat& bgr, std::chrono::steady_clock::time_point deadline);

    // What each box reads, the lines read in parallel (EngineThreads.h).
    std::vector<LineReading> ReadLines(const cv::Mat& picture,
                                       const std::vector<cv::RotatedRect>& boxes,
                                       std::chrono::steady_clock::time_point deadline);

    // The pieces, for tests that hold them to a reference.
    TextDetector& Detector() { return detector_; }
    LineRecogniser& Recogniser() { return *recognisers_.front(); }
    const std::vector<std::string>& Classes() const { return classes_; }
    // One line's text; a line wider than the recogniser reads in one pass is read piece by
    // piece (LinePieces.h), the deadline checked between them.
    std::string ReadLine(LineRecogniser& recogniser, const cv::Mat& line,
                         std::chrono::steady_clock::time_point deadline =
                             std::chrono::steady_clock::time_point::max());

    // One box's characters in place, with the gaps in its ink, in the line picture's pixels.
    LineReading ReadBox(LineRecogniser& recogniser, const cv::Mat& line,
                        std::chrono::steady_clock::time_point deadline =
                            std::chrono::steady_clock::time_point::max());

private:
    // A piece's characters, their steps counted in the piece's columns at the recogniser's
    // height.
    std::vector<DecodedCharacter> ReadPiece(LineRecogniser& recogniser, const cv::Mat& piece);

    std::unique_ptr<LineRecogniser> ReadRecogniser() const;

    std::filesystem::path folder_;
    EngineThreads threads_;
    TextDetector detector_;
    std::vector<std::unique_ptr<LineRecogniser>> recognisers_;  // the kept ones
    std::vector<std::string> classes_;
};

}  // namespace glyphwell
