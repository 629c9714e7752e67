// A second local recognition of a 600x200 capture of four text lines (the engine already
// started by the first), against the tesseract command line on the same PNG file, which
// starts its engine anew every time. The goal is local / command line ≤ 0.5; the ratio of
// the two means of this run is printed at the end.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "imaging/PictureFile.h"
#include "localocr/LocalRecognizer.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TemporaryFolder.h"

extern char** environ;

namespace {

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

double localSeconds = 0;
double commandLineSeconds = 0;

double Seconds(std::chrono::steady_clock::duration elapsed) {
    return std::chrono::duration<double>(elapsed).count();
}

void BM_SecondLocalRecognition(benchmark::State& state) {
    const Fixture& fixture = TheFixture();
    const glyphwell::LocalRecognizer recognizer;
    recognizer.Recognise(fixture.picture);  // the first press opens the module
    double total = 0;
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(recognizer.Recognise(fixture.picture));
        const double seconds = Seconds(std::chrono::steady_clock::now() - begin);
        state.SetIterationTime(seconds);
        total += seconds;
    }
    localSeconds = total / static_cast<double>(state.iterations());
}

void BM_TesseractCommandLine(benchmark::State& state) {
    const Fixture& fixture = TheFixture();
    const std::string png = fixture.png.string();
    std::vector<const char*> argv{"tesseract", png.c_str(), "-", "-l", "chi_sim+eng", nullptr};
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    double total = 0;
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        pid_t child = 0;
        int status = 0;
        if (posix_spawnp(&child, "tesseract", &quiet, nullptr, const_cast<char**>(argv.data()),
                         environ) != 0 ||
            waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the tesseract command line failed");
            break;
        }
        const double seconds = Seconds(std::chrono::steady_clock::now() - begin);
        state.SetIterationTime(seconds);
        total += seconds;
    }
    posix_spawn_file_actions_destroy(&quiet);
    commandLineSeconds = total / static_cast<double>(state.iterations());
}

BENCHMARK(BM_TesseractCommandLine)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SecondLocalRecognition)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (localSeconds > 0 && commandLineSeconds > 0) {
        std::printf("second local recognition / tesseract command line = %.2f (goal <= 0.50)\n",
                    localSeconds / commandLineSeconds);
    }
    return 0;
}
