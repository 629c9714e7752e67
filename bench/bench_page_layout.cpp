// The layout stage's time on a full 1920x1080 page: grouping the boxes into blocks
// (PageLayout), measuring the pitch of every box, and spacing and shaping the text
// (PageText). The page is made of the boxes such a page gives: a sidebar, a heading, two
// columns of prose, a table and a block of code, 16 px text, 60 characters a line.
// Compare with BM_SecondPress of bench_local_recognition (the whole recognition of a page,
// seconds): the goal is at most 5 % of it.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "localocr/PageLayout.h"
#include "localocr/PageText.h"
#include "localocr/WordSpacing.h"

namespace {

using namespace glyphwell;

constexpr float LineHeight = 26;
constexpr float Pitch = 8;

// A box of `characters` letters in words of five, a gap of 1 px between letters and 5 px
// between words.
LineReading Reading(int characters) {
    LineReading reading;
    reading.height = LineHeight;
    float x = 0;
    for (int i = 0; i < characters; ++i) {
        PlacedCharacter character;
        character.text = std::string(1, static_cast<char>('a' + i % 26));
        character.left = x;
        character.right = x + Pitch - 1;
        reading.characters.push_back(character);
        const float gap = i % 6 == 5 ? 5.0f : 1.0f;
        reading.gaps.push_back({x + Pitch - 1, x + Pitch - 1 + gap});
        x += Pitch + gap - 1;
    }
    return reading;
}

struct Page {
    std::vector<BoxExtent> boxes;
    std::vector<LineReading> readings;

    void Add(float left, float top, int characters) {
        boxes.push_back({left, top, left + characters * Pitch, top + LineHeight - 4});
        readings.push_back(Reading(characters));
    }
};

Page FullPage() {
    Page page;
    for (int i = 0; i < 20; ++i) {
        page.Add(20, 60 + 48.0f * i, 14);  // the sidebar
    }
    page.Add(300, 40, 40);  // the heading
    for (int i = 0; i < 28; ++i) {
        page.Add(300, 100 + LineHeight * i, 60);   // the first column
        page.Add(1000, 100 + LineHeight * i, 60);  // the second
    }
    for (int row = 0; row < 6; ++row) {
        for (int cell = 0; cell < 4; ++cell) {
            page.Add(300 + 180.0f * cell, 850 + 30.0f * row, 12);  // the table
        }
    }
    for (int i = 0; i < 6; ++i) {
        page.Add(1000 + 32.0f * (i % 3), 850 + LineHeight * i, 40);  // code
    }
    return page;
}

void BM_PageLayout(benchmark::State& state) {
    const Page page = FullPage();
    for (auto _ : state) {
        std::vector<PitchEstimate> pitches;
        for (const LineReading& reading : page.readings) {
            pitches.push_back(CharacterPitch(reading));
        }
        const std::vector<TextBlock> blocks = BlocksInReadingOrder(page.boxes, pitches);
        benchmark::DoNotOptimize(PageText(blocks, page.boxes, page.readings));
    }
    state.counters["boxes"] = static_cast<double>(page.boxes.size());
}
BENCHMARK(BM_PageLayout)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
