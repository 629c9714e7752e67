// One recognition-sized POST (a 1920x1080 capture's body, about 12 MB) through
// PostHttps, and the same body posted by the curl command line to the same local test
// service in the same run. Goal: PostHttps within 1.1x of curl's time.
#include <benchmark/benchmark.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "service/HttpsExchange.h"
#include "tests/support/Base64.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/RecognitionBody.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/TestService.h"

namespace {

using namespace glyphwell;
using namespace glyphwell::testing;
using namespace std::chrono_literals;

constexpr std::string_view Path = "/rest/2.0/ocr/v1/general_basic";
constexpr std::string_view Target = "/rest/2.0/ocr/v1/general_basic?access_token=24.bench";
constexpr std::string_view FormType = "application/x-www-form-urlencoded";

// The body of a 32-bit 1920x1080 capture, built by the program's own encoders from random
// bytes: the same length and character mix as a real one.
std::string CaptureSizedBody() {
    std::vector<std::uint8_t> image(54 + 1920 * 1080 * 4);
    std::mt19937 random(7);
    for (std::uint8_t& byte : image) {
        byte = static_cast<std::uint8_t>(random());
    }
    return BuildRecognitionBody(EncodeBase64Ansi(image.data(), image.size()));
}

struct Setup {
    TestService service;
    TemporaryFolder folder;
    std::string body = CaptureSizedBody();
    std::string bodyFile = (folder / "body.txt").string();

    Setup() { std::ofstream(bodyFile, std::ios::binary) << body; }
};

Setup& Shared() {
    static Setup setup;
    return setup;
}

void BM_PostHttps(benchmark::State& state) {
    Setup& setup = Shared();
    const ServiceEndpoint endpoint{"127.0.0.1", setup.service.HttpsPort(), setup.service.CaFile()};
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            PostHttps(endpoint, HttpsPost{Target, FormType, setup.body, 65s, 65s}));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * setup.body.size()));
}

void BM_CurlCommandLine(benchmark::State& state) {
    Setup& setup = Shared();
    const std::string url =
        "https://127.0.0.1:" + std::to_string(setup.service.HttpsPort()) + std::string(Target);
    for (auto _ : state) {
        RunOrThrow({"/usr/bin/curl", "-s", "-f", "-o", "/dev/null", "--http1.0", "--tlsv1.2",
                    "--tls-max", "1.2", "--cacert", setup.service.CaFile(), "-H",
                    "Content-Type: application/x-www-form-urlencoded", "--data-binary",
                    "@" + setup.bodyFile, url});
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * setup.body.size()));
}

// Real time: most of the work happens in the service and in the curl process.
BENCHMARK(BM_PostHttps)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_CurlCommandLine)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
