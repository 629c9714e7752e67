// The built-in recogniser on a 600x200 capture of four lines of 14 px text: the first press
// (the module opened, the models read), the second press (goal: at most 0.8 s), the peak
// resident growth of each (goal: at most 150 MB), the time to read the models, and the
// detector's and the recogniser's time for one line. The limits: a dense page of small text
// (1500x1500 and 3000x3000, hundreds of lines) through the module with the program's 60 s
// deadline, the time to its message, its peak growth and what it keeps afterwards; one pass
// of the detector on the largest pictures allowed, and of the recogniser on the widest
// input it takes at once.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <opencv2/imgproc.hpp>
#include "bench/support/ProcessMemory.h"
#include "imaging/PictureFile.h"
#include "localocr/ColourPicture.h"
#include "localocr/DetectedBoxes.h"
#include "localocr/LineRecognition.h"
#include "localocr/LocalOcrMessages.h"
#include "localocr/LocalRecognizer.h"
#include "localocr/ModelFolder.h"
#include "localocr/PpocrEngine.h"
#include "localocr/TextDetection.h"
#include "tests/localocr/Corpus.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TemporaryFolder.h"

using glyphwell::bench::ResetPeak;
using glyphwell::bench::StatusBytes;

namespace {

constexpr double MiB = 1024.0 * 1024.0;

struct Fixture {
    glyphwell::testing::TemporaryFolder folder;
    std::filesystem::path png;
    glyphwell::PreviewBitmap picture;

    Fixture() {
        glyphwell::testing::RunOrThrow(
            {GLYPHWELL_PYTHON, GLYPHWELL_CORPUS_SCRIPT, folder.Path().string(), "capture"});
        png = folder / "capture.png";
        picture = glyphwell::LoadPictureFile(png, glyphwell::PictureKind::Png);
    }
};

const Fixture& TheFixture() {
    static const Fixture fixture;
    return fixture;
}

// The process's processor time so far, all threads, user and system, in seconds: on a busy
// machine it says more than the wall-clock time.
double ProcessorSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double Seconds(std::chrono::steady_clock::duration elapsed) {
    return std::chrono::duration<double>(elapsed).count();
}

const glyphwell::LocalRecognizer& Recognizer() {
    static const glyphwell::LocalRecognizer recognizer;  // the module, opened as the program does
    return recognizer;
}

// One press through the module, timed, with its peak resident growth.
void Press(benchmark::State& state) {
    const Fixture& fixture = TheFixture();
    double peakGrowth = 0;
    double processor = 0;
    std::size_t lines = 0;
    for (auto _ : state) {
        ResetPeak();
        const double before = StatusBytes("VmRSS");
        const double processorBefore = ProcessorSeconds();
        const auto begin = std::chrono::steady_clock::now();
        lines = Recognizer().Recognise(fixture.picture).size();
        state.SetIterationTime(Seconds(std::chrono::steady_clock::now() - begin));
        processor += ProcessorSeconds() - processorBefore;
        peakGrowth = std::max(peakGrowth, StatusBytes("VmHWM") - before);
    }
    state.counters["peak_growth_MiB"] = peakGrowth / MiB;
    state.counters["processor_s"] = processor / static_cast<double>(state.iterations());
    state.counters["lines"] = static_cast<double>(lines);
}

void BM_FirstPress(benchmark::State& state) {
    Press(state);
}

void BM_SecondPress(benchmark::State& state) {
    Recognizer().Recognise(TheFixture().picture);
    Press(state);
}

glyphwell::PpocrEngine& LinkedEngine() {
    static glyphwell::PpocrEngine engine(
        glyphwell::FindModelFolder(glyphwell::ModelFolderCandidates()));
    return engine;
}

void BM_ModelLoad(benchmark::State& state) {
    const std::filesystem::path folder =
        glyphwell::FindModelFolder(glyphwell::ModelFolderCandidates());
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        const glyphwell::PpocrEngine engine(folder);
        state.SetIterationTime(Seconds(std::chrono::steady_clock::now() - begin));
    }
}

cv::Mat CaptureBgr() {
    glyphwell::ColourPicture colour = glyphwell::ToColourOnWhite(TheFixture().picture);
    return cv::Mat(colour.height, colour.width, CV_8UC3, colour.pixels.data()).clone();
}

void BM_Detection(benchmark::State& state) {
    const glyphwell::DetectionPicture picture = glyphwell::ForDetection(CaptureBgr());
    const cv::Mat blob = glyphwell::DetectionBlob(picture.input);
    LinkedEngine().Detector().ProbabilityMap(blob);
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(
            glyphwell::BoxesOnMap(LinkedEngine().Detector().ProbabilityMap(blob)));
        state.SetIterationTime(Seconds(std::chrono::steady_clock::now() - begin));
    }
}

