// The rewritten models held to the original ones. Two of the ways OpenCV 4.6 can run these
// graphs wrong give plausible numbers and no error (a detector reused on a second picture
// size, a layer scaling along the wrong axis), so the engine's outputs on its own inputs
// for a few screen pictures are compared with what ONNX Runtime gives for the original
// model files on the same inputs, stored beside the pictures in oracle/ and remade by
// oracle/remake_references.sh (which runs DISABLED_WriteEngineInputs below).
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <opencv2/core.hpp>
#include <string>
#include <vector>

#include "imaging/PictureFile.h"
#include "localocr/ColourPicture.h"
#include "localocr/LineRecognition.h"
#include "localocr/ModelFolder.h"
#include "localocr/PpocrEngine.h"
#include "localocr/TextDetection.h"
#include "tests/support/TensorFile.h"

namespace glyphwell {
namespace {

const std::filesystem::path Folder =
    std::filesystem::path(GLYPHWELL_SOURCE_DIR) / "tests/localocr/oracle";

// Read by the detector one after the other, each of another size than the one before.
const char* const DetectionPictures[] = {
    "010_microhei_20px_light_prose-block",
    "000_zenhei_16px_dark_ui-block",
    "004_microhei_16px_dark_ui-block",
};

// Single lines of several widths, read by the recogniser as they are.
const char* const LinePictures[] = {
    "028_uming_12px_colour_ui-line",  "026_microhei_12px_light_prose-line",
    "033_uming_13px_dark_prose-line", "002_microhei_20px_colour_prose-line",
    "007_zenhei_20px_colour_ui-line",
};

cv::Mat Picture(const std::string& name) {
    ColourPicture colour =
        ToColourOnWhite(LoadPictureFile(Folder / (name + ".png"), PictureKind::Png));
    return cv::Mat(colour.height, colour.width, CV_8UC3, colour.pixels.data()).clone();
}

cv::Mat DetectionInput(const std::string& name) {
    return DetectionBlob(ForDetection(Picture(name)).input);
}

// A probability map as oracle_references.js stores it.
cv::Mat StoredMap(const std::string& name) {
    const std::string file = (Folder / (name + ".map.gz")).string();
    const std::unique_ptr<gzFile_s, int (*)(gzFile)> in(gzopen(file.c_str(), "rb"), &gzclose);
    if (!in) {
        return {};
    }
    std::uint32_t size[2] = {};
    if (gzread(in.get(), size, sizeof size) != sizeof size) {
        return {};
    }
    std::vector<std::uint16_t> values(std::size_t{size[0]} * size[1]);
    const auto bytes = static_cast<unsigned>(values.size() * sizeof(std::uint16_t));
    if (gzread(in.get(), values.data(), bytes) != static_cast<int>(bytes)) {
        return {};
    }
    cv::Mat map;
    cv::Mat(static_cast<int>(size[0]), static_cast<int>(size[1]), CV_16U, values.data())
        .convertTo(map, CV_32F, 1.0 / 4096);
    return map;
}

std::string StoredText(const std::string& name) {
    std::ifstream in(Folder / (name + ".txt"), std::ios::binary);
    std::string text;
    std::getline(in, text);
    return text;
}

PpocrEngine& Engine() {
    static PpocrEngine engine(FindModelFolder(ModelFolderCandidates()));
    return engine;
}

TEST(Oracle, DetectionMapsAgreeWithTheOriginalModel) {
    for (int round = 0; round < 2; ++round) {  // the same net, sizes changing every time
        for (const char* name : DetectionPictures) {
            const cv::Mat expected = StoredMap(name);
            ASSERT_FALSE(expected.empty()) << name;
            const cv::Mat map = Engine().Detector().ProbabilityMap(DetectionInput(name));
            ASSERT_EQ(map.size(), expected.size()) << name;
            // The stored values are rounded to 1/4096.
            EXPECT_LE(cv::norm(map, expected, cv::NORM_INF), 1e-3) << name;
        }
    }
}

TEST(Oracle, LineTextsAgreeWithTheOriginalModel) {
    for (int round = 0; round < 2; ++round) {
        for (const char* name : LinePictures) {
            EXPECT_EQ(Engine().ReadLine(Engine().Recogniser(), Picture(name)), StoredText(name))
                << name;
        }
    }
}

// Writes the engine's inputs for the pictures into $GLYPHWELL_ORACLE_INPUTS.
TEST(Oracle, DISABLED_WriteEngineInputs) {
    const char* folder = std::getenv("GLYPHWELL_ORACLE_INPUTS");
    ASSERT_NE(folder, nullptr);
    for (const char* name : DetectionPictures) {
        testing::WriteTensor(std::filesystem::path(folder) / (std::string(name) + ".det"),
                             DetectionInput(name));
    }
    for (const char* name : LinePictures) {
        testing::WriteTensor(std::filesystem::path(folder) / (std::string(name) + ".rec"),
                             RecognitionBlob(Picture(name)));
    }
}

}  // namespace
}  // namespace glyphwell
