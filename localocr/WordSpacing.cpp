#include "localocr/WordSpacing.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "localocr/CjkText.h"

namespace glyphwell {
namespace {

// The line's gaps are split where their widths jump by this factor: gaps between letters
// below, between words above. Only widths within these shares of the line's height take
// part, and without such a jump a gap this share of the height wide is a space.
constexpr float WordGapJump = 1.7f;
constexpr float SmallestGapHeights = 0.05f;
constexpr float SmallestWordGapHeights = 0.1f;
constexpr float WidestLetterGapHeights = 0.6f;
// Gaps at least this many a letter are mostly gaps between letters.
constexpr float LetterGapShare = 0.6f;
constexpr float PlainWordGapHeights = 0.15f;
// A word's pitch is measured on at least this many neighbour pairs.
constexpr int MinimumWordSteps = 3;
// A step between neighbours this many times the line's usual one crosses a space.
constexpr float LongestLetterStep = 1.5f;
// The pitch is measured on at least this many pairs of neighbouring characters...
constexpr int MinimumPitchSteps = 6;

struct Neighbours {
    const PlacedCharacter* before = nullptr;
    const PlacedCharacter* after = nullptr;
    bool spaceRead = false;  // the recogniser read a space between them
};

bool IsSpace(const PlacedCharacter& character) {
    return character.text == " ";
}

std::vector<Neighbours> NeighbourPairs(const LineReading& reading) {
    std::vector<Neighbours> pairs;
    const PlacedCharacter* previous = nullptr;
    bool spaceRead = false;
    for (const PlacedCharacter& character : reading.characters) {
        if (IsSpace(character)) {
            spaceRead = previous != nullptr;
            continue;
        }
        if (previous != nullptr) {
            pairs.push_back({previous, &character, spaceRead});
        }
        previous = &character;
        spaceRead = false;
    }
    return pairs;
}

std::vector<float> SortedGapWidths(const LineReading& reading) {
    std::vector<float> widths;
    for (const InkGap& gap : reading.gaps) {
        widths.push_back(gap.Width());
    }
    std::sort(widths.begin(), widths.end());
    return widths;
}

// The narrowest gap that is a space between words.
float WordGap(const LineReading& reading) {
    const float height = reading.height;
    const std::vector<float> widths = SortedGapWidths(reading);
    float threshold = PlainWordGapHeights * height;
    float bestJump = WordGapJump;
    for (std::size_t i = 0; i + 1 < widths.size(); ++i) {
        const float low = widths[i];
        const float high = widths[i + 1];
        if (low < SmallestGapHeights * height || low > WidestLetterGapHeights * height ||
            high < SmallestWordGapHeights * height) {
            continue;
        }
        if (high >= bestJump * low) {
            bestJump = high / low;
            threshold = std::sqrt(low * high);
        }
    }
    if (bestJump > WordGapJump || widths.empty()) {
        return threshold;
    }
    // No jump: gaps of one kind. As many as there are letters, they lie between letters
    // (widely spaced text); a few are the spaces between words whose letters touch.
    const auto letters = std::count_if(reading.characters.begin(), reading.characters.end(),
                                       [](const PlacedCharacter& c) { return c.text != " "; });
    if (static_cast<float>(widths.size()) >= LetterGapShare * static_cast<float>(letters)) {
        return std::max(threshold, WordGapJump * widths[widths.size() / 2]);
    }
    return threshold;
}

// The middle width of the gaps between letters.
float UsualLetterGap(const LineReading& reading) {
    const float wordGap = WordGap(reading);
    std::vector<float> widths = SortedGapWidths(reading);
    std::erase_if(widths, [&](float width) { return width >= wordGap; });
    return widths.empty() ? 0 : widths[widths.size() / 2];
}

// The widest gap in the ink whose middle lies between the two characters' middles.
float GapBetween(const LineReading& reading, const Neighbours& pair) {
    float widest = 0;
    for (const InkGap& gap : reading.gaps) {
        const float middle = (gap.left + gap.right) / 2;
        if (middle > pair.before->Centre() && middle < pair.after->Centre()) {
            widest = std::max(widest, gap.Width());
        }
    }
    return widest;
}

bool BothCjk(const Neighbours& pair) {
    return IsCjkText(pair.before->text) && IsCjkText(pair.after->text);
}

}  // namespace

std::string SpacedText(const LineReading& reading, float monospacePitch) {
    const std::vector<Neighbours> pairs = NeighbourPairs(reading);
    if (pairs.empty()) {
        for (const PlacedCharacter& character : reading.characters) {
            if (!IsSpace(character)) {
                return character.text;
            }
        }
        return {};
    }
    const float wordGap = WordGap(reading);
    const float letterGap = UsualLetterGap(reading);
    std::string text = pairs.front().before->text;
    for (const Neighbours& pair : pairs) {
        if (!BothCjk(pair)) {
            const float gap = GapBetween(reading, pair);
            int spaces = gap >= wordGap || pair.spaceRead ? 1 : 0;
            if (monospacePitch > 0) {
                // Narrow letters leave wide gaps in monospace text: only a whole empty cell
                // is a space.
                const int cells = static_cast<int>(std::lround((gap - letterGap) / monospacePitch));
                spaces = std::max(pair.spaceRead ? 1 : 0, cells);
            }
            text.append(static_cast<std::size_t>(spaces), ' ');
        }
        text += pair.after->text;
    }
    return text;
}

PitchEstimate CharacterPitch(const LineReading& reading) {
    const float wordGap = WordGap(reading);
    PitchEstimate estimate;
    float wordSpan = 0;
    int wordSteps = 0;
    const auto endWord = [&] {
        if (wordSteps >= MinimumWordSteps) {
            estimate.wordPitches.push_back(wordSpan / static_cast<float>(wordSteps));
        }
        wordSpan = 0;
        wordSteps = 0;
    };
    const std::vector<Neighbours> pairs = NeighbourPairs(reading);
    std::vector<float> distances;
    for (const Neighbours& pair : pairs) {
        distances.push_back(pair.after->Centre() - pair.before->Centre());
    }
    if (distances.empty()) {
        return estimate;
    }
    std::vector<float> sorted = distances;
    std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
    // Where the picture shows no gaps (a JPEG's ringing fills them), a step much longer
    // than the usual one still passes over a space.
    const float longest = LongestLetterStep * sorted[sorted.size() / 2];
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        const Neighbours& pair = pairs[i];
        const float distance = distances[i];
        if (pair.spaceRead || IsCjkText(pair.before->text) || IsCjkText(pair.after->text) ||
            distance > longest || GapBetween(reading, pair) >= wordGap) {
            endWord();
            continue;
        }
        estimate.span += distance;
        ++estimate.steps;
        wordSpan += distance;
        ++wordSteps;
    }
    endWord();
    return estimate;
}

float MonospacePitch(const PitchEstimate& words, std::size_t minimumWords, float maximumSpread) {
    if (words.steps < MinimumPitchSteps || words.wordPitches.size() < minimumWords ||
        words.wordPitches.empty()) {
        return 0;
    }
    // The middle word's pitch: a short word's is off by the recogniser's step.
    std::vector<float> pitches = words.wordPitches;
    std::nth_element(pitches.begin(), pitches.begin() + pitches.size() / 2, pitches.end());
    const float pitch = pitches[pitches.size() / 2];
    std::vector<float> deviations;
    for (const float word : words.wordPitches) {
        deviations.push_back(std::abs(word - pitch) / pitch);
    }
    std::nth_element(deviations.begin(), deviations.begin() + deviations.size() / 2,
                     deviations.end());
    return deviations[deviations.size() / 2] <= maximumSpread ? pitch : 0;
}

void Pool(PitchEstimate& pooled, const PitchEstimate& more) {
    pooled.span += more.span;
    pooled.steps += more.steps;
    pooled.wordPitches.insert(pooled.wordPitches.end(), more.wordPitches.begin(),
                              more.wordPitches.end());
}

}  // namespace glyphwell
