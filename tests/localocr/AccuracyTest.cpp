// Character accuracy of the built-in recogniser on the project's own corpus: screen text
// rendered at 12, 14, 16 and 24 px, Chinese and mixed lines, light and dark themes. Prints
// the accuracy per size and holds a floor. (The browser-rendered corpus in browser_corpus/
// measures it on real screen fonts.)
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <vector>

#include "localocr/LocalRecognizer.h"
#include "localocr/PpocrModule.h"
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

    const LocalRecognizer recognizer(&glyphwell_ocr_recognize_v2);
    std::map<int, Mean> bySize;
    for (const testing::CorpusPicture& entry : corpus) {
        const double accuracy =
            testing::CharacterAccuracy(recognizer.Recognise(entry.picture), entry.lines);
        bySize[entry.pixelSize].Add(accuracy);
        std::printf("%-22s %5.1f %%\n", entry.name.c_str(), 100 * accuracy);
    }
    std::printf("\nsize   accuracy\n");
    for (const auto& [size, mean] : bySize) {
        std::printf("%2d px   %5.1f %%\n", size, 100 * mean.Value());
    }
    std::fflush(stdout);
    for (const auto& [size, mean] : bySize) {
        EXPECT_GE(mean.Value(), 0.97) << size << " px";
    }
}

}  // namespace
}  // namespace glyphwell
