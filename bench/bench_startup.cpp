// Cold start: from exec() to the main window mapped on the display, for Glyphwell and for a
// bare Qt window started the same way in the same run. Needs an X display (DISPLAY), e.g.
//   dbus-run-session -- xvfb-run -a -s "-screen 0 1280x800x24" build/bench/bench_startup
// The goal is Glyphwell / bare ≤ 1.5 (compare the two medians). The bare window with one
// Chinese label shows what the first text alone costs: loading the CJK font and shaping.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <benchmark/benchmark.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include "tests/support/TemporaryFolder.h"

extern char** environ;

namespace {

struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayHandle = std::unique_ptr<Display, DisplayCloser>;

// True once a viewable top-level window whose name starts with `prefix` exists.
bool WindowShown(Display* display, const std::string& prefix) {
    Window root = DefaultRootWindow(display);
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, root, &root, &parent, &children, &count) == 0) {
        return false;
    }
    bool shown = false;
    for (unsigned int i = 0; i < count && !shown; ++i) {
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(display, children[i], &attributes) == 0 ||
            attributes.map_state != IsViewable) {
            continue;
        }
        char* name = nullptr;
        if (XFetchName(display, children[i], &name) != 0 && name != nullptr) {
            shown = std::string(name).rfind(prefix, 0) == 0;
            XFree(name);
        }
    }
    if (children != nullptr) {
        XFree(children);
    }
    return shown;
}

// Starts `binary` (with `argument`, if any) in a fresh folder of its own and waits until its
// window is shown.
void MeasureStart(benchmark::State& state, const char* binary, const std::string& title,
                  const char* argument = nullptr) {
    DisplayHandle display(XOpenDisplay(nullptr));
    if (!display) {
        state.SkipWithError("no X display: run under Xvfb");
        return;
    }
    const glyphwell::testing::TemporaryFolder temporary;
    const std::filesystem::path& folder = temporary.Path();
    std::filesystem::create_directories(folder / "runtime");
    std::filesystem::permissions(folder / "runtime", std::filesystem::perms::owner_all);
    const auto copy = folder / std::filesystem::path(binary).filename();
    std::filesystem::copy_file(binary, copy, std::filesystem::copy_options::overwrite_existing);
    setenv("XDG_RUNTIME_DIR", (folder / "runtime").c_str(), 1);
    setenv("XDG_DATA_HOME", folder.c_str(), 1);

    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        pid_t child = 0;
        char* arguments[] = {const_cast<char*>(copy.c_str()), const_cast<char*>(argument), nullptr};
        if (posix_spawn(&child, copy.c_str(), nullptr, nullptr, arguments, environ) != 0) {
            state.SkipWithError("cannot start the program");
            break;
        }
        while (!WindowShown(display.get(), title)) {
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        const auto elapsed = std::chrono::steady_clock::now() - begin;
        state.SetIterationTime(std::chrono::duration<double>(elapsed).count());
        kill(child, SIGTERM);
        waitpid(child, nullptr, 0);
        // The window must be gone before the next start is timed.
        while (WindowShown(display.get(), title)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
}

void BM_StartGlyphwell(benchmark::State& state) {
    MeasureStart(state, GLYPHWELL_BINARY, "Glyphwell");
}
void BM_StartBareQtWindow(benchmark::State& state) {
    MeasureStart(state, BARE_WINDOW_BINARY, "BareWindow");
}
void BM_StartBareQtWindowWithChineseLabel(benchmark::State& state) {
    MeasureStart(state, BARE_WINDOW_BINARY, "BareWindow", "--chinese-label");
}

BENCHMARK(BM_StartBareQtWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);
BENCHMARK(BM_StartBareQtWindowWithChineseLabel)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(15);
BENCHMARK(BM_StartGlyphwell)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

}  // namespace

BENCHMARK_MAIN();
