// The paint cost of the capture overlay on a 3840 × 2160 screen, rendered into an image
// the way the widget paints into its backing store (offscreen platform). Goal: one drag
// step (changed area + paint) within 8 ms, so the frame follows the pointer at 120 Hz.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <optional>

#include "capture/FrozenBackdrop.h"

namespace {

using glyphwell::FrozenBackdrop;
using glyphwell::PixelRect;
using glyphwell::PreviewBitmap;

constexpr int Width = 3840;
constexpr int Height = 2160;

PreviewBitmap Screen() {
    PreviewBitmap screen = PreviewBitmap::White32(Width, Height);
    for (int y = 0; y < Height; ++y) {
        std::uint8_t* row = screen.Row(y);
        for (int x = 0; x < Width; ++x) {
            row[x * 4] = static_cast<std::uint8_t>(x);
            row[x * 4 + 1] = static_cast<std::uint8_t>(y);
            row[x * 4 + 2] = static_cast<std::uint8_t>(x ^ y);
        }
    }
    return screen;
}

FrozenBackdrop& Backdrop() {
    static FrozenBackdrop backdrop = [] {
        FrozenBackdrop made;
        made.SetScreen(Screen(), {0, 0, Width, Height});
        return made;
    }();
    return backdrop;
}

// One pointer move as the widget handles it: the changed area, then a paint clipped to it.
void Step(const FrozenBackdrop& backdrop, QImage& target, std::optional<PixelRect>& shown,
          const PixelRect& next) {
    const QRegion changed = backdrop.ChangedArea(shown, next);
    shown = next;
    QPainter painter(&target);
    painter.setClipRegion(changed);
    backdrop.Paint(painter, changed, shown);
}

// A large selection whose corner moves a few pixels each step, back and forth.
void BM_DragStep(benchmark::State& state) {
    const FrozenBackdrop& backdrop = Backdrop();
    QImage target(Width, Height, QImage::Format_RGB32);
    std::optional<PixelRect> shown;
    Step(backdrop, target, shown, {400, 300, 2400, 1500});
    int step = 0;
    for (auto _ : state) {
        const int offset = (step++ % 2 == 0) ? 9 : 0;
        Step(backdrop, target, shown, {400, 300, 2400 + offset, 1500 + offset});
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(BM_DragStep)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

// The worst step: the selection jumps from one corner of the screen to the other.
void BM_DragJumpAcrossTheScreen(benchmark::State& state) {
    const FrozenBackdrop& backdrop = Backdrop();
    QImage target(Width, Height, QImage::Format_RGB32);
    std::optional<PixelRect> shown;
    int step = 0;
    for (auto _ : state) {
        const PixelRect next =
            (step++ % 2 == 0) ? PixelRect{0, 0, 1920, 1080} : PixelRect{1920, 1080, Width, Height};
        Step(backdrop, target, shown, next);
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(BM_DragJumpAcrossTheScreen)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

// For comparison: repainting the whole overlay each step.
void BM_FullRepaint(benchmark::State& state) {
    const FrozenBackdrop& backdrop = Backdrop();
    QImage target(Width, Height, QImage::Format_RGB32);
    const QRegion all(0, 0, Width, Height);
    for (auto _ : state) {
        QPainter painter(&target);
        backdrop.Paint(painter, all, PixelRect{400, 300, 2400, 1500});
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(BM_FullRepaint)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

// Once per overlay, before it is shown: the veiled copy of the screen picture.
void BM_VeilOnce(benchmark::State& state) {
    const PreviewBitmap screen = Screen();
    for (auto _ : state) {
        FrozenBackdrop backdrop;
        backdrop.SetScreen(screen, {0, 0, Width, Height});
        benchmark::DoNotOptimize(&backdrop);
    }
}
BENCHMARK(BM_VeilOnce)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    int qtArgc = 1;
    QGuiApplication application(qtArgc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
