/*
 * Reads the text of a picture in two stages. DetectLines finds the boxes and returns them with the
 * padded picture they are measured in; ReadLines crops each box from that picture and shares the
 * crops out among threads, each with a recogniser of its own. Recognise then groups the boxes into
 * blocks and has PageText write them. Boxes, readings, extents and pitches are matched by index
 * throughout, so none may be reordered alone. Calls share the detector and the kept recognisers
 * with no lock here, so one engine should serve one call at a time.
 */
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
#include "localocr/LookAlikes.h"
#include "localocr/ModelFiles.h"
#include "localocr/PageLayout.h"
#include "localocr/PageText.h"
#include "localocr/RecognitionClasses.h"
#include "localocr/RowOverlaps.h"
#include "localocr/WordSpacing.h"

namespace glyphwell {
namespace {

// A box whose upright extent is at most this much larger than itself is upright.
constexpr float UprightAreaShare = 1.03f;

std::filesystem::path ModelPath(const std::filesystem::path& folder, std::string_view file) {
    return folder / file;
}

// The folder in the message in UTF-8, whatever the system's code page.
std::string FolderText(const std::filesystem::path& folder) {
    const std::u8string text = std::filesystem::path(folder).make_preferred().u8string();
    return std::string(text.begin(), text.end());
}

// Runs `make` at once and passes its result on. Only OpenCV's exceptions become the message about
// the models; others go through unchanged.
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

// For a tilted box this is the upright rectangle around it, which is larger than the box.
BoxExtent ExtentOf(const cv::RotatedRect& box) {
    const cv::Rect2f bounds = box.boundingRect2f();
    return {bounds.x, bounds.y, bounds.x + bounds.width, bounds.y + bounds.height};
}

// The box on the map in the padded picture's pixels.
cv::RotatedRect InPaddedPicture(const cv::RotatedRect& box, const cv::Point2f& scale) {
    if (scale == cv::Point2f(1, 1)) {
        return box;
    }
    // Scaling x and y by different amounts turns a tilted rectangle into a parallelogram, so the
    // corners are scaled and a new rectangle is fitted round them. A corner at x = 300 with scale
    // 0.5 goes to 600.
    std::array<cv::Point2f, 4> corners;
    box.points(corners.data());
    for (cv::Point2f& corner : corners) {
        corner = {corner.x / scale.x, corner.y / scale.y};
    }
    return cv::minAreaRect(std::vector<cv::Point2f>(corners.begin(), corners.end()));
}

// A 100 by 20 box tilted by one degree has bounds of about 100.3 by 21.7, an area near 2181
// against a limit of 2060, so it counts as tilted. A quarter turn still counts as upright.
bool IsUpright(const cv::RotatedRect& box) {
    const cv::Rect2f bounds = box.boundingRect2f();
    return bounds.area() <= UprightAreaShare * box.size.area();
}

// Upright boxes with the overlaps between neighbours on a row taken out (RowOverlaps.h);
// tilted ones as they are.
std::vector<cv::RotatedRect> WithoutRowOverlaps(const std::vector<cv::RotatedRect>& boxes) {
    std::vector<BoxExtent> extents;
    for (const cv::RotatedRect& box : boxes) {
        extents.push_back(ExtentOf(box));
    }
    const std::vector<BoxExtent> parted = WithoutRowOverlaps(extents);
    std::vector<cv::RotatedRect> result = boxes;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const BoxExtent& e = parted[i];
        // A box left with no width keeps its old shape, so the result has as many boxes as came
        // in. The rebuilt ones have angle 0, so their width runs along the row.
        if (IsUpright(boxes[i]) && e.right > e.left) {
            result[i] = cv::RotatedRect(cv::Point2f((e.left + e.right) / 2, (e.top + e.bottom) / 2),
                                        cv::Size2f(e.right - e.left, e.bottom - e.top), 0);
        }
    }
    return result;
}

// OpenCV's thread count for one stage, put back when it ends.
class OpenCvThreads {
public:
    // The destructor puts the count back when an exception ends the stage too. The setting belongs
    // to OpenCV as a whole, so two of these must nest, not overlap from different threads.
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
    // A rotated rectangle may have its long side in either width or height, so the sides are
    // compared. 300 by 30 costs 10; the floor of 1 on the shorter side prevents a division by
    // zero.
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
    // Must come before the clamp below, whose upper bound may not be under its lower one. With 4
    // lines, 9 kept recognisers become 4 and 0 become 1.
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

// Worker threads call this at the same time, so it may only read members.
std::unique_ptr<LineRecogniser> PpocrEngine::ReadRecogniser() const {
    return ReadModel(folder_, [&] {
        return std::make_unique<LineRecogniser>(ModelPath(folder_, RecogniserModelFile));
    });
}

std::vector<DecodedCharacter> PpocrEngine::ReadPiece(LineRecogniser& recogniser,
                                                     const cv::Mat& piece) {
    const cv::Mat blob = RecognitionBlob(piece);
    const cv::Mat scores = recogniser.ClassScores(blob);
    // Each column of the scores stands for one class. With a dictionary of another length the
    // columns would be matched to the wrong characters.
    if (static_cast<std::size_t>(scores.cols) != classes_.size()) {
        throw EngineFailure{std::string(LocalEngineFailedMessage)};
    }
    std::vector<DecodedCharacter> characters =
        DecodeGreedyCtcCharacters(scores.ptr<float>(), scores.rows, scores.cols, classes_);
    // Each step covers an equal share of the input's width; given here as the columns of
    // its first and last step, so that the caller needs no model's shape.
    const double stepWidth = static_cast<double>(blob.size[3]) / std::max(1, scores.rows);
    for (DecodedCharacter& character : characters) {
        // With 320 columns and 40 steps, a step is 8 wide: a character on steps 3 to 4 becomes
        // columns 24 to 40. The added 1 makes the last step count in full, so the end is
        // exclusive.
        character.firstStep = static_cast<int>(character.firstStep * stepWidth);
        character.lastStep = static_cast<int>((character.lastStep + 1) * stepWidth);
    }
    return characters;
}

std::string PpocrEngine::ReadLine(LineRecogniser& recogniser, const cv::Mat& line,
                                  std::chrono::steady_clock::time_point deadline) {
    const cv::Mat scaled = ScaledToRecognitionHeight(line);
    std::string text;
    for (const LinePiece& piece : LinePieces(scaled, MaximumRecognitionWidth)) {
        ThrowWhenPast(deadline);
        std::string pieceText;
        for (const DecodedCharacter& character :
             ReadPiece(recogniser, scaled.colRange(piece.begin, piece.end))) {
            pieceText += character.text;
        }
        // Both sides must hold text, so a blank piece brings no space with it.
        if (piece.spaceBefore && !text.empty() && !pieceText.empty()) {
            text += ' ';
        }
        text += pieceText;
    }
    return text;
}

LineReading PpocrEngine::ReadBox(LineRecogniser& recogniser, const cv::Mat& line,
                                 std::chrono::steady_clock::time_point deadline) {
    const cv::Mat scaled = ScaledToRecognitionHeight(line);
    // Brings columns of the scaled line back to pixels of the crop: 600 columns scaled to 400 give
    // 1.5.
    const float toPicture = static_cast<float>(line.cols) / static_cast<float>(scaled.cols);
    LineReading reading;
    reading.height = static_cast<float>(line.rows);
    for (const LinePiece& piece : LinePieces(scaled, MaximumRecognitionWidth)) {
        ThrowWhenPast(deadline);
        for (DecodedCharacter& character :
             ReadPiece(recogniser, scaled.colRange(piece.begin, piece.end))) {
            // ReadPiece counts columns from the piece's own start, so piece.begin is added before
            // scaling: a character at 24 in a piece starting at 100 lies at 124 * 1.5 = 186.
            reading.characters.push_back(
                {std::move(character.text),
                 toPicture * static_cast<float>(piece.begin + character.firstStep),
                 toPicture * static_cast<float>(piece.begin + character.lastStep),
                 std::move(character.runnerUp), character.runnerUpShare});
        }
    }
    // Gaps are taken from the whole line, not from each piece, so they need no offset and are not
    // cut where pieces meet.
    for (const ColumnRun& gap : InkGapColumns(scaled)) {
        reading.gaps.push_back(
            {toPicture * static_cast<float>(gap.begin), toPicture * static_cast<float>(gap.end)});
    }
    ChooseLookAlikes(reading.characters);
    return reading;
}

std::vector<LineReading> PpocrEngine::ReadLines(const cv::Mat& picture,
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
    // Filled by box index, not by reading order. Each box is taken by one worker, so the threads
    // write separate elements and need no lock.
    std::vector<LineReading> texts(boxes.size());
    std::atomic<std::size_t> next{0};
    std::atomic<bool> late{false};
    // More workers than boxes would load recognisers with nothing to read.
    const std::size_t workers = std::min<std::size_t>(threads_.lines, boxes.size());
    std::vector<std::exception_ptr> failures(workers);
    const auto work = [&](std::size_t worker) {
        try {
            // A thread beyond the kept nets reads its own for this press.
            std::unique_ptr<LineRecogniser> own;
            LineRecogniser* recogniser = nullptr;
            // Worker 0 always finds a kept recogniser, since the constructor keeps at least one.
            // No two workers of a call share one.
            if (worker < recognisers_.size()) {
                recogniser = recognisers_[worker].get();
            } else {
                own = ReadRecogniser();
                recogniser = own.get();
            }
            // The atomic counter hands each position out once. Once `late` is set, the others
            // finish the box in hand and stop; a position drawn but not read does not matter,
            // because the call then throws.
            for (std::size_t i = next++; i < order.size() && !late; i = next++) {
                if (std::chrono::steady_clock::now() > deadline) {
                    late = true;
                    break;
                }
                const std::size_t box = order[i];
                texts[box] = ReadBox(*recogniser, CropLine(picture, boxes[box]), deadline);
            }
        } catch (...) {
            // An exception leaving a thread's function would end the process, so it is stored in
            // the worker's own slot for the caller.
            failures[worker] = std::current_exception();
            late = true;
        }
    };
    {
        // The lines already run in parallel, so OpenCV gets one thread to keep workers from
        // competing for cores. The old count returns after the joins.
        const OpenCvThreads oneEach(1);
        std::vector<std::thread> threads;
        for (std::size_t worker = 1; worker < workers; ++worker) {
            threads.emplace_back(work, worker);
        }
        work(0);
        // The workers use this function's locals by reference, so all must end before anything is
        // thrown or returned.
        for (std::thread& thread : threads) {
            thread.join();
        }
    }
    ReturnFreeMemory();
    // With several failures, the lowest worker's is thrown, not necessarily the earliest.
    for (const std::exception_ptr& failure : failures) {
        if (failure) {
            std::rethrow_exception(failure);
        }
    }
    // A worker that stops at the deadline stores no exception and leaves readings empty. The clock
    // never runs backwards, so this check is sure to throw then, and no partial page is returned.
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
    // The boxes are in the padded picture's pixels, not in those of `bgr`, so crops must be made
    // from the picture returned here.
    Lines lines{picture.padded, {}};
    for (const cv::RotatedRect& box : BoxesOnMap(map)) {
        lines.boxes.push_back(InPaddedPicture(box, picture.scale));
    }
    // Done after scaling, so that overlaps are measured in the pixels the crops use.
    lines.boxes = WithoutRowOverlaps(lines.boxes);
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
    // A picture with no boxes gives empty text, not a failure, and starts no recogniser.
    if (boxes.empty()) {
        return {};
    }
    const std::vector<LineReading> readings = ReadLines(found.picture, boxes, deadline);
    std::vector<BoxExtent> extents;
    for (const cv::RotatedRect& box : boxes) {
        extents.push_back(ExtentOf(box));
    }
    std::vector<PitchEstimate> pitches;
    for (const LineReading& reading : readings) {
        pitches.push_back(CharacterPitch(reading));
    }
    return PageText(BlocksInReadingOrder(extents, pitches), extents, readings);
}

}  // namespace glyphwell
