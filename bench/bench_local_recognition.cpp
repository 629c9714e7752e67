// The built-in recogniser on a 600x200 capture of four lines of 14 px text: the first press
// (the module opened, the models read), the second press (goal: at most 0.8 s), the peak
// resident growth of each (goal: at most 150 MB), the time to read the models, and the
// detector's and the recogniser's time for one line.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <opencv2/imgproc.hpp>
#include "imaging/PictureFile.h"
#include "localocr/ColourPicture.h"
#include "localocr/DetectedBoxes.h"
#include "localocr/LineRecognition.h"
#include "localocr/LocalRecognizer.h"
#include "localocr/ModelFolder.h"
#include "localocr/PpocrEngine.h"
#include "localocr/TextDetection.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TemporaryFolder.h"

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

// A field of /proc/self/status (VmRSS, VmHWM), in bytes.
double StatusBytes(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with(field + ":")) {
            return std::stod(line.substr(field.size() + 1)) * 1024.0;
        }
    }
    return 0;
}

// Writing 5 to clear_refs starts the peak resident size afresh from the present size.
void ResetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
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

BENCHMARK(BM_FirstPress)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SecondPress)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ModelLoad)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Detection)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_OneLine)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
