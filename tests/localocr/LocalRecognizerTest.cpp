/*
 * Runs local text recognition from end to end on rendered pictures and checks both what is read
 * and how failures are worded. Pictures reach the engine mainly by two routes: through a
 * LocalRecognizer, which returns lines or throws an Error, and through Call, which fills the
 * request by hand so that a test can choose the pixel format, model folder and deadline and see
 * the raw status. One rendered capture with known text is shared by the suite; two tests that
 * provoke a failure read it again to show that the engine still works.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "common/Errors.h"
#include "localocr/ColourPicture.h"
#include "localocr/LineRecognition.h"
#include "localocr/LocalOcrMessages.h"
#include "localocr/LocalRecognizer.h"
#include "localocr/ModelFiles.h"
#include "localocr/ModelFolder.h"
#include "localocr/PpocrEngine.h"
#include "localocr/PpocrModule.h"
#include "tests/localocr/Corpus.h"
#include "tests/support/TemporaryFolder.h"

namespace glyphwell {
namespace {

using testing::CharacterAccuracy;

// Catches just Error, so another exception type fails the test by itself. The fixed text after a
// success turns a missing refusal into a plain string mismatch.
std::string MessageOf(const LocalRecognizer& recognizer, const PreviewBitmap& picture) {
    try {
        recognizer.Recognise(picture);
    } catch (const Error& error) {
        return error.what();
    }
    return "(no error)";
}

// What the module's entry point gives for pixels as the program hands them over.
std::pair<int, std::string> Call(const std::vector<std::uint8_t>& pixels, std::int32_t width,
                                 std::int32_t height, std::int32_t bytesPerPixel,
                                 const std::string& folder, std::int32_t deadline = 60'000) {
    // The row stride is width * bytesPerPixel, so the pixels must be packed without padding
    // between rows. The request borrows the pixel and folder pointers, and both outlive the call.
    const GlyphwellOcrRequest request{pixels.data(), width,          height, width * bytesPerPixel,
                                      bytesPerPixel, folder.c_str(), "",     deadline};
    std::string text;
    // A lambda without captures converts to a plain function pointer, so the result string travels
    // through the context argument. After a failure it holds the message instead of the lines.
    const int status = glyphwell_ocr_recognize_v2(
        &request,
        [](void* context, const char* data, std::size_t size) {
            static_cast<std::string*>(context)->assign(data, size);
        },
        &text);
    return {status, text};
}

// GoogleTest builds a new fixture object for each test, so linked_ and models_ are made anew,
// while the static folder and capture are made once per suite. ExtremeShape inherits these statics
// and, being a suite of its own, sets them up and clears them again; tests must only read them.
class LocalRecognition : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = std::make_unique<glyphwell::testing::TemporaryFolder>();
        capture_ =
            std::make_unique<testing::CorpusPicture>(testing::RenderCapture(folder_->Path()));
    }
    static void TearDownTestSuite() {
        capture_.reset();
        folder_.reset();
    }
    static std::unique_ptr<glyphwell::testing::TemporaryFolder> folder_;
    static std::unique_ptr<testing::CorpusPicture> capture_;
    const LocalRecognizer linked_{&glyphwell_ocr_recognize_v2};
    const std::string models_ = FindModelFolder(ModelFolderCandidates()).string();
};
std::unique_ptr<glyphwell::testing::TemporaryFolder> LocalRecognition::folder_;
std::unique_ptr<testing::CorpusPicture> LocalRecognition::capture_;

TEST_F(LocalRecognition, ReadsACaptureLineByLineInReadingOrder) {
    const std::vector<std::string> lines = linked_.Recognise(capture_->picture);
    // The line count must match before lines are compared by index. The limit for each line is
    // needed beside the one for the whole, because a single badly read line could vanish in the
    // average.
    ASSERT_EQ(lines.size(), capture_->lines.size());
    EXPECT_GE(CharacterAccuracy(lines, capture_->lines), 0.98);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_GE(CharacterAccuracy({lines[i]}, {capture_->lines[i]}), 0.9) << lines[i];
    }
    // No space is left between Chinese characters.
    EXPECT_EQ(lines[0].find("请先 粘"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("Settings"), std::string::npos) << lines[1];
}

TEST_F(LocalRecognition, OpensTheModuleAtTheFirstUseAndKeepsIt) {
    const GlyphwellOcrRecognizeFunction first = LocalOcrEngine();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(LocalOcrEngine(), first);
    const LocalRecognizer loaded;  // the module, through dlopen
    EXPECT_GE(CharacterAccuracy(loaded.Recognise(capture_->picture), capture_->lines), 0.98);
}

TEST_F(LocalRecognition, GreyPixelsAreReadToo) {
    const ColourPicture colour = ToColourOnWhite(capture_->picture);
    std::vector<std::uint8_t> grey(colour.pixels.size() / 3);
    for (std::size_t i = 0; i < grey.size(); ++i) {
        // The middle one of each pixel's three bytes serves as its grey value: pixel 2 takes byte
        // 3 * 2 + 1 = 7.
        grey[i] = colour.pixels[3 * i + 1];
    }
    const auto [status, text] = Call(grey, colour.width, colour.height, 1, models_);
    ASSERT_EQ(status, GlyphwellOcrRecognised) << text;
    EXPECT_NE(text.find("今天天气很好"), std::string::npos) << text;
}

// Zeroes every byte, the fourth of each pixel included, while Black keeps that one, at offsets 3,
// 7, 11 and so on, at 0xFF.
PreviewBitmap Transparent(std::int32_t width, std::int32_t height) {
    PreviewBitmap picture = PreviewBitmap::White32(width, height);
    std::fill(picture.pixels.begin(), picture.pixels.end(), std::uint8_t{0});
    picture.premultipliedAlpha = true;
    return picture;
}

PreviewBitmap Black(std::int32_t width, std::int32_t height) {
    PreviewBitmap picture = PreviewBitmap::White32(width, height);
    for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
        picture.pixels[i] = i % 4 == 3 ? 0xFF : 0;
    }
    return picture;
}

PreviewBitmap Dot(std::int32_t size) {
    PreviewBitmap picture = PreviewBitmap::White32(size, size);
    // Blackens one pixel in the middle: for size 5 that is row 2, byte offset 8. Three bytes are
    // written, so the fourth keeps its value.
    std::fill_n(picture.Row(size / 2) + (size / 2) * 4, 3, std::uint8_t{0});
    return picture;
}

TEST_F(LocalRecognition, PicturesWithoutTextGiveNoLines) {
    for (const PreviewBitmap& picture :
         {PreviewBitmap{}, PreviewBitmap::White32(1, 1), Black(1, 1), Dot(3), Dot(5),
          Transparent(400, 300), PreviewBitmap::White32(640, 480)}) {
        EXPECT_EQ(linked_.Recognise(picture), std::vector<std::string>{})
            << picture.width << "x" << picture.height;
    }
}

TEST_F(LocalRecognition, TinyPicturesWithInkDoNotFail) {
    for (const std::int32_t size : {2, 3, 4, 8}) {
        PreviewBitmap picture = PreviewBitmap::White32(size, size);
        std::fill_n(picture.Row(0), 4, std::uint8_t{0});
        EXPECT_NO_THROW(linked_.Recognise(picture)) << size;
    }
}

TEST_F(LocalRecognition, AHugePictureIsRefusedWithAMessage) {
    PreviewBitmap huge;
    huge.width = 16000;
    huge.height = 16000;
    huge.bitsPerPixel = 1;
    huge.colorTable = {{0, 0, 0, 0}, {255, 255, 255, 0}};
    // At one bit a pixel the picture takes 32 MB, where 32 bits would take 1 GB. Each set bit
    // picks the second table entry, white. Both sides are below 32,000, so the 256 million pixels
    // alone cause the refusal.
    huge.pixels.assign(huge.Stride() * huge.height, 0xFF);
    EXPECT_EQ(MessageOf(linked_, huge),
              "图片过大（16000×16000），本地识别最多处理 5000 万像素，请截取较小的区域。");
}

TEST_F(LocalRecognition, AStripeLongerThanTheLongestSideIsRefusedWithItsReason) {
    // Both shapes stay within 50 million pixels, the first exactly at that number, so the side
    // limit is what refuses them. The first breaks it by its width, the second by its height and
    // by a single pixel.
    for (const auto& [width, height] : {std::pair{50'000, 1'000}, std::pair{1'000, 32'001}}) {
        PreviewBitmap stripe;  // white, one bit a pixel
        stripe.width = width;
        stripe.height = height;
        stripe.bitsPerPixel = 1;
        stripe.colorTable = {{0, 0, 0, 0}, {255, 255, 255, 0}};
        stripe.pixels.assign(stripe.Stride() * stripe.height, 0xFF);
        EXPECT_EQ(MessageOf(linked_, stripe),
                  "图片过长（" + std::to_string(width) + "×" + std::to_string(height) +
                      "），本地识别每边最多处理 32000 像素，请截取较短的区域。");
    }
}

TEST_F(LocalRecognition, AStripeUpToTheLongestSideIsRead) {
    // A word-sized block at each end of a 32000-pixel stripe.
    PreviewBitmap stripe = PreviewBitmap::White32(32'000, 60);
    for (int y = 20; y < 40; ++y) {
        for (int x : {10, 31'900}) {
            // Blackens 80 pixels of four bytes; the second block covers columns 31,900 to 31,979.
            // The blocks are no text, so the test just asks that a side of exactly 32,000 is
            // accepted.
            std::fill_n(stripe.Row(y) + 4 * x, 4 * 80, std::uint8_t{0});
        }
    }
    EXPECT_NO_THROW(linked_.Recognise(stripe));
}

// Pictures of the shapes that OpenCV's DNN module cannot read in one go, wide ones above all.
struct Shape {
    std::int32_t width;
    std::int32_t height;
    bool readable;  // the text is large enough to be read where it lands
};

// GoogleTest requires parameter names to be unique and made of letters, digits and underscores, so
// two entries of equal size would clash.
std::string ShapeName(const ::testing::TestParamInfo<Shape>& shape) {
    return std::to_string(shape.param.width) + "x" + std::to_string(shape.param.height);
}

class ExtremeShape : public LocalRecognition, public ::testing::WithParamInterface<Shape> {};

// The capture's lines copied into a white picture at its top left and bottom right corners,
// cut off where the picture is smaller, and a dot of ink in the middle.
PreviewBitmap WithCaptureAtBothEnds(const PreviewBitmap& capture, std::int32_t width,
                                    std::int32_t height) {
    const ColourPicture text = ToColourOnWhite(capture);
    const std::int32_t textWidth = std::min({text.width, width, 300});
    const std::int32_t textHeight = std::min({text.height, height, 100});
    PreviewBitmap picture = PreviewBitmap::White32(width, height);
    // The second corner follows from the size of the cut text: in a 10,000×60 picture a 300×60
    // piece lands at left 9,700 and top 0. With 2×2 both copies fall on the same place.
    for (const auto& [left, top] :
         {std::pair{0, 0}, std::pair{width - textWidth, height - textHeight}}) {
        for (std::int32_t y = 0; y < textHeight; ++y) {
            for (std::int32_t x = 0; x < textWidth; ++x) {
                std::copy_n(text.Row(y) + 3 * x, 3, picture.Row(top + y) + 4 * (left + x));
            }
        }
    }
    std::fill_n(picture.Row(height / 2) + 4 * (width / 2), 3, std::uint8_t{0});
    return picture;
}

TEST_P(ExtremeShape, IsReadWithoutFailing) {
    const Shape shape = GetParam();
    const PreviewBitmap picture =
        WithCaptureAtBothEnds(capture_->picture, shape.width, shape.height);
    std::vector<std::string> lines;
    ASSERT_NO_THROW(lines = linked_.Recognise(picture));
    if (shape.readable) {
        int found = 0;
        for (const std::string& line : lines) {
            const std::string_view words = "请先粘贴或者导入图片";
            // Counts occurrences and not lines, since both copies may stand in one line of the
            // result. The search goes on behind the last match, and one copy at each end makes
            // two.
            for (auto at = line.find(words); at != std::string::npos;
                 at = line.find(words, at + words.size())) {
                ++found;
            }
        }
        EXPECT_EQ(found, 2) << ::testing::PrintToString(lines);
    }
}

// Every shape is within the limits of 32,000 pixels a side and 50 million in all (7,000×7,000
// makes 49 million), so none may be refused.
INSTANTIATE_TEST_SUITE_P(WideTallHugeAndTiny, ExtremeShape,
                         ::testing::Values(Shape{10'000, 60, true}, Shape{16'000, 60, true},
                                           Shape{32'000, 60, true}, Shape{32'000, 100, true},
                                           Shape{4'096, 640, false}, Shape{16'000, 400, false},
                                           Shape{11'520, 2'160, false}, Shape{32'000, 1'000, false},
                                           Shape{60, 32'000, false}, Shape{1'000, 32'000, false},
                                           Shape{7'000, 7'000, false}, Shape{32'000, 1, false},
                                           Shape{1, 32'000, false}, Shape{2, 2, false}),
                         ShapeName);

TEST_F(LocalRecognition, TheDeadlineEndsARecognitionWithTheTimeoutMessage) {
    const ColourPicture colour = ToColourOnWhite(capture_->picture);
    // The deadline counts in milliseconds, so 1 passes before the models are done. A time-out
    // shares its status with other failures and is told apart by its text.
    const auto [status, text] = Call(colour.pixels, colour.width, colour.height, 3, models_, 1);
    EXPECT_EQ(status, GlyphwellOcrFailed);
    EXPECT_EQ(text, LocalEngineTimeoutMessage);
}

TEST_F(LocalRecognition, ADensePageEndsAtTheDeadlineAndTheEngineReadsTheNextPicture) {
    // Hundreds of lines take seconds even on many idle cores, far longer than this 1 s
    // deadline: the recognition ends with the time-out message (while the lines are read,
    // unless the machine is slow enough to pass it during the detection), the recogniser
    // threads stop, and the engine goes on.
    const glyphwell::testing::TemporaryFolder folder;
    const ColourPicture dense = ToColourOnWhite(testing::RenderDensePage(folder.Path(), 1500));
    const auto [status, text] = Call(dense.pixels, dense.width, dense.height, 3, models_, 1000);
    EXPECT_EQ(status, GlyphwellOcrFailed);
    EXPECT_EQ(text, LocalEngineTimeoutMessage);
    EXPECT_GE(CharacterAccuracy(linked_.Recognise(capture_->picture), capture_->lines), 0.98);
}

TEST_F(LocalRecognition, ALineTooLongForOnePassIsReadPieceByPiece) {
    // 9000 pixels of 16 px text: over 7000 columns at the recogniser's height, read in two
    // passes; through the whole engine, and as one line cut out.
    const glyphwell::testing::TemporaryFolder folder;
    const testing::CorpusPicture line = testing::RenderLongLine(folder.Path(), 9000);
    const std::vector<std::string> lines = linked_.Recognise(line.picture);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_GE(CharacterAccuracy(lines, line.lines), 0.95) << lines[0];
    PpocrEngine engine(models_);
    // The matrix below is a view into these pixels and no copy, so colour must outlive it. The
    // const_cast is there because the cv::Mat constructor takes a non-const pointer.
    const ColourPicture colour = ToColourOnWhite(line.picture);
    // The text's rows, as the detector would box them (16 px text 16 px down the picture).
    const cv::Mat bgr =
        cv::Mat(colour.height, colour.width, CV_8UC3,
                const_cast<std::uint8_t*>(colour.pixels.data()))(cv::Rect(0, 10, colour.width, 30));
    // Guards the test's premise: a line that fits one pass would not be cut, and the checks below
    // would prove nothing about the pieces.
    ASSERT_GT(ScaledToRecognitionHeight(bgr).cols, MaximumRecognitionWidth);
    const std::string text = engine.ReadLine(engine.Recogniser(), bgr);
    EXPECT_GE(CharacterAccuracy({text}, line.lines), 0.95) << text;
    // The cut fell between words: each stays whole.
    for (const char* word : {"quick", "brown", "jumps", "lazy"}) {
        std::size_t count = 0;
        for (std::size_t at = text.find(word); at != std::string::npos;
             at = text.find(word, at + 1)) {
            ++count;
        }
        std::size_t expected = 0;
        for (std::size_t at = line.lines[0].find(word); at != std::string::npos;
             at = line.lines[0].find(word, at + 1)) {
            ++expected;
        }
        // One occurrence of each word may be missing: where the line has 12, 11 pass and 10 fail.
        EXPECT_GE(count + 1, expected) << word << ": " << text;
    }
}

TEST_F(LocalRecognition, DamagedModelsGiveAMessageAndGoodOnesWorkAfterwards) {
    const glyphwell::testing::TemporaryFolder damaged;
    // The files exist under their right names, so it is their contents and not their absence that
    // cause the failure.
    for (const std::string_view file : ModelFiles) {
        std::ofstream(damaged / file) << "not a model";
    }
    const ColourPicture colour = ToColourOnWhite(capture_->picture);
    const auto [status, text] =
        Call(colour.pixels, colour.width, colour.height, 3, damaged.Path().string());
    EXPECT_EQ(status, GlyphwellOcrFailed);
    EXPECT_EQ(text, "本地识别引擎无法读取模型（" + damaged.Path().string() +
                        "），请运行 tools/fetch-models.sh 并重新构建。");
    const auto [again, lines] = Call(colour.pixels, colour.width, colour.height, 3, models_);
    EXPECT_EQ(again, GlyphwellOcrRecognised) << lines;
}

TEST_F(LocalRecognition, TheRealDictionaryFitsTheRecogniser) {
    // 6,623 characters, the blank and the space: the recogniser's 6,625 classes.
    const std::filesystem::path dictionary = std::filesystem::path(models_) / DictionaryFile;
    std::ifstream in(dictionary, std::ios::binary);
    std::size_t lines = 0;
    for (std::string line; std::getline(in, line);) {
        // A last line without a newline is counted too, and a final newline adds none. A file that
        // cannot be opened gives 0 and fails the check.
        ++lines;
    }
    EXPECT_EQ(lines, 6623u);
}

}  // namespace
}  // namespace glyphwell
