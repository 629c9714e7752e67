// The built-in engine's speed and memory on pictures made the way real input arrives:
// a 1920x1080 browser page in two columns, a 1080x6000 page, the same page on a 4K screen
// at twice the scale (bench/pages/render_bench_pages.py) and the 600x200 four-line capture
// (tests/localocr/make_corpus.py), each at 1, 2, 4 and all usable threads (EngineThreads.h).
// Each press is warm (the engine has read the picture once). Beside it, in the same run,
// ONNX Runtime (npm onnxruntime-node, bench/reference) runs the original recogniser model
// on the very inputs the engine's recogniser gets for that press, with as many threads:
// lines_ms (the engine's recogniser), ort_lines_ms and their ratio, and how many boxes
// read the same text. Goals: ratio at most 1 at 2, 4 and all threads; the page at most
// 1 s at 4 threads; the capture at most 120 ms at 4. BM_Memory: the resident size between
// presses (goal: at most 150 MB) and the peak of a 4K press (goal: at most 500 MB).
// load_1min is the machine's load when the figure was taken: the machine may be shared.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "bench/support/ProcessMemory.h"
#include "imaging/PictureFile.h"
#include "localocr/ColourPicture.h"
#include "localocr/EngineThreads.h"
#include "localocr/LinePieces.h"
#include "localocr/LineRecognition.h"
#include "localocr/ModelFolder.h"
#include "localocr/PpocrEngine.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/TensorFile.h"

using glyphwell::bench::ResetPeak;
using glyphwell::bench::StatusBytes;

namespace {

constexpr double MiB = 1024.0 * 1024.0;
constexpr auto NoDeadline = std::chrono::steady_clock::time_point::max();

double Seconds(std::chrono::steady_clock::duration elapsed) {
    return std::chrono::duration<double>(elapsed).count();
}

double ProcessorSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double LoadAverage() {
    std::ifstream load("/proc/loadavg");
    double oneMinute = 0;
    load >> oneMinute;
    return oneMinute;
}

cv::Mat LoadBgr(const std::filesystem::path& png) {
    const glyphwell::PreviewBitmap bitmap =
        glyphwell::LoadPictureFile(png, glyphwell::PictureKind::Png);
    glyphwell::ColourPicture colour = glyphwell::ToColourOnWhite(bitmap);
    return cv::Mat(colour.height, colour.width, CV_8UC3, colour.pixels.data()).clone();
}

struct Pictures {
    glyphwell::testing::TemporaryFolder folder;
    std::map<std::string, cv::Mat> bgr;

