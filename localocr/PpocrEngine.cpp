#include "localocr/PpocrEngine.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <exception>
#include <opencv2/imgproc.hpp>
#include <thread>

#include "localocr/CtcDecoding.h"
#include "localocr/EngineFailure.h"
#include "localocr/FreeMemory.h"
#include "localocr/LinePieces.h"
#include "localocr/LocalOcrMessages.h"
#include "localocr/ModelFiles.h"
#include "localocr/ReadingOrder.h"
#include "localocr/RecognitionClasses.h"

namespace glyphwell {
namespace {

std::filesystem::path ModelPath(const std::filesystem::path& folder, std::string_view file) {
    return folder / file;
}

// The folder in the message in UTF-8, whatever the system's code page.
std::string FolderText(const std::filesystem::path& folder) {
    const std::u8string text = std::filesystem::path(folder).make_preferred().u8string();
    return std::string(text.begin(), text.end());
}

template <typename Make>
auto ReadModel(const std::filesystem::path& folder, Make make) {
    try {
        return make();
    } catch (const cv::Exception&) {
        throw EngineFailure{ModelsNotReadMessage(FolderText(folder))};
    }
}

void ThrowWhenPast(std::chrono::steady_clock::time_point deadline) {
    if (std::chrono::steady_clock::now() > deadline) {
        throw EngineFailure{std::string(LocalEngineTimeoutMessage)};
    }
}

BoxExtent ExtentOf(const cv::RotatedRect& box) {
    const cv::Rect2f bounds = box.boundingRect2f();
    return {bounds.x, bounds.y, bounds.x + bounds.width, bounds.y + bounds.height};
}

// The box on the map in the padded picture's pixels.
cv::RotatedRect InPaddedPicture(const cv::RotatedRect& box, const cv::Point2f& scale) {
    if (scale == cv::Point2f(1, 1)) {
        return box;
    }
    std::array<cv::Point2f, 4> corners;
    box.points(corners.data());
    for (cv::Point2f& corner : corners) {
        corner = {corner.x / scale.x, corner.y / scale.y};
    }
    return cv::minAreaRect(std::vector<cv::Point2f>(corners.begin(), corners.end()));
}

// OpenCV's thread count for one stage, put back when it ends.
class OpenCvThreads {
public:
    explicit OpenCvThreads(unsigned threads) : before_(cv::getNumThreads()) {
        cv::setNumThreads(static_cast<int>(threads));
    }
    ~OpenCvThreads() { cv::setNumThreads(before_); }
    OpenCvThreads(const OpenCvThreads&) = delete;
    OpenCvThreads& operator=(const OpenCvThreads&) = delete;

private:
    int before_;
};

// The width a box becomes at the recogniser's height: its cost.
float RecognitionWidth(const cv::RotatedRect& box) {
    const float longer = std::max(box.size.width, box.size.height);
    const float shorter = std::max(1.0f, std::min(box.size.width, box.size.height));
    return longer / shorter;
}

}  // namespace

PpocrEngine::PpocrEngine(const std::filesystem::path& folder, EngineThreads threads)
    : folder_(folder), threads_(threads), detector_(ReadModel(folder, [&] {
          return TextDetector(ModelPath(folder, DetectorModelFile));
      })) {
    HoldLessFreeMemory();
    threads_.lines = std::max(threads_.lines, 1u);
    threads_.detection = std::max(threads_.detection, 1u);
    threads_.keptRecognisers = std::clamp(threads_.keptRecognisers, 1u, threads_.lines);
    for (unsigned i = 0; i < threads_.keptRecognisers; ++i) {
        recognisers_.push_back(ReadRecogniser());
    }
    classes_ = LoadRecognitionClasses(ModelPath(folder, DictionaryFile));
    if (classes_.empty()) {
        throw EngineFailure{ModelsNotReadMessage(FolderText(folder))};
    }
}

std::unique_ptr<LineRecogniser> PpocrEngine::ReadRecogniser() const {
    return ReadModel(folder_, [&] {
        return std::make_unique<LineRecogniser>(ModelPath(folder_, RecogniserModelFile));
    });
}

std::string PpocrEngine::ReadPiece(LineRecogniser& recogniser, const cv::Mat& piece) {
    const cv::Mat scores = recogniser.ClassScores(RecognitionBlob(piece));
    if (static_cast<std::size_t>(scores.cols) != classes_.size()) {
        throw EngineFailure{std::string(LocalEngineFailedMessage)};
    }
    return DecodeGreedyCtc(scores.ptr<float>(), scores.rows, scores.cols, classes_);
}

std::string PpocrEngine::ReadLine(LineRecogniser& recogniser, const cv::Mat& line,
                                  std::chrono::steady_clock::time_point deadline) {
    const cv::Mat scaled = ScaledToRecognitionHeight(line);
    const std::vector<LinePiece> pieces = LinePieces(scaled, MaximumRecognitionWidth);
    if (pieces.size() == 1) {
        return ReadPiece(recogniser, scaled);
    }
    std::string text;
    for (const LinePiece& piece : pieces) {
        ThrowWhenPast(deadline);
        const std::string pieceText =
            ReadPiece(recogniser, scaled.colRange(piece.begin, piece.end));
        if (piece.spaceBefore && !text.empty() && !pieceText.empty()) {
            text += ' ';
        }
        text += pieceText;
    }
    return text;
}

std::vector<std::string> PpocrEngine::ReadLines(const cv::Mat& picture,
                                                const std::vector<cv::RotatedRect>& boxes,
                                                std::chrono::steady_clock::time_point deadline) {
    // The widest lines first, so that no thread is left with a long one at the end; each
    // net's last line is then a short one, whose buffers are what it keeps.
    std::vector<std::size_t> order(boxes.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return RecognitionWidth(boxes[a]) > RecognitionWidth(boxes[b]);
    });
    std::vector<std::string> texts(boxes.size());
    std::atomic<std::size_t> next{0};
    std::atomic<bool> late{false};
    const std::size_t workers = std::min<std::size_t>(threads_.lines, boxes.size());
    std::vector<std::exception_ptr> failures(workers);
    const auto work = [&](std::size_t worker) {
        try {
            // A thread beyond the kept nets reads its own for this press.
            std::unique_ptr<LineRecogniser> own;
            LineRecogniser* recogniser = nullptr;
            if (worker < recognisers_.size()) {
                recogniser = recognisers_[worker].get();
            } else {
                own = ReadRecogniser();
                recogniser = own.get();
            }
            for (std::size_t i = next++; i < order.size() && !late; i = next++) {
                if (std::chrono::steady_clock::now() > deadline) {
                    late = true;
                    break;
                }
                const std::size_t box = order[i];
                texts[box] = ReadLine(*recogniser, CropLine(picture, boxes[box]), deadline);
            }
        } catch (...) {
            failures[worker] = std::current_exception();
            late = true;
        }
    };
    {
        const OpenCvThreads oneEach(1);
        std::vector<std::thread> threads;
        for (std::size_t worker = 1; worker < workers; ++worker) {
            threads.emplace_back(work, worker);
        }
        work(0);
        for (std::thread& thread : threads) {
            thread.join();
        }
    }
    ReturnFreeMemory();
    for (const std::exception_ptr& failure : failures) {
        if (failure) {
            std::rethrow_exception(failure);
        }
    }
    ThrowWhenPast(deadline);
    return texts;
}

