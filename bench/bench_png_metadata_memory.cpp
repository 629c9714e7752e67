// The memory a PNG's metadata costs to decode: a 10 × 10 picture carrying one tEXt chunk
// of 100 or 400 MB. Reported: the peak resident size while it is decoded, above what the
// file's own bytes hold (which the program has read whole before decoding), against the
// size of the chunk. Skipped as it streams past, the chunk costs next to nothing.
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

#include "bench/support/ProcessMemory.h"
#include "imaging/PngDecoder.h"
#include "tests/imaging/decoders/PngChunks.h"

using glyphwell::bench::PeakResidentBytes;
using glyphwell::bench::ResetPeak;

namespace {

constexpr double MiB = 1024.0 * 1024.0;

void BM_PngTextChunkPeakMemory(benchmark::State& state) {
    const std::size_t chunkBytes = static_cast<std::size_t>(state.range(0)) * 1'000'000;
    std::string text("Comment");
    text += '\0';
    text.resize(chunkBytes, 'x');
    const std::vector<std::uint8_t> file =
        glyphwell::test::PngWith(glyphwell::test::Chunk("tEXt", text));
    text = std::string();
    for (auto _ : state) {
        ResetPeak();
        const double before = PeakResidentBytes();
        const glyphwell::PreviewBitmap picture = glyphwell::DecodePng(file);
        const double peak = PeakResidentBytes();
        benchmark::DoNotOptimize(picture);
        state.counters["chunk_MiB"] = static_cast<double>(chunkBytes) / MiB;
        state.counters["decode_peak_MiB"] = (peak - before) / MiB;
    }
}
BENCHMARK(BM_PngTextChunkPeakMemory)
    ->ArgName("chunk_MB")
    ->Arg(100)
    ->Arg(400)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
