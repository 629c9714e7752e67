// Character accuracy of the built-in recogniser on the project's own corpus: screen text
// rendered at 12, 14, 16 and 24 px, Chinese and mixed lines, light and dark themes. Prints
// the accuracy per size with and without the picture preparation, and holds a floor.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <utility>
#include <vector>

#include "localocr/LocalRecognizer.h"
#include "localocr/TesseractModule.h"
#include "tests/localocr/Corpus.h"
#include "tests/support/TemporaryFolder.h"

namespace glyphwell {
namespace {

struct Mean {
    double sum = 0;
    int count = 0;
    void Add(double value) {
        sum += value;
        ++count;
    }
    double Value() const { return count == 0 ? 0 : sum / count; }
};

TEST(LocalAccuracy, PerTextSize) {
    const glyphwell::testing::TemporaryFolder folder;
    const std::vector<testing::CorpusPicture> corpus = testing::RenderCorpus(folder.Path());
    ASSERT_EQ(corpus.size(), 16u);

    PreparationSteps none;
    none.darkOnLight = false;
    none.upscaleSmallText = false;
    none.margin = false;
    const LocalRecognizer prepared(&glyphwell_ocr_recognize_v1);
    const LocalRecognizer raw(&glyphwell_ocr_recognize_v1, none);

    std::map<int, Mean> withPreparation;
    std::map<int, Mean> without;
    for (const testing::CorpusPicture& entry : corpus) {
        const double a = testing::CharacterAccuracy(prepared.Recognise(entry.picture), entry.lines);
        const double b = testing::CharacterAccuracy(raw.Recognise(entry.picture), entry.lines);
        withPreparation[entry.pixelSize].Add(a);
        without[entry.pixelSize].Add(b);
        std::printf("%-22s prepared %5.1f %%   as is %5.1f %%\n", entry.name.c_str(), 100 * a,
                    100 * b);
    }
    std::printf("\nsize   prepared   as is\n");
    for (const auto& [size, mean] : withPreparation) {
        std::printf("%2d px   %5.1f %%   %5.1f %%\n", size, 100 * mean.Value(),
                    100 * without[size].Value());
    }
    std::fflush(stdout);
    for (const auto& [size, mean] : withPreparation) {
        EXPECT_GE(mean.Value(), size >= 14 ? 0.95 : 0.90) << size << " px";
    }
}

// What each preparation step adds on its own (slow: five recognitions a picture). Run with
// --gtest_also_run_disabled_tests --gtest_filter=LocalAccuracy.*EachStep*
TEST(LocalAccuracy, DISABLED_EachStep) {
    const glyphwell::testing::TemporaryFolder folder;
    const std::vector<testing::CorpusPicture> corpus = testing::RenderCorpus(folder.Path());
    const PreparationSteps all;
    const PreparationSteps none{false, false, false};
    const std::vector<std::pair<const char*, PreparationSteps>> variants{
        {"all", all},
        {"none", none},
        {"invert", {true, false, false}},
        {"upscale", {false, true, false}},
        {"margin", {false, false, true}},
    };
    std::map<int, std::vector<Mean>> means;
    for (const testing::CorpusPicture& entry : corpus) {
        std::vector<Mean>& row = means[entry.pixelSize];
        row.resize(variants.size());
        for (std::size_t i = 0; i < variants.size(); ++i) {
            const LocalRecognizer recognizer(&glyphwell_ocr_recognize_v1, variants[i].second);
            row[i].Add(
                testing::CharacterAccuracy(recognizer.Recognise(entry.picture), entry.lines));
        }
    }
    std::printf("size ");
    for (const auto& [name, steps] : variants) {
        std::printf(" %8s", name);
    }
    std::printf("\n");
    for (const auto& [size, row] : means) {
        std::printf("%2d px", size);
        for (const Mean& mean : row) {
            std::printf(" %7.1f%%", 100 * mean.Value());
        }
        std::printf("\n");
    }
}

}  // namespace
}  // namespace glyphwell
