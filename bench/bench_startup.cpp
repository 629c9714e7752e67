// Cold start: from exec() to the main window mapped on the display, for Glyphwell and for a
// bare Qt window started the same way in the same run. Needs an X display (DISPLAY), e.g.
//   dbus-run-session -- xvfb-run -a build/bench/bench_startup --benchmark_repetitions=5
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
#include <string_view>
#include <thread>

#include "tests/support/TemporaryFolder.h"

extern char** environ;

namespace {

struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayHandle = std::unique_ptr<Display, DisplayCloser>;

// One connection for the whole run, opened at the first use. An X server resets when its
// last client leaves and refuses connections meanwhile; a connection per benchmark would
// leave it without clients between two of them (and between two repetitions), and the next
// one would fail to connect.
Display* SharedDisplay() {
    static const DisplayHandle display(XOpenDisplay(nullptr));
    return display.get();
}

// The windows of other programs can go away between the question for the window tree and
// the questions about one window in it (the program being measured makes and destroys
// windows as it starts; the server destroys a stopped program's windows when it sees it
// gone). Xlib's default handler ends this program on the error that follows (BadWindow,
// or BadDrawable from the geometry question inside XGetWindowAttributes); while one of
// these lives, such a question just fails (returns 0), and other errors still go to the
// handler before.
XErrorHandler previousErrorHandler = nullptr;

int ToleratingVanishedWindows(Display* display, XErrorEvent* error) {
    if (error->error_code == BadWindow || error->error_code == BadDrawable) {
        return 0;
    }
    return previousErrorHandler(display, error);
}

class VanishedWindowsTolerated {
public:
    VanishedWindowsTolerated() {
        previousErrorHandler = XSetErrorHandler(ToleratingVanishedWindows);
    }
    ~VanishedWindowsTolerated() { XSetErrorHandler(previousErrorHandler); }
    VanishedWindowsTolerated(const VanishedWindowsTolerated&) = delete;
    VanishedWindowsTolerated& operator=(const VanishedWindowsTolerated&) = delete;
};

struct XFreeDeleter {
    void operator()(void* data) const { XFree(data); }
};

// True once a viewable top-level window whose name starts with `prefix` exists. Every
// request below waits for its reply, so an error for a window that went away arrives (and
// is forgiven) within this call.
bool WindowShown(Display* display, const std::string& prefix) {
    const VanishedWindowsTolerated tolerated;
    Window root = DefaultRootWindow(display);
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, root, &root, &parent, &children, &count) == 0) {
        return false;
    }
    const std::unique_ptr<Window, XFreeDeleter> ownedChildren(children);
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(display, children[i], &attributes) == 0 ||
            attributes.map_state != IsViewable) {
            continue;
        }
        char* name = nullptr;
        if (XFetchName(display, children[i], &name) == 0 || name == nullptr) {
            continue;
        }
        const std::unique_ptr<char, XFreeDeleter> ownedName(name);
        if (std::string_view(name).starts_with(prefix)) {
            return true;
        }
    }
    return false;
}

// Polls `condition` until it holds or `limit` has passed; true if it held.
template <typename Condition>
bool PollUntil(Condition condition, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return true;
}

// A start or an end that takes longer than this has gone wrong; the benchmark says so
// instead of waiting for ever.
constexpr std::chrono::seconds WindowLimit{60};

// Starts `binary` (with `argument`, if any) in a fresh folder of its own and waits until its
// window is shown.
void MeasureStart(benchmark::State& state, const char* binary, const std::string& title,
                  const char* argument = nullptr) {
    Display* display = SharedDisplay();
    if (display == nullptr) {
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
    const auto shown = [&] { return WindowShown(display, title); };

    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        pid_t child = 0;
        char* arguments[] = {const_cast<char*>(copy.c_str()), const_cast<char*>(argument), nullptr};
        if (posix_spawn(&child, copy.c_str(), nullptr, nullptr, arguments, environ) != 0) {
            state.SkipWithError("cannot start the program");
            break;
        }
        const bool started = PollUntil(shown, WindowLimit);
        const auto elapsed = std::chrono::steady_clock::now() - begin;
        kill(child, SIGTERM);
        waitpid(child, nullptr, 0);
        if (!started) {
            state.SkipWithError("the window did not show within a minute");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(elapsed).count());
        // The window must be gone before the next start is timed.
        if (!PollUntil([&] { return !shown(); }, WindowLimit)) {
            state.SkipWithError("the window stayed for a minute after its program ended");
            break;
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
