// The one-gesture capture on an X display, against a running instance whose window is
// minimised: from `glyphwell --capture` started to the overlay mapped (goal: at most
// 150 ms; the button's path waits 500 ms by design), and from the release of a drag over a
// 600x200 capture of text to the text on the clipboard with the built-in engine, second use,
// beside the engine's own time for the same picture in the same run (goal: ratio at most
// 1.2). Needs an X display and a session bus, e.g.
//   dbus-run-session -- xvfb-run -a -s '-screen 0 1280x800x24' build/bench/bench_quick_capture
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <benchmark/benchmark.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "imaging/PictureFile.h"
#include "localocr/LocalRecognizer.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TemporaryFolder.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::chrono::seconds Limit{60};

struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};

struct XFreeDeleter {
    void operator()(void* data) const { XFree(data); }
};

int ForgivingErrors(Display*, XErrorEvent*) {
    return 0;  // windows of the program come and go while they are looked at
}

// A started process, ended (SIGTERM) and waited for when it goes.
class Child {
public:
    explicit Child(const std::vector<std::string>& arguments) {
        std::vector<char*> argv;
        for (const std::string& argument : arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        if (posix_spawnp(&pid_, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
            pid_ = -1;
        }
    }
    ~Child() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    [[nodiscard]] bool Started() const { return pid_ > 0; }
    // Waits for the end; its exit status (-1 when it did not exit normally).
    int Wait() {
        int status = 0;
        waitpid(std::exchange(pid_, -1), &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t pid_ = -1;
};

int Run(const std::vector<std::string>& arguments) {
    Child child(arguments);
    return child.Started() ? child.Wait() : -1;
}

template <typename Condition>
bool PollUntil(Condition condition, std::chrono::seconds limit = Limit) {
    const auto deadline = Clock::now() + limit;
    while (!condition()) {
        if (Clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return true;
}

// The running program on this display: a text picture as its desktop, the program started
// in a folder of its own, its window minimised as a window manager does, one capture made
// so that the engine is open. Made at the first use and kept for the run.
class RunningInstance {
public:
    RunningInstance() : display_(XOpenDisplay(nullptr)) {
        if (!display_) {
            problem_ = "no X display: run under Xvfb";
            return;
        }
        XSetErrorHandler(ForgivingErrors);
        const std::filesystem::path& folder = temporary_.Path();
        glyphwell::testing::RunOrThrow(
            {GLYPHWELL_PYTHON, GLYPHWELL_CORPUS_SCRIPT, folder.string(), "capture"});
        picture_ = glyphwell::LoadPictureFile(folder / "capture.png", glyphwell::PictureKind::Png);
        std::filesystem::create_directories(folder / "runtime");
        std::filesystem::permissions(folder / "runtime", std::filesystem::perms::owner_all);
        binary_ = (folder / "glyphwell").string();
        std::filesystem::copy_file(GLYPHWELL_BINARY, binary_);
        setenv("XDG_RUNTIME_DIR", (folder / "runtime").c_str(), 1);
        setenv("XDG_DATA_HOME", folder.c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        unsetenv("WAYLAND_DISPLAY");
        desktop_.emplace(std::vector<std::string>{"/usr/bin/display", "-geometry", "+0+0",
                                                  "-borderwidth", "0", "-immutable",
                                                  (folder / "capture.png").string()});
        if (!PollUntil([&] { return Viewable("ImageMagick").has_value(); })) {
            problem_ = "the desktop picture did not show";
            return;
        }
        program_.emplace(std::vector<std::string>{binary_});
        std::optional<Window> main;
        if (!PollUntil([&] { return (main = Viewable("Glyphwell")).has_value(); })) {
            problem_ = "the main window did not show";
            return;
        }
        Minimise(*main);
        if (!PollUntil([&] { return !Viewable("Glyphwell"); })) {
            problem_ = "the main window stayed";
            return;
        }
        // The first capture opens the engine; every measured one is a second use.
        if (!ReleaseToClipboard()) {
            problem_ = "the first capture did not reach the clipboard";
        }
    }

    [[nodiscard]] const std::string& Problem() const { return problem_; }
    [[nodiscard]] const glyphwell::PreviewBitmap& Picture() const { return *picture_; }

    // `glyphwell --capture` started, to the overlay mapped; the overlay then left with Esc.
    std::optional<Clock::duration> HandOverToOverlay() {
        const auto begin = Clock::now();
        Child request({binary_, "--capture"});
        if (!request.Started() ||
            !PollUntil([&] { return Viewable("LayeredWindow").has_value(); })) {
            return std::nullopt;
        }
        const auto shown = Clock::now() - begin;
        if (request.Wait() != 0 || Run({"xdotool", "key", "Escape"}) != 0 ||
            !PollUntil([&] { return !Viewable("LayeredWindow"); }) || Viewable("Glyphwell")) {
            return std::nullopt;  // the window must stay minimised
        }
        return shown;
    }

    // A drag over the whole 600x200 picture; from the release to the program owning the
    // clipboard, which it takes when the text is on it.
    std::optional<Clock::duration> ReleaseToClipboard() {
        const Atom clipboard = XInternAtom(display_.get(), "CLIPBOARD", False);
        XSetSelectionOwner(display_.get(), clipboard, OwnWindow(), CurrentTime);
        XSync(display_.get(), False);
        if (Run({binary_, "--capture"}) != 0 ||
            !PollUntil([&] { return Viewable("LayeredWindow").has_value(); }) ||
            Run({"xdotool", "mousemove", "--sync", "0", "0", "mousedown", "1", "mousemove",
                 "--sync", "300", "100", "mousemove", "--sync", "600", "200"}) != 0) {
            return std::nullopt;
        }
        const auto begin = Clock::now();
        if (Run({"xdotool", "mouseup", "1"}) != 0) {
            return std::nullopt;
        }
        const bool copied = PollUntil([&] {
            const Window owner = XGetSelectionOwner(display_.get(), clipboard);
            return owner != None && owner != OwnWindow();
        });
        const auto elapsed = Clock::now() - begin;
        if (!copied || !PollUntil([&] { return !Viewable("LayeredWindow"); })) {
            return std::nullopt;
        }
        return elapsed;
    }

private:
    Window OwnWindow() {
        if (ownWindow_ == None) {
            ownWindow_ = XCreateSimpleWindow(display_.get(), DefaultRootWindow(display_.get()), 0,
                                             0, 1, 1, 0, 0, 0);
        }
        return ownWindow_;
    }

    // A viewable top-level window whose name starts with `prefix`.
    std::optional<Window> Viewable(std::string_view prefix) {
        Window root = DefaultRootWindow(display_.get());
        Window parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(display_.get(), root, &root, &parent, &children, &count) == 0) {
            return std::nullopt;
        }
        const std::unique_ptr<Window, XFreeDeleter> owned(children);
        for (unsigned int i = 0; i < count; ++i) {
            XWindowAttributes attributes{};
            char* name = nullptr;
            if (XGetWindowAttributes(display_.get(), children[i], &attributes) == 0 ||
                attributes.map_state != IsViewable ||
                XFetchName(display_.get(), children[i], &name) == 0 || name == nullptr) {
                continue;
            }
            const std::unique_ptr<char, XFreeDeleter> ownedName(name);
            if (std::string_view(name).starts_with(prefix)) {
                return children[i];
            }
        }
        return std::nullopt;
    }

    // As a window manager minimises: WM_STATE IconicState, then the window unmapped.
    void Minimise(Window window) {
        const Atom wmState = XInternAtom(display_.get(), "WM_STATE", False);
        const long iconic[2] = {3, 0};
        XChangeProperty(display_.get(), window, wmState, wmState, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(iconic), 2);
        XUnmapWindow(display_.get(), window);
        XSync(display_.get(), False);
    }

    std::unique_ptr<Display, DisplayCloser> display_;
    glyphwell::testing::TemporaryFolder temporary_;
    std::optional<glyphwell::PreviewBitmap> picture_;
    std::string binary_;
    std::optional<Child> desktop_;
    std::optional<Child> program_;
    Window ownWindow_ = None;
    std::string problem_;
};

RunningInstance& Instance() {
    static RunningInstance instance;
    return instance;
}

double Milliseconds(Clock::duration elapsed) {
    return std::chrono::duration<double, std::milli>(elapsed).count();
}

void BM_HandOverToOverlay(benchmark::State& state) {
    RunningInstance& instance = Instance();
    if (!instance.Problem().empty()) {
        state.SkipWithError(instance.Problem().c_str());
        return;
    }
    for (auto _ : state) {
        const std::optional<Clock::duration> elapsed = instance.HandOverToOverlay();
        if (!elapsed) {
            state.SkipWithError("no overlay, or the window did not stay minimised");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(*elapsed).count());
    }
}

// Each iteration: the program's release to clipboard, then this process's engine on the
// same picture; the counters give both medians and their ratio.
void BM_ReleaseToClipboard(benchmark::State& state) {
    RunningInstance& instance = Instance();
    if (!instance.Problem().empty()) {
        state.SkipWithError(instance.Problem().c_str());
        return;
    }
    static const glyphwell::LocalRecognizer recognizer;
    recognizer.Recognise(instance.Picture());  // second use here too
    std::vector<double> program;
    std::vector<double> engine;
    for (auto _ : state) {
        const std::optional<Clock::duration> elapsed = instance.ReleaseToClipboard();
        if (!elapsed) {
            state.SkipWithError("the capture did not reach the clipboard");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(*elapsed).count());
        program.push_back(Milliseconds(*elapsed));
        const auto begin = Clock::now();
        benchmark::DoNotOptimize(recognizer.Recognise(instance.Picture()));
        engine.push_back(Milliseconds(Clock::now() - begin));
    }
    const auto median = [](std::vector<double> values) {
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    state.counters["release_to_clipboard_ms"] = median(program);
    state.counters["engine_alone_ms"] = median(engine);
    state.counters["ratio"] = median(program) / median(engine);
}

BENCHMARK(BM_HandOverToOverlay)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);
BENCHMARK(BM_ReleaseToClipboard)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(9);

}  // namespace

BENCHMARK_MAIN();
