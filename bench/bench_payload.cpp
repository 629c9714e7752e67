// The recognition payload of a 4K capture: preview picture → bitmap file image → base64
// payload → URL-encoded body, against OpenSSL's plain base64 and a plain copy of the body;
// and the fall-back for a capture whose bitmap field is over the service's limit: the same
// picture as PNG, under each compressor setting tried. Every bitmap case counts the file
// image's bytes, so throughputs compare directly.
//
// The goals for the fall-back, on screen-like content (ScreenLike below) at 3840 × 2160:
// BM_PngBody takes at most twice the time of BM_BitmapBody in the same run, and its field
// (counter "field") is at most 1/8 of the bitmap field (counter "bitmap_per_png" ≥ 8).
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <zlib.h>

#include "imaging/PngFileWriter.h"
#include "imaging/PreviewBitmap.h"
#include "service/RecognitionPayload.h"
#include "tests/support/Base64.h"
#include "tests/support/BitmapFileWriter.h"
#include "tests/support/ImagePayload.h"
#include "tests/support/RecognitionBody.h"

namespace {

using glyphwell::DeflateLibrary;
using glyphwell::PngFilter;
using glyphwell::PngSettings;
using glyphwell::PreviewBitmap;

// A hashed-gradient 3840 × 2160 capture, so every byte value and every base64 character
// turns up: the worst case for the base64 and form encoders.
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

std::uint32_t Hash(std::uint32_t v) {
    v ^= v >> 16;
    v *= 0x7FEB352Du;
    v ^= v >> 15;
    v *= 0x846CA68Bu;
    v ^= v >> 16;
    return v;
}

void FillRect(PreviewBitmap& picture, int x0, int y0, int x1, int y1,
              std::array<std::uint8_t, 3> bgr) {
    for (int y = std::max(0, y0); y < std::min(picture.height, y1); ++y) {
        std::uint8_t* pixel = picture.Row(y) + 4 * std::max(0, x0);
        for (int x = std::max(0, x0); x < std::min(picture.width, x1); ++x, pixel += 4) {
            pixel[0] = bgr[0];
            pixel[1] = bgr[1];
            pixel[2] = bgr[2];
        }
    }
}

// Screen content as people capture it: a desktop colour, windows with title bars, tool
// bars, side panels and buttons in flat colours, and lines of text in 9 × 16 cells whose
// glyphs (96 shapes) have anti-aliased edges in three intermediate shades.
PreviewBitmap ScreenLike(std::int32_t width, std::int32_t height) {
    PreviewBitmap screen = PreviewBitmap::White32(width, height);
    FillRect(screen, 0, 0, width, height, {0x80, 0x60, 0x30});
    std::array<std::array<std::uint16_t, 16>, 96> glyphs{};
    for (std::size_t g = 0; g < glyphs.size(); ++g) {
        for (std::size_t row = 3; row < 13; ++row) {
            glyphs[g][row] =
                static_cast<std::uint16_t>(Hash(static_cast<std::uint32_t>(g * 131 + row)) & 0x7E);
        }
    }
    const int windows = 6;
    for (int w = 0; w < windows; ++w) {
        const int x0 = static_cast<int>(Hash(w * 7 + 1) % (width / 2));
        const int y0 = static_cast<int>(Hash(w * 7 + 2) % (height / 2));
        const int x1 =
            std::min(width, x0 + width / 3 + static_cast<int>(Hash(w * 7 + 3) % (width / 3)));
        const int y1 =
            std::min(height, y0 + height / 3 + static_cast<int>(Hash(w * 7 + 4) % (height / 3)));
        const std::array<std::uint8_t, 3> paper =
            w % 3 == 0   ? std::array<std::uint8_t, 3>{0xFF, 0xFF, 0xFF}
            : w % 3 == 1 ? std::array<std::uint8_t, 3>{0xF3, 0xF3, 0xF3}
                         : std::array<std::uint8_t, 3>{0x30, 0x2B, 0x28};
        const std::array<std::uint8_t, 3> ink = w % 3 == 2
                                                    ? std::array<std::uint8_t, 3>{0xE0, 0xE0, 0xE0}
                                                    : std::array<std::uint8_t, 3>{0x20, 0x20, 0x20};
        FillRect(screen, x0 - 1, y0 - 1, x1 + 1, y1 + 1, {0x70, 0x70, 0x70});  // border
        FillRect(screen, x0, y0, x1, y1, paper);
        FillRect(screen, x0, y0, x1, y0 + 32, {0xD7, 0x78, 0x00});       // title bar
        FillRect(screen, x0, y0 + 32, x1, y0 + 72, {0xEE, 0xEE, 0xEE});  // tool bar
        for (int b = 0; b < 8; ++b) {
            FillRect(screen, x0 + 8 + b * 44, y0 + 38, x0 + 44 + b * 44, y0 + 66,
                     {0xDD, 0xDD, 0xDD});
        }
        const int side = x0 + 220;
        FillRect(screen, x0, y0 + 72, side, y1, {0xF8, 0xF0, 0xE8});  // side panel
        // Text: lines of words in both the panel and the page.
        std::uint32_t seed = Hash(w + 100);
        for (int y = y0 + 84; y + 16 < y1; y += 22) {
            for (const auto& [left, right] :
                 {std::pair{x0 + 10, side - 10}, std::pair{side + 16, x1 - 16}}) {
                int x = left;
                while (x + 9 < right) {
                    seed = Hash(seed);
                    const int word = 2 + static_cast<int>(seed % 9);
                    if (x + 9 * word >= right || (seed >> 8) % 13 == 0) {
                        break;  // ragged line ends
                    }
                    for (int c = 0; c < word; ++c, x += 9) {
                        const auto& glyph = glyphs[Hash(seed + c) % glyphs.size()];
                        for (int gy = 0; gy < 16; ++gy) {
                            std::uint8_t* pixel = screen.Row(y + gy) + 4 * x;
                            for (int gx = 0; gx < 9; ++gx, pixel += 4) {
                                const bool on = (glyph[gy] >> gx) & 1;
                                const bool edge =
                                    !on && (((glyph[gy] >> (gx + 1)) & 1) ||
                                            (gx > 0 && ((glyph[gy] >> (gx - 1)) & 1)));
                                if (!on && !edge) {
                                    continue;
                                }
                                const int shade = on ? 255 : 64 + 64 * ((gx + gy) % 3);
                                for (int k = 0; k < 3; ++k) {
                                    pixel[k] = static_cast<std::uint8_t>(
                                        (ink[k] * shade + paper[k] * (255 - shade)) / 255);
                                }
                            }
                        }
                    }
                    x += 9;  // the space
                }
            }
        }
    }
    return screen;
}

const PreviewBitmap& Screen4K() {
    static const PreviewBitmap screen = ScreenLike(3840, 2160);
    return screen;
}

const PreviewBitmap& Screen1080() {
    static const PreviewBitmap screen = ScreenLike(1920, 1080);
    return screen;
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

// The bitmap body in one pass from the picture, as a press makes it when it fits.
void BM_BuildBitmapBody(benchmark::State& state) {
    const PreviewBitmap& capture = Capture4K();
    FileImage();
    for (auto _ : state) {
        const glyphwell::PageBuffer body = glyphwell::BuildBitmapRequestBody(capture);
        benchmark::DoNotOptimize(body.data());
    }
    CountFileBytes(state);
}
BENCHMARK(BM_BuildBitmapBody)->Unit(benchmark::kMillisecond)->UseRealTime();

// The worst case for the body: a white capture, whose base64 is "/" throughout, so the body
// is three times the payload. Counted by the same file size as the others.
void BM_BuildBitmapBodyWhite(benchmark::State& state) {
    static const PreviewBitmap white = PreviewBitmap::White32(3840, 2160);
    FileImage();
    for (auto _ : state) {
        const glyphwell::PageBuffer body = glyphwell::BuildBitmapRequestBody(white);
        benchmark::DoNotOptimize(body.data());
    }
    CountFileBytes(state);
}
BENCHMARK(BM_BuildBitmapBodyWhite)->Unit(benchmark::kMillisecond)->UseRealTime();

// One press by the separate steps.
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

// --- The fall-back on screen content -------------------------------------------------

struct NamedSettings {
    const char* name;
    PngSettings settings;
};

// Every compressor setting measured; the first is the one the press uses.
const std::vector<NamedSettings>& AllSettings() {
    static const std::vector<NamedSettings> all = {
        {"chosen", PngSettings{}},
        {"isal0_none", {DeflateLibrary::Isal, 0, 0, PngFilter::None}},
        {"isal1_none", {DeflateLibrary::Isal, 1, 0, PngFilter::None}},
        {"isal1_up", {DeflateLibrary::Isal, 1, 0, PngFilter::Up}},
        {"isal2_none", {DeflateLibrary::Isal, 2, 0, PngFilter::None}},
        {"isal3_none", {DeflateLibrary::Isal, 3, 0, PngFilter::None}},
        {"libdeflate1_none", {DeflateLibrary::Libdeflate, 1, 0, PngFilter::None}},
        {"libdeflate1_sub", {DeflateLibrary::Libdeflate, 1, 0, PngFilter::Sub}},
        {"libdeflate1_up", {DeflateLibrary::Libdeflate, 1, 0, PngFilter::Up}},
        {"libdeflate1_paeth", {DeflateLibrary::Libdeflate, 1, 0, PngFilter::Paeth}},
        {"libdeflate1_minsum", {DeflateLibrary::Libdeflate, 1, 0, PngFilter::MinimumSum}},
        {"libdeflate2_up", {DeflateLibrary::Libdeflate, 2, 0, PngFilter::Up}},
        {"libdeflate4_up", {DeflateLibrary::Libdeflate, 4, 0, PngFilter::Up}},
        {"libdeflate3_none", {DeflateLibrary::Libdeflate, 3, 0, PngFilter::None}},
        {"libdeflate4_none", {DeflateLibrary::Libdeflate, 4, 0, PngFilter::None}},
        {"libdeflate6_up", {DeflateLibrary::Libdeflate, 6, 0, PngFilter::Up}},
        {"zlib1_default_up", {DeflateLibrary::Zlib, 1, Z_DEFAULT_STRATEGY, PngFilter::Up}},
        {"zlib1_rle_up", {DeflateLibrary::Zlib, 1, Z_RLE, PngFilter::Up}},
        {"zlib1_rle_sub", {DeflateLibrary::Zlib, 1, Z_RLE, PngFilter::Sub}},
        {"zlib1_filtered_up", {DeflateLibrary::Zlib, 1, Z_FILTERED, PngFilter::Up}},
        {"zlib3_default_up", {DeflateLibrary::Zlib, 3, Z_DEFAULT_STRATEGY, PngFilter::Up}},
        {"zlib6_default_up", {DeflateLibrary::Zlib, 6, Z_DEFAULT_STRATEGY, PngFilter::Up}},
        {"zlib6_default_minsum",
         {DeflateLibrary::Zlib, 6, Z_DEFAULT_STRATEGY, PngFilter::MinimumSum}},
    };
    return all;
}

// The reference for the goals: the bitmap body of the screen-like 4K capture.
void BM_BitmapBody(benchmark::State& state) {
    const PreviewBitmap& screen = Screen4K();
    std::size_t field = 0;
    for (auto _ : state) {
        const glyphwell::PageBuffer body = glyphwell::BuildBitmapRequestBody(screen);
        field = glyphwell::ImageFieldLength(body);
    }
    state.counters["field"] = static_cast<double>(field);
}
BENCHMARK(BM_BitmapBody)
    ->Name("BM_BitmapBody/screen4k")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The PNG body of the same capture: the file written, then its base64 form-encoded.
void BM_PngBody(benchmark::State& state) {
    const PreviewBitmap& screen = Screen4K();
    const PngSettings& settings =
        AllSettings().at(static_cast<std::size_t>(state.range(0))).settings;
    static const std::size_t bitmapField =
        glyphwell::ImageFieldLength(glyphwell::BuildBitmapRequestBody(screen));
    std::size_t field = 0;
    std::size_t file = 0;
    for (auto _ : state) {
        const std::vector<std::uint8_t> png = glyphwell::WritePngFile(screen, settings);
        const glyphwell::PageBuffer body = glyphwell::BuildFileRequestBody(png.data(), png.size());
        field = glyphwell::ImageFieldLength(body);
        file = png.size();
    }
    state.SetLabel(AllSettings().at(static_cast<std::size_t>(state.range(0))).name);
    state.counters["file"] = static_cast<double>(file);
    state.counters["field"] = static_cast<double>(field);
    state.counters["bitmap_per_png"] =
        static_cast<double>(bitmapField) / static_cast<double>(field);
}
BENCHMARK(BM_PngBody)
    ->Name("BM_PngBody/screen4k")
    ->DenseRange(0, 21)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The goal itself: the bitmap body and the PNG body (the press's settings) of the screen-like
// 4K capture built alternately, so that both meet the same load on a shared machine; the
// counters give the time of the PNG body over that of the bitmap body, and the bitmap field
// over the PNG field.
void BM_PngOverBitmap(benchmark::State& state) {
    const PreviewBitmap& screen = Screen4K();
    double bitmapSeconds = 0;
    double pngSeconds = 0;
    std::size_t bitmapField = 0;
    std::size_t pngField = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        {
            const glyphwell::PageBuffer body = glyphwell::BuildBitmapRequestBody(screen);
            bitmapField = glyphwell::ImageFieldLength(body);
        }
        const auto middle = std::chrono::steady_clock::now();
        {
            const std::vector<std::uint8_t> png = glyphwell::WritePngFile(screen);
            const glyphwell::PageBuffer body =
                glyphwell::BuildFileRequestBody(png.data(), png.size());
            pngField = glyphwell::ImageFieldLength(body);
        }
        const auto end = std::chrono::steady_clock::now();
        bitmapSeconds += std::chrono::duration<double>(middle - start).count();
        pngSeconds += std::chrono::duration<double>(end - middle).count();
    }
    state.counters["bitmap_ms"] = 1000 * bitmapSeconds / static_cast<double>(state.iterations());
    state.counters["png_ms"] = 1000 * pngSeconds / static_cast<double>(state.iterations());
    state.counters["time_png_per_bitmap"] = pngSeconds / bitmapSeconds;
    state.counters["field_bitmap_per_png"] =
        static_cast<double>(bitmapField) / static_cast<double>(pngField);
}
BENCHMARK(BM_PngOverBitmap)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

// What a press does with a full 1920 × 1080 screen: the choice (the bitmap is over the
// limit, so it is not even encoded) and the PNG body.
void BM_PressBody1080(benchmark::State& state) {
    const PreviewBitmap& screen = Screen1080();
    for (auto _ : state) {
        const auto request = glyphwell::BuildRecognitionRequest(screen);
        benchmark::DoNotOptimize(request->body.data());
    }
}
BENCHMARK(BM_PressBody1080)->Unit(benchmark::kMillisecond)->UseRealTime();

// Starting the thread that runs the exchange, until it runs.
void BM_ThreadStart(benchmark::State& state) {
    for (auto _ : state) {
        std::thread worker([] { benchmark::ClobberMemory(); });
        worker.join();
    }
}
BENCHMARK(BM_ThreadStart)->Unit(benchmark::kMicrosecond)->UseRealTime();

// From the click to the first byte at the server, as a press runs: a thread started for the
// exchange, the press's body for a 1920 × 1080 capture built on it, its connection to a local
// listener and the first byte of the request received there (no TLS: the handshake is the
// network's time).
void BM_ClickToFirstByte1080(benchmark::State& state) {
    const PreviewBitmap& screen = Screen1080();
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener, 4) != 0 ||
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        state.SkipWithError("no local listener");
        return;
    }
    for (auto _ : state) {
        std::thread exchange([&] {
            const auto request = glyphwell::BuildRecognitionRequest(screen);
            const int connection = socket(AF_INET, SOCK_STREAM, 0);
            if (connect(connection, reinterpret_cast<const sockaddr*>(&address), sizeof address) ==
                0) {
                const ssize_t sent = send(connection, request->body.data(), 1, 0);
                benchmark::DoNotOptimize(sent);
            }
            close(connection);
        });
        const int accepted = accept(listener, nullptr, nullptr);
        char first = 0;
        const ssize_t got = recv(accepted, &first, 1, 0);
        benchmark::DoNotOptimize(got);
        state.PauseTiming();
        exchange.join();
        close(accepted);
        state.ResumeTiming();
    }
    close(listener);
}
BENCHMARK(BM_ClickToFirstByte1080)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
