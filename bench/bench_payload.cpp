// The recognition payload of a 4K capture: preview picture → bitmap file image → base64
// payload → URL-encoded body, against OpenSSL's plain base64 and a plain copy of the body.
// Every case counts the file image's bytes, so throughputs compare directly.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "imaging/Base64.h"
#include "imaging/BitmapFileWriter.h"
#include "imaging/ImagePayload.h"
#include "imaging/PreviewBitmap.h"
#include "service/RecognitionBody.h"
#include "service/RecognitionPayload.h"

namespace {

using glyphwell::PreviewBitmap;

// A screen-like 3840 × 2160 capture: gradients with a hashed texture, so every byte value
// and every base64 character turns up.
const PreviewBitmap& Capture4K() {
    static const PreviewBitmap capture = [] {
        PreviewBitmap bitmap = PreviewBitmap::White32(3840, 2160);
        for (std::int32_t y = 0; y < bitmap.height; ++y) {
            std::uint8_t* pixel = bitmap.Row(y);
            for (std::int32_t x = 0; x < bitmap.width; ++x, pixel += 4) {
                std::uint32_t h = static_cast<std::uint32_t>(x) * 2654435761u ^
                                  static_cast<std::uint32_t>(y) * 2246822519u;
                h ^= h >> 15;
                pixel[0] = static_cast<std::uint8_t>(x + (h & 7));
                pixel[1] = static_cast<std::uint8_t>(y + (h >> 8 & 15));
                pixel[2] = static_cast<std::uint8_t>(h >> 16);
                pixel[3] = 0xFF;
            }
        }
        return bitmap;
    }();
    return capture;
}

const std::vector<std::uint8_t>& FileImage() {
    static const std::vector<std::uint8_t> file = glyphwell::WriteBitmapFile(Capture4K());
    return file;
}

const std::string& Payload() {
    static const std::string payload =
        glyphwell::EncodeBase64Ansi(FileImage().data(), FileImage().size());
    return payload;
}

void CountFileBytes(benchmark::State& state) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(FileImage().size()));
}

// The reference: OpenSSL's plain base64 (no line breaks) into a buffer made beforehand.
void BM_EvpEncodeBlock(benchmark::State& state) {
    const auto& file = FileImage();
    std::vector<unsigned char> text(4 * ((file.size() + 2) / 3) + 1);
    for (auto _ : state) {
        const int written =
            EVP_EncodeBlock(text.data(), file.data(), static_cast<int>(file.size()));
        benchmark::DoNotOptimize(written);
        benchmark::ClobberMemory();
    }
    CountFileBytes(state);
}
BENCHMARK(BM_EvpEncodeBlock)->Unit(benchmark::kMillisecond)->UseRealTime();

// The physical limit: copying the finished body into a buffer made beforehand.
void BM_MemcpyBody(benchmark::State& state) {
    const std::string body = glyphwell::BuildRecognitionBody(Payload());
    std::string copy(body.size(), '\0');
    for (auto _ : state) {
        std::memcpy(copy.data(), body.data(), body.size());
        benchmark::ClobberMemory();
    }
    CountFileBytes(state);
}
BENCHMARK(BM_MemcpyBody)->Unit(benchmark::kMillisecond)->UseRealTime();

// OpenSSL's plain base64 into a buffer made for each call, as each press needs a new text:
// the fair reference for a press. Not zero-filled first, so only the page faults are added.
void BM_EvpEncodeBlockFreshBuffer(benchmark::State& state) {
    const auto& file = FileImage();
    for (auto _ : state) {
        const auto text =
            std::make_unique_for_overwrite<unsigned char[]>(4 * ((file.size() + 2) / 3) + 1);
        const int written = EVP_EncodeBlock(text.get(), file.data(), static_cast<int>(file.size()));
        benchmark::DoNotOptimize(written);
        benchmark::ClobberMemory();
    }
    CountFileBytes(state);
}
BENCHMARK(BM_EvpEncodeBlockFreshBuffer)->Unit(benchmark::kMillisecond)->UseRealTime();

// One press as the handler runs it: payload and body in one pass, the payload's storage
// reused from the press before (the handler keeps it in ImageBase64), the body new.
void BM_BuildRecognitionRequest(benchmark::State& state) {
    const PreviewBitmap& capture = Capture4K();
    FileImage();
    std::string imageBase64;
    for (auto _ : state) {
        const glyphwell::PageBuffer body =
            glyphwell::BuildRecognitionRequest(&capture, imageBase64);
        benchmark::DoNotOptimize(body.data());
    }
    CountFileBytes(state);
}
BENCHMARK(BM_BuildRecognitionRequest)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same with both texts new at every press (the first press of a run).
void BM_BuildRecognitionRequestFresh(benchmark::State& state) {
    const PreviewBitmap& capture = Capture4K();
    FileImage();
    for (auto _ : state) {
        std::string imageBase64;
        const glyphwell::PageBuffer body =
            glyphwell::BuildRecognitionRequest(&capture, imageBase64);
        benchmark::DoNotOptimize(body.data());
    }
    CountFileBytes(state);
}
BENCHMARK(BM_BuildRecognitionRequestFresh)->Unit(benchmark::kMillisecond)->UseRealTime();

