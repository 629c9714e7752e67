// The memory one recognition press takes for the largest picture the program accepts
// (2^26 pixels at 32 bits, 256 MiB): the process's peak resident size while the payload
// and the body are built, against the picture plus its payload plus its body. The
// exchange sends the body from its own buffer, so nothing larger comes after this.
// Goal: peak_MiB no more than sum_MiB (plus a few MiB of program).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <fstream>
#include <string>

#include "imaging/DecoderLimits.h"
#include "imaging/PreviewBitmap.h"
#include "service/RecognitionPayload.h"

namespace {

using glyphwell::PreviewBitmap;

constexpr double MiB = 1024.0 * 1024.0;

// VmHWM of /proc/self/status, in bytes.
double PeakResidentBytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with("VmHWM:")) {
            return std::stod(line.substr(6)) * 1024.0;
        }
    }
    return 0;
}

// Writing 5 to clear_refs starts the peak resident size afresh from the present size.
void ResetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

// The largest accepted picture, 16384 × 4096 at 32 bits, with a hashed texture so that
// every base64 character (and so every escape of the body) turns up.
PreviewBitmap LargestPicture() {
    PreviewBitmap bitmap = PreviewBitmap::White32(16384, 4096);
    static_assert(16384u * 4096u == glyphwell::MaxPicturePixels);
    for (std::int32_t y = 0; y < bitmap.height; ++y) {
        std::uint8_t* pixel = bitmap.Row(y);
        for (std::int32_t x = 0; x < bitmap.width; ++x, pixel += 4) {
            std::uint32_t h = static_cast<std::uint32_t>(x) * 2654435761u ^
                              static_cast<std::uint32_t>(y) * 2246822519u;
            h ^= h >> 15;
            pixel[0] = static_cast<std::uint8_t>(h);
            pixel[1] = static_cast<std::uint8_t>(h >> 8);
            pixel[2] = static_cast<std::uint8_t>(h >> 16);
            pixel[3] = 0xFF;
        }
    }
    return bitmap;
}

void BM_PressPeakMemory(benchmark::State& state) {
    const PreviewBitmap picture = LargestPicture();
    std::string payload;
    for (auto _ : state) {
        payload.clear();
        payload.shrink_to_fit();
        ResetPeak();
        const double before = PeakResidentBytes();
        const glyphwell::PageBuffer body = glyphwell::BuildRecognitionRequest(&picture, payload);
        const double peak = PeakResidentBytes();
        const double pictureBytes = static_cast<double>(picture.pixels.size());
        state.counters["picture_MiB"] = pictureBytes / MiB;
        state.counters["payload_MiB"] = static_cast<double>(payload.size()) / MiB;
        state.counters["body_MiB"] = static_cast<double>(body.View().size()) / MiB;
        state.counters["sum_MiB"] =
            (pictureBytes + static_cast<double>(payload.size() + body.View().size())) / MiB;
        // The resident size before the press holds the picture (and the program).
        state.counters["peak_MiB"] = (peak - before + pictureBytes) / MiB;
        benchmark::DoNotOptimize(body.View().data());
    }
}
BENCHMARK(BM_PressPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
