#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>

#include "common/Errors.h"
#include "localocr/LanguageData.h"
#include "localocr/LocalRecognizer.h"
#include "localocr/TesseractModule.h"
#include "tests/localocr/Corpus.h"
#include "tests/support/TemporaryFolder.h"

namespace glyphwell {
namespace {

using testing::CharacterAccuracy;

// Sets an environment variable for the life of the object, then restores it.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            old_ = old;
        }
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnvironment() {
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

std::string MessageOf(const LocalRecognizer& recognizer, const PreviewBitmap& picture) {
    try {
        recognizer.Recognise(picture);
    } catch (const Error& error) {
        return error.what();
    }
    return "(no error)";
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
    const LocalRecognizer linked_{&glyphwell_ocr_recognize_v1};
};
glyphwell::testing::TemporaryFolder* LocalRecognition::folder_ = nullptr;
testing::CorpusPicture* LocalRecognition::capture_ = nullptr;

TEST_F(LocalRecognition, ReadsACaptureLineByLineInReadingOrder) {
    const std::vector<std::string> lines = linked_.Recognise(capture_->picture);
    ASSERT_EQ(lines.size(), capture_->lines.size());
    EXPECT_GE(CharacterAccuracy(lines, capture_->lines), 0.95);
    // No space is left between Chinese characters; Latin words keep theirs.
    EXPECT_EQ(lines[0].find("请先 粘"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("Settings"), std::string::npos) << lines[1];
    EXPECT_NE(lines[1].find(" Settings "), std::string::npos) << lines[1];
}

TEST_F(LocalRecognition, OpensTheModuleAtTheFirstUseAndKeepsIt) {
    const GlyphwellOcrRecognizeFunction first = LocalOcrEngine();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(LocalOcrEngine(), first);
    const LocalRecognizer loaded;  // the module, through dlopen
    EXPECT_GE(CharacterAccuracy(loaded.Recognise(capture_->picture), capture_->lines), 0.95);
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

TEST_F(LocalRecognition, AStripeLongerThanTheEngineTakesIsRefusedWithItsReason) {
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
    // A word-sized block at each end of a 32000-pixel stripe: the engine gets it whole.
    PreviewBitmap stripe = PreviewBitmap::White32(32'000, 60);
    for (int y = 20; y < 40; ++y) {
        for (int x : {10, 31'900}) {
            std::fill_n(stripe.Row(y) + 4 * x, 4 * 80, std::uint8_t{0});
        }
    }
    EXPECT_NO_THROW(linked_.Recognise(stripe));
}

TEST_F(LocalRecognition, MissingLanguageDataNamesThePackage) {
    const glyphwell::testing::TemporaryFolder data;
    const ScopedEnvironment prefix("TESSDATA_PREFIX", data.Path().string());
    EXPECT_EQ(MessageOf(linked_, capture_->picture), "本地识别缺少语言数据 " +
                                                         (data / "chi_sim.traineddata").string() +
                                                         "，请安装软件包 tesseract-ocr-chi-sim。");
    std::filesystem::copy_file(
        std::filesystem::path(GLYPHWELL_TESSDATA_FOLDER) / "chi_sim.traineddata",
        data / "chi_sim.traineddata");
    EXPECT_EQ(MessageOf(linked_, capture_->picture), "本地识别缺少语言数据 " +
                                                         (data / "eng.traineddata").string() +
                                                         "，请安装软件包 tesseract-ocr-eng。");
}

TEST_F(LocalRecognition, DamagedLanguageDataGivesAMessage) {
    const glyphwell::testing::TemporaryFolder data;
    for (const char* file : {"chi_sim.traineddata", "eng.traineddata"}) {
        std::ofstream(data / file) << "not a model";
    }
    const ScopedEnvironment prefix("TESSDATA_PREFIX", data.Path().string());
    EXPECT_EQ(MessageOf(linked_, capture_->picture),
              "本地识别引擎无法读取语言数据（" + data.Path().string() +
                  "），请重新安装软件包 tesseract-ocr-chi-sim 和 tesseract-ocr-eng。");
}

TEST(LanguageData, TessdataPrefixIsHonoured) {
    {
        const ScopedEnvironment prefix("TESSDATA_PREFIX", "/some/folder");
        EXPECT_EQ(LanguageDataFolder(), std::filesystem::path("/some/folder"));
    }
    const ScopedEnvironment empty("TESSDATA_PREFIX", "");
    EXPECT_EQ(LanguageDataFolder(), std::filesystem::path(GLYPHWELL_TESSDATA_FOLDER));
}

}  // namespace
}  // namespace glyphwell
