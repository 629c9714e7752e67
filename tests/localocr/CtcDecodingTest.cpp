#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "localocr/CtcDecoding.h"

namespace glyphwell {
namespace {

// The position is the class number: class 0 is the blank, and class 4 is a real space that must
// survive decoding.
const std::vector<std::string> Texts{"", "你", "好", "a", " "};

// Scores with a 0.9 for the given class at each step and 0.025 elsewhere.
std::vector<float> Steps(const std::vector<int>& best) {
    std::vector<float> scores(best.size() * Texts.size(), 0.025f);
    for (std::size_t step = 0; step < best.size(); ++step) {
        scores[step * Texts.size() + static_cast<std::size_t>(best[step])] = 0.9f;
    }
    return scores;
}

std::string Decoded(const std::vector<int>& best) {
    const std::vector<float> scores = Steps(best);
    return DecodeGreedyCtc(scores.data(), static_cast<int>(best.size()),
                           static_cast<int>(Texts.size()), Texts);
}

TEST(CtcDecoding, MergesRepeatsAndDropsBlanks) {
    const struct {
        std::vector<int> best;
        std::string text;
    } cases[] = {
        {{}, ""},
        {{0, 0, 0}, ""},
        {{1, 1, 2, 2, 2}, "你好"},
        {{1, 0, 1}, "你你"},  // a blank between repeats keeps both
        {{0, 3, 4, 3, 0}, "a a"},
        {{4, 4, 0}, " "},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Decoded(c.best), c.text) << ::testing::PrintToString(c.best);
    }
}

TEST(CtcDecoding, CharactersKeepTheirStepsAndTheirSecondChoice) {
    std::vector<float> scores = Steps({0, 3, 3, 0, 1, 0});
    scores[1 * Texts.size() + 3] = 0.95f;  // "a" is surest at its first step...
    scores[2 * Texts.size() + 4] =
        0.45f;  // ...so a close " " at its second is not its second choice
    const std::vector<DecodedCharacter> characters =
        DecodeGreedyCtcCharacters(scores.data(), 6, static_cast<int>(Texts.size()), Texts);
    ASSERT_EQ(characters.size(), 2u);
    EXPECT_EQ(characters[0].text, "a");
    EXPECT_EQ(characters[0].firstStep, 1);
    EXPECT_EQ(characters[0].lastStep, 2);
    EXPECT_EQ(characters[0].runnerUp, "你");  // the first of the others, all equal there
    EXPECT_EQ(characters[1].text, "你");
    EXPECT_EQ(characters[1].firstStep, 4);
    EXPECT_EQ(characters[1].lastStep, 4);
}

// Classes 1 and 2 tie at 0.4, so the lower one is expected.
TEST(CtcDecoding, TheFirstOfEqualScoresWins) {
    const std::vector<float> scores{0.1f, 0.4f, 0.4f, 0.1f, 0.0f};
    EXPECT_EQ(DecodeGreedyCtc(scores.data(), 1, 5, Texts), "你");
}

// Three classes but two texts: step one picks class 2, which has no text, and step two picks class
// 1, "x".
TEST(CtcDecoding, ClassesBeyondTheTextsGiveNothing) {
    const std::vector<std::string> short_{"", "x"};
    const std::vector<float> scores{0.0f, 0.1f, 0.9f, 0.0f, 0.9f, 0.1f};
    EXPECT_EQ(DecodeGreedyCtc(scores.data(), 2, 3, short_), "x");
}

}  // namespace
}  // namespace glyphwell