void BM_OneLine(benchmark::State& state) {
    glyphwell::PpocrEngine& engine = LinkedEngine();
    const glyphwell::DetectionPicture picture = glyphwell::ForDetection(CaptureBgr());
    const std::vector<cv::RotatedRect> boxes = glyphwell::BoxesOnMap(
        engine.Detector().ProbabilityMap(glyphwell::DetectionBlob(picture.input)));
    if (boxes.empty()) {
        state.SkipWithError("no line found");
        return;
    }
    const cv::Mat line = glyphwell::CropLine(picture.padded, boxes.front());
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(engine.ReadLine(engine.Recogniser(), line));
        state.SetIterationTime(Seconds(std::chrono::steady_clock::now() - begin));
    }
    state.counters["line_width"] = line.cols;
    state.counters["line_height"] = line.rows;
}

// A dense page with the program's deadline: the time to the message (or the text).
void BM_DensePage(benchmark::State& state) {
    const glyphwell::testing::TemporaryFolder folder;
    const glyphwell::PreviewBitmap page =
        glyphwell::testing::RenderDensePage(folder.Path(), static_cast<int>(state.range(0)));
    Recognizer().Recognise(TheFixture().picture);  // the module opened, the models read
    double peakGrowth = 0;
    double keptGrowth = 0;
    bool timedOut = false;
    for (auto _ : state) {
        ResetPeak();
        const double before = StatusBytes("VmRSS");
        const auto begin = std::chrono::steady_clock::now();
        try {
            Recognizer().Recognise(page);
        } catch (const std::exception& error) {
            timedOut = std::string(error.what()) == glyphwell::LocalEngineTimeoutMessage;
        }
        state.SetIterationTime(Seconds(std::chrono::steady_clock::now() - begin));
        peakGrowth = std::max(peakGrowth, StatusBytes("VmHWM") - before);
        // What the press keeps once the next small one has run: the nets' buffers for
        // the last shapes they read, not the page's.
        Recognizer().Recognise(TheFixture().picture);
        keptGrowth = StatusBytes("VmRSS") - before;
    }
    state.counters["timed_out"] = timedOut ? 1 : 0;
    state.counters["peak_growth_MiB"] = peakGrowth / MiB;
    state.counters["kept_growth_MiB"] = keptGrowth / MiB;
}

// One pass of the detector on the largest pictures allowed (50 million pixels, 32000 on a
// side): a square and a stripe, scaled down to the detector's area as a press does.
void BM_LargestDetection(benchmark::State& state) {
    cv::Mat picture(static_cast<int>(state.range(1)), static_cast<int>(state.range(0)), CV_8UC3,
                    cv::Scalar::all(255));
    cv::putText(picture, "Glyphwell", {40, 80}, cv::FONT_HERSHEY_SIMPLEX, 2, cv::Scalar::all(0));
    LinkedEngine();
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        const glyphwell::DetectionPicture detection = glyphwell::ForDetection(picture);
        benchmark::DoNotOptimize(glyphwell::BoxesOnMap(
            LinkedEngine().Detector().ProbabilityMap(glyphwell::DetectionBlob(detection.input))));
        state.SetIterationTime(Seconds(std::chrono::steady_clock::now() - begin));
        state.counters["input_width"] = detection.input.cols;
        state.counters["input_height"] = detection.input.rows;
    }
}

// One pass of the recogniser on the widest input it takes at once.
void BM_WidestLinePass(benchmark::State& state) {
    glyphwell::PpocrEngine& engine = LinkedEngine();
    cv::Mat line(48, glyphwell::MaximumRecognitionWidth, CV_8UC3, cv::Scalar::all(255));
    for (int x = 0; x + 60 < line.cols; x += 60) {
        cv::putText(line, "word", {x, 34}, cv::FONT_HERSHEY_SIMPLEX, 0.8, cv::Scalar::all(0), 2);
    }
    ResetPeak();
    const double before = StatusBytes("VmRSS");
    engine.ReadLine(engine.Recogniser(), line);  // the net's buffers made for this width
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(engine.ReadLine(engine.Recogniser(), line));
        state.SetIterationTime(Seconds(std::chrono::steady_clock::now() - begin));
    }
    state.counters["peak_growth_MiB"] = (StatusBytes("VmHWM") - before) / MiB;
}

BENCHMARK(BM_FirstPress)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SecondPress)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ModelLoad)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Detection)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_OneLine)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_LargestDetection)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->Args({7071, 7071})
    ->Args({32000, 1562});
BENCHMARK(BM_WidestLinePass)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
// Two presses each: what the second keeps shows whether timed-out presses add up.
BENCHMARK(BM_DensePage)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->Arg(1500)
    ->Arg(3000);

}  // namespace

BENCHMARK_MAIN();
