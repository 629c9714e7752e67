#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

#include "common/Errors.h"
#include "localocr/ColourPicture.h"
#include "localocr/LocalOcrMessages.h"
#include "localocr/LocalRecognizer.h"
#include "localocr/ModelFiles.h"
#include "localocr/ModelFolder.h"
#include "localocr/PpocrModule.h"
#include "tests/localocr/Corpus.h"
#include "tests/support/TemporaryFolder.h"

namespace glyphwell {
namespace {

using testing::CharacterAccuracy;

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
    const GlyphwellOcrRequest request{pixels.data(), width,          height, width * bytesPerPixel,
                                      bytesPerPixel, folder.c_str(), "",     deadline};
    std::string text;
    const int status = glyphwell_ocr_recognize_v2(
        &request,
        [](void* context, const char* data, std::size_t size) {
            static_cast<std::string*>(context)->assign(data, size);
        },
        &text);
    return {status, text};
}

class LocalRecognition : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = new glyphwell::testing::TemporaryFolder;
        capture_ = new testing::CorpusPicture(testing::RenderCapture(folder_->Path()));
    }
    static void TearDownTestSuite() {
        delete capture_;
        delete folder_;
    }
    static glyphwell::testing::TemporaryFolder* folder_;
    static testing::CorpusPicture* capture_;
    const LocalRecognizer linked_{&glyphwell_ocr_recognize_v2};
    const std::string models_ = FindModelFolder(ModelFolderCandidates()).string();
};
glyphwell::testing::TemporaryFolder* LocalRecognition::folder_ = nullptr;
testing::CorpusPicture* LocalRecognition::capture_ = nullptr;

TEST_F(LocalRecognition, ReadsACaptureLineByLineInReadingOrder) {
    const std::vector<std::string> lines = linked_.Recognise(capture_->picture);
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
        grey[i] = colour.pixels[3 * i + 1];
    }
    const auto [status, text] = Call(grey, colour.width, colour.height, 1, models_);
    ASSERT_EQ(status, GlyphwellOcrRecognised) << text;
    EXPECT_NE(text.find("今天天气很好"), std::string::npos) << text;
}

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
    huge.pixels.assign(huge.Stride() * huge.height, 0xFF);
    EXPECT_EQ(MessageOf(linked_, huge),
              "图片过大（16000×16000），本地识别最多处理 5000 万像素，请截取较小的区域。");
}

TEST_F(LocalRecognition, AStripeLongerThanTheLongestSideIsRefusedWithItsReason) {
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

// Off while the engine ends the process inside OpenCV's DNN module for pictures 10000 or
// more pixels wide (10000 × 60, 16000 × 60, 11520 × 2160 all do; 9000 × 60 does not).
TEST_F(LocalRecognition, DISABLED_AStripeUpToTheLongestSideIsRead) {
    // A word-sized block at each end of a 32000-pixel stripe.
    PreviewBitmap stripe = PreviewBitmap::White32(32'000, 60);
    for (int y = 20; y < 40; ++y) {
        for (int x : {10, 31'900}) {
            std::fill_n(stripe.Row(y) + 4 * x, 4 * 80, std::uint8_t{0});
        }
    }
    EXPECT_NO_THROW(linked_.Recognise(stripe));
}

TEST_F(LocalRecognition, TheDeadlineEndsARecognitionWithTheTimeoutMessage) {
    const ColourPicture colour = ToColourOnWhite(capture_->picture);
    const auto [status, text] = Call(colour.pixels, colour.width, colour.height, 3, models_, 1);
    EXPECT_EQ(status, GlyphwellOcrFailed);
    EXPECT_EQ(text, LocalEngineTimeoutMessage);
}

TEST_F(LocalRecognition, DamagedModelsGiveAMessageAndGoodOnesWorkAfterwards) {
    const glyphwell::testing::TemporaryFolder damaged;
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
        ++lines;
    }
    EXPECT_EQ(lines, 6623u);
}

}  // namespace
}  // namespace glyphwell