// The worst case for the body: a white capture, whose base64 is "/" throughout, so the body
// is three times the payload. Counted by the same file size as the others.
void BM_BuildRecognitionRequestWhite(benchmark::State& state) {
    static const PreviewBitmap white = PreviewBitmap::White32(3840, 2160);
    FileImage();
    std::string imageBase64;
    for (auto _ : state) {
        const glyphwell::PageBuffer body = glyphwell::BuildRecognitionRequest(&white, imageBase64);
        benchmark::DoNotOptimize(body.data());
    }
    CountFileBytes(state);
}
BENCHMARK(BM_BuildRecognitionRequestWhite)->Unit(benchmark::kMillisecond)->UseRealTime();

// Both texts as strings (the body copied once more).
void BM_PictureToPayloadAndBody(benchmark::State& state) {
    const PreviewBitmap& capture = Capture4K();
    FileImage();
    for (auto _ : state) {
        const glyphwell::RecognitionPayload sent = glyphwell::BuildRecognitionPayload(&capture);
        benchmark::DoNotOptimize(sent.body.data());
    }
    CountFileBytes(state);
}
BENCHMARK(BM_PictureToPayloadAndBody)->Unit(benchmark::kMillisecond)->UseRealTime();

// One press by the three separate steps.
void BM_PictureToBody(benchmark::State& state) {
    const PreviewBitmap& capture = Capture4K();
    FileImage();
    for (auto _ : state) {
        const std::string payload = glyphwell::ImageToBase64(&capture);
        const std::string body = glyphwell::BuildRecognitionBody(payload);
        benchmark::DoNotOptimize(body.data());
    }
    CountFileBytes(state);
}
BENCHMARK(BM_PictureToBody)->Unit(benchmark::kMillisecond)->UseRealTime();

// The stages one by one, to see where the time goes.
void BM_WriteBitmapFile(benchmark::State& state) {
    const PreviewBitmap& capture = Capture4K();
    for (auto _ : state) {
        const auto file = glyphwell::WriteBitmapFile(capture);
        benchmark::DoNotOptimize(file.data());
    }
    CountFileBytes(state);
}
BENCHMARK(BM_WriteBitmapFile)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_EncodeBase64Ansi(benchmark::State& state) {
    const auto& file = FileImage();
    for (auto _ : state) {
        const std::string text = glyphwell::EncodeBase64Ansi(file.data(), file.size());
        benchmark::DoNotOptimize(text.data());
    }
    CountFileBytes(state);
}
BENCHMARK(BM_EncodeBase64Ansi)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BuildRecognitionBody(benchmark::State& state) {
    const std::string& payload = Payload();
    for (auto _ : state) {
        const std::string body = glyphwell::BuildRecognitionBody(payload);
        benchmark::DoNotOptimize(body.data());
    }
    CountFileBytes(state);
}
BENCHMARK(BM_BuildRecognitionBody)->Unit(benchmark::kMillisecond)->UseRealTime();

// Exactly one press and nothing prepared but the capture: run each alone under
// /usr/bin/time -v to read the peak memory of the pipeline; BM_CaptureOnly gives the
// baseline (the capture itself).
void BM_CaptureOnly(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(Capture4K().pixels.data());
    }
}
BENCHMARK(BM_CaptureOnly)->Iterations(1);

void BM_OnePress(benchmark::State& state) {
    const PreviewBitmap& capture = Capture4K();
    std::size_t payloadSize = 0;
    std::size_t bodySize = 0;
    for (auto _ : state) {
        std::string imageBase64;
        const glyphwell::PageBuffer body =
            glyphwell::BuildRecognitionRequest(&capture, imageBase64);
        payloadSize = imageBase64.size();
        bodySize = body.size();
    }
    state.counters["file"] = static_cast<double>(54 + capture.pixels.size());
    state.counters["payload"] = static_cast<double>(payloadSize);
    state.counters["body"] = static_cast<double>(bodySize);
}
BENCHMARK(BM_OnePress)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_OnePressSeparateSteps(benchmark::State& state) {
    const PreviewBitmap& capture = Capture4K();
    for (auto _ : state) {
        const std::string payload = glyphwell::ImageToBase64(&capture);
        const std::string body = glyphwell::BuildRecognitionBody(payload);
        benchmark::DoNotOptimize(body.data());
    }
}
BENCHMARK(BM_OnePressSeparateSteps)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