    Pictures() {
        glyphwell::testing::RunOrThrow(
            {GLYPHWELL_PYTHON, GLYPHWELL_PAGES_SCRIPT, folder.Path().string()});
        glyphwell::testing::RunOrThrow(
            {GLYPHWELL_PYTHON, GLYPHWELL_CORPUS_SCRIPT, folder.Path().string(), "capture"});
        for (const char* name : {"page", "tall", "page4k", "capture"}) {
            bgr[name] = LoadBgr(folder / (std::string(name) + ".png"));
        }
    }
};

Pictures& ThePictures() {
    static Pictures pictures;
    return pictures;
}

std::filesystem::path ModelFolder() {
    return glyphwell::FindModelFolder(glyphwell::ModelFolderCandidates());
}

// One engine at a time, for one thread count.
glyphwell::PpocrEngine& EngineFor(unsigned threads) {
    static std::unique_ptr<glyphwell::PpocrEngine> engine;
    static unsigned current = 0;
    if (!engine || current != threads) {
        engine.reset();
        engine = std::make_unique<glyphwell::PpocrEngine>(ModelFolder(),
                                                          glyphwell::EngineThreadsFor(threads));
        current = threads;
    }
    return *engine;
}

// The folder whose node_modules holds ONNX Runtime, installed once.
std::string ReferenceRuntime() {
    static const std::string folder = [] {
        glyphwell::testing::ChildProcess install(
            {"sh", std::string(GLYPHWELL_REFERENCE_FOLDER) + "/install.sh"}, {.pipeStdout = true});
        std::string line = install.ReadLine(std::chrono::minutes(10));
        install.Wait(std::chrono::minutes(1));
        return line;
    }();
    return folder;
}

struct Reference {
    double milliseconds = 0;         // the fastest pass over every input
    std::vector<std::string> texts;  // a box's text, pieces joined as the engine joins them
};

// ONNX Runtime on the recogniser's inputs for these boxes, with `threads` threads.
Reference RunReference(glyphwell::PpocrEngine& engine, const glyphwell::PpocrEngine::Lines& lines,
                       unsigned threads) {
    const glyphwell::testing::TemporaryFolder inputs;
    std::vector<std::vector<glyphwell::LinePiece>> pieces;
    char name[64];
    for (std::size_t box = 0; box < lines.boxes.size(); ++box) {
        const cv::Mat scaled = glyphwell::ScaledToRecognitionHeight(
            glyphwell::CropLine(lines.picture, lines.boxes[box]));
        pieces.push_back(glyphwell::LinePieces(scaled, glyphwell::MaximumRecognitionWidth));
        for (std::size_t piece = 0; piece < pieces.back().size(); ++piece) {
            const glyphwell::LinePiece& cut = pieces.back()[piece];
            std::snprintf(name, sizeof name, "%05zu-%03zu.rec", box, piece);
            glyphwell::testing::WriteTensor(
                inputs / name, glyphwell::RecognitionBlob(scaled.colRange(cut.begin, cut.end)));
        }
    }
    const std::filesystem::path out = inputs / "result.json";
    glyphwell::testing::RunOrThrow(
        {"env", "NODE_PATH=" + ReferenceRuntime() + "/node_modules", "node",
         std::string(GLYPHWELL_REFERENCE_FOLDER) + "/read_lines.js", GLYPHWELL_ORIGINAL_RECOGNISER,
         inputs.Path().string(), std::to_string(threads), "3", out.string()});
    std::ifstream stream(out);
    std::stringstream json;
    json << stream.rdbuf();
    const std::string text = json.str();
    Reference reference;
    const std::regex timings(R"re("milliseconds":\[([^\]]*)\])re");
    std::smatch match;
    if (std::regex_search(text, match, timings)) {
        std::stringstream list(match[1].str());
        std::string figure;
        reference.milliseconds = 1e300;
        while (std::getline(list, figure, ',')) {
            reference.milliseconds = std::min(reference.milliseconds, std::stod(figure));
        }
    }
    reference.texts.assign(lines.boxes.size(), {});
    const std::regex piece(R"re("([0-9]+)-([0-9]+)":"([0-9 ]*)")re");
    const std::vector<std::string>& classes = engine.Classes();
    for (auto it = std::sregex_iterator(text.begin(), text.end(), piece);
         it != std::sregex_iterator(); ++it) {
        const std::size_t box = std::stoul((*it)[1].str());
        const std::size_t index = std::stoul((*it)[2].str());
        std::stringstream numbers((*it)[3].str());
        std::string pieceText;
        std::size_t number = 0;
        while (numbers >> number) {
            pieceText += classes.at(number);
        }
        std::string& boxText = reference.texts.at(box);
        if (index > 0 && pieces[box][index].spaceBefore && !boxText.empty() && !pieceText.empty()) {
            boxText += ' ';
        }
        boxText += pieceText;
    }
    return reference;
}

// Each box's characters one after another, as ONNX Runtime's greedy decoding gives them:
// before the spaces and the layout, and after the look-alikes' choice.
std::vector<std::string> CharactersOf(const std::vector<glyphwell::LineReading>& readings) {
    std::vector<std::string> texts;
    for (const glyphwell::LineReading& reading : readings) {
        std::string text;
        for (const glyphwell::PlacedCharacter& character : reading.characters) {
            text += character.text;
        }
        texts.push_back(std::move(text));
    }
    return texts;
}

void BM_Press(benchmark::State& state, const std::string& picture, unsigned threads) {
    const cv::Mat& bgr = ThePictures().bgr.at(picture);
    glyphwell::PpocrEngine& engine = EngineFor(threads);
    engine.Recognise(bgr, NoDeadline);  // warm: the nets have read this picture once
    double processor = 0;
    for (auto _ : state) {
        const double processorBefore = ProcessorSeconds();
        const auto begin = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(engine.Recognise(bgr, NoDeadline));
        state.SetIterationTime(Seconds(std::chrono::steady_clock::now() - begin));
        processor += ProcessorSeconds() - processorBefore;
    }
    // The recogniser alone, the part ONNX Runtime runs too.
    const glyphwell::PpocrEngine::Lines lines = engine.DetectLines(bgr, NoDeadline);
    double linesSeconds = 1e300;
    std::vector<std::string> texts;
    for (int pass = 0; pass < 3; ++pass) {
        const auto begin = std::chrono::steady_clock::now();
        const std::vector<glyphwell::LineReading> readings =
            engine.ReadLines(lines.picture, lines.boxes, NoDeadline);
        linesSeconds = std::min(linesSeconds, Seconds(std::chrono::steady_clock::now() - begin));
        texts = CharactersOf(readings);
    }
    // A failed reference run (it happened once at 15 threads on a machine at load 60)
    // leaves its figures out rather than the other benchmarks.
    Reference reference;
    try {
        reference = RunReference(engine, lines, threads);
    } catch (const std::exception& failure) {
        state.SetLabel(std::string("reference failed: ") + failure.what());
    }
    std::size_t same = 0;
    for (std::size_t box = 0; box < texts.size(); ++box) {
        same += box < reference.texts.size() && texts[box] == reference.texts[box] ? 1 : 0;
    }
    double width = 0;
    for (const cv::RotatedRect& box : lines.boxes) {
        width += 48.0 * std::max(box.size.width, box.size.height) /
                 std::max(1.0f, std::min(box.size.width, box.size.height));
    }
    state.counters["threads"] = threads;
    state.counters["boxes"] = static_cast<double>(lines.boxes.size());
    state.counters["line_width_kpx"] = width / 1000.0;
    state.counters["processor_s"] = processor / static_cast<double>(state.iterations());
    state.counters["lines_ms"] = linesSeconds * 1000.0;
    state.counters["ort_lines_ms"] = reference.milliseconds;
    state.counters["ratio"] = linesSeconds * 1000.0 / reference.milliseconds;
    state.counters["same_text"] = static_cast<double>(same);
    state.counters["load_1min"] = LoadAverage();
}

// The engine as the program keeps it: resident between presses, and
// the peak of a 4K press, both the whole process and the part above what it held before the
// engine was made (this benchmark also holds the pictures).
void BM_Memory(benchmark::State& state, unsigned threads) {
    Pictures& pictures = ThePictures();
    const double beforeEngine = StatusBytes("VmRSS");
    glyphwell::PpocrEngine& engine = EngineFor(threads);
    engine.Recognise(pictures.bgr.at("capture"), NoDeadline);
    const double loaded = StatusBytes("VmRSS");
    double peak = 0;
    double between = 0;
    for (auto _ : state) {
        ResetPeak();
        const auto begin = std::chrono::steady_clock::now();
        engine.Recognise(pictures.bgr.at("page4k"), NoDeadline);
        state.SetIterationTime(Seconds(std::chrono::steady_clock::now() - begin));
        peak = std::max(peak, StatusBytes("VmHWM"));
        engine.Recognise(pictures.bgr.at("page"), NoDeadline);
        between = StatusBytes("VmRSS");
    }
    state.counters["loaded_MiB"] = loaded / MiB;
    state.counters["between_presses_MiB"] = between / MiB;
    state.counters["peak_4k_MiB"] = peak / MiB;
    state.counters["engine_between_MiB"] = (between - beforeEngine) / MiB;
    state.counters["engine_peak_4k_MiB"] = (peak - beforeEngine) / MiB;
    state.counters["load_1min"] = LoadAverage();
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<unsigned> threads{1, 2, 4};
    if (glyphwell::UsableCores() > 4) {
        threads.push_back(glyphwell::UsableCores());
    }
    for (const char* picture : {"capture", "page", "tall"}) {
        for (const unsigned count : threads) {
            const std::string name =
                std::string("BM_Press/") + picture + "/threads:" + std::to_string(count);
            benchmark::RegisterBenchmark(name.c_str(), BM_Press, std::string(picture), count)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond)
                ->Iterations(std::string(picture) == "capture" ? 10 : 3);
        }
    }
    for (const unsigned count : threads) {
        const std::string name = "BM_Memory/threads:" + std::to_string(count);
        benchmark::RegisterBenchmark(name.c_str(), BM_Memory, count)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(2);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
