// The memory one recognition press takes for the largest picture the program accepts
// (2^26 pixels at 32 bits, 256 MiB): the process's peak resident size while the request
// body is built (in whichever format first fits the service's limit), against the picture
// plus its body. The exchange sends the body from its own buffer, so nothing larger comes
// after this. Reported: the peak, the picture, the body, and the format chosen.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <fstream>
#include <optional>
#include <string>

#include "bench/support/ProcessMemory.h"
#include "imaging/DecoderLimits.h"
#include "imaging/PreviewBitmap.h"
#include "service/RecognitionPayload.h"

using glyphwell::bench::PeakResidentBytes;
using glyphwell::bench::ResetPeak;

namespace {

using glyphwell::PreviewBitmap;

constexpr double MiB = 1024.0 * 1024.0;

// The largest accepted picture, 16384 × 4096 at 32 bits: white with a black dot every
// eight pixels (screen-like, compresses well), or a hashed texture that no format packs.
PreviewBitmap LargestPicture(bool noise) {
    PreviewBitmap bitmap = PreviewBitmap::White32(16384, 4096);
    static_assert(16384u * 4096u == glyphwell::MaxPicturePixels);
    if (!noise) {
        for (std::int32_t y = 0; y < bitmap.height; y += 8) {
            for (std::int32_t x = 0; x < bitmap.width; x += 8) {
                std::uint8_t* pixel = bitmap.Row(y) + 4 * static_cast<std::size_t>(x);
                pixel[0] = pixel[1] = pixel[2] = 0;
            }
        }
        return bitmap;
    }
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
    const PreviewBitmap picture = LargestPicture(state.range(0) == 1);
    for (auto _ : state) {
        ResetPeak();
        const double before = PeakResidentBytes();
        const auto request = glyphwell::BuildRecognitionRequest(picture);
        const double peak = PeakResidentBytes();
        const double pictureBytes = static_cast<double>(picture.pixels.size());
        const double bodyBytes = request ? static_cast<double>(request->body.View().size()) : 0;
        state.counters["picture_MiB"] = pictureBytes / MiB;
        state.counters["body_MiB"] = bodyBytes / MiB;
        state.counters["format"] = request ? static_cast<double>(request->step.format) : -1;
        state.counters["jpeg_quality"] = request ? request->step.jpegQuality : 0;
        // The resident size before the press holds the picture (and the program).
        state.counters["peak_MiB"] = (peak - before + pictureBytes) / MiB;
        benchmark::DoNotOptimize(request);
    }
}
BENCHMARK(BM_PressPeakMemory)
    ->ArgName("noise")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