PpocrEngine::Lines PpocrEngine::DetectLines(const cv::Mat& bgr,
                                            std::chrono::steady_clock::time_point deadline) {
    ThrowWhenPast(deadline);
    const OpenCvThreads everyCore(threads_.detection);
    const DetectionPicture picture = ForDetection(bgr);
    ThrowWhenPast(deadline);
    const cv::Mat map = detector_.ProbabilityMap(DetectionBlob(picture.input));
    detector_.ReleaseBuffers();
    ThrowWhenPast(deadline);
    Lines lines{picture.padded, {}};
    for (const cv::RotatedRect& box : BoxesOnMap(map)) {
        lines.boxes.push_back(InPaddedPicture(box, picture.scale));
    }
    ThrowWhenPast(deadline);
    return lines;
}

std::string PpocrEngine::Recognise(const cv::Mat& bgr,
                                   std::chrono::steady_clock::time_point deadline) {
    // Each stage takes a bounded time (the detector reads at most ForDetection's area, the
    // recogniser at most MaximumRecognitionWidth), and the deadline is checked between
    // them: a recognition ends within a stage's time of its deadline.
    const Lines found = DetectLines(bgr, deadline);
    const std::vector<cv::RotatedRect>& boxes = found.boxes;
    if (boxes.empty()) {
        return {};
    }
    const std::vector<std::string> texts = ReadLines(found.picture, boxes, deadline);
    std::vector<BoxExtent> extents;
    for (const cv::RotatedRect& box : boxes) {
        extents.push_back(ExtentOf(box));
    }
    std::string result;
    for (const std::vector<std::size_t>& line : LinesInReadingOrder(extents)) {
        std::string text;
        for (const std::size_t box : line) {
            if (texts[box].empty()) {
                continue;
            }
            if (!text.empty()) {
                text += ' ';
            }
            text += texts[box];
        }
        if (!text.empty()) {
            result += text;
            result += '\n';
        }
    }
    return result;
}

}  // namespace glyphwell
