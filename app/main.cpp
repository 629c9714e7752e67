#include <QIcon>
#include <QMetaObject>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "app/CaptureRequest.h"
#include "app/CommandLine.h"
#include "app/CommandLineProcess.h"
#include "app/GlyphwellApplication.h"
#include "app/InstanceChannel.h"
#include "app/OpenRequest.h"
#include "app/SettingsChangedRequest.h"
#include "app/ShowWindowRequest.h"
#include "app/SingleInstance.h"
#include "app/StandardOutput.h"
#include "app/WindowOptions.h"
#include "capture/LayeredWindow.h"
#include "common/FileMessages.h"
#include "common/ProductSettings.h"
#include "ui/MessageBoxes.h"
#include "ui/QtTranslations.h"
#include "ui/Reported.h"
#include "ui/StyleManager.h"
#include "ui/TrayIcon.h"
#include "ui/Unit1.h"
#include "ui/Utf8QString.h"
#include "ui/WindowPlacement.h"
#include "ui/WithoutInput.h"

using namespace glyphwell;

namespace {

// How long `--capture` waits for an instance that holds the lock to open its channel.
constexpr std::chrono::milliseconds HandOverPatience{5000};

// The message for the running instance: the capture, or the first picture file to open,
// named by its absolute path since the instance has another working folder.
std::string RequestForInstance(const WindowOptions& options) {
    if (options.capture) {
        return EncodeCaptureRequest(CaptureRequest{options.kind});
    }
    std::error_code error;
    const std::filesystem::path file = Utf8Path(options.files.front());
    const std::filesystem::path absolute = std::filesystem::absolute(file, error);
    const std::string path = PathUtf8(error ? file : absolute);
    if (path.size() > MaxOpenPathBytes) {
        throw std::runtime_error("图片文件的路径太长，无法交给正在运行的 Glyphwell：" + path);
    }
    return EncodeOpenRequest(OpenRequest{path});
}

// `--capture` or `glyphwell FILE` when an instance of this session runs: the request is
// its, and this process ends at once. What keeps it from the instance is said on standard
// error.
int HandOverToInstance(const std::string& programName, const WindowOptions& options) {
    HandOver handOver = HandOver::NoInstance;
    try {
        handOver = HandToRunningInstance(settings::ProductName, RequestForInstance(options),
                                         HandOverPatience);
    } catch (const std::exception& error) {
        std::cerr << programName << ": " << error.what() << "\n";
        return 1;
    }
    switch (handOver) {
        case HandOver::Taken:
            return 0;
        case HandOver::Refused:
            std::cerr << programName << ": 正在运行的 Glyphwell 没有接受这个请求\n";
            return 1;
        case HandOver::NoInstance:
            break;
    }
    std::cerr << programName << ": 正在运行的 Glyphwell 没有响应\n";
    return 1;
}

// A plain second start: the running instance's window comes forward when its channel takes
// the request at the first try; whatever happens, this process ends at once with status 0
// and says nothing, as a second start always has.
int ShowRunningWindow() {
    try {
        (void)HandToRunningInstance(settings::ProductName, EncodeShowWindowRequest(),
                                    std::chrono::milliseconds::zero());
    } catch (const std::exception&) {
        // No channel to reach: the instance stays as it is.
    }
    return 0;
}

// What the running instance does for a message of its channel, on the window's thread; an
// empty action for a message it does not take.
InstanceChannel::Action InstanceRequestAction(TForm1& mainWindow, std::string_view message) {
    const auto onWindowThread = [&mainWindow](std::function<void()> work) {
        return [&mainWindow, work = std::move(work)] {
            QMetaObject::invokeMethod(
                &mainWindow, [work] { Reported(work)(); }, Qt::QueuedConnection);
        };
    };
    if (const std::optional<OpenRequest> open = ParseOpenRequest(message)) {
        return onWindowThread(
            [&mainWindow, file = open->file] { mainWindow.OpenHandedPicture(Utf8(file)); });
    }
    if (IsShowWindowRequest(message)) {
        return onWindowThread([&mainWindow] { mainWindow.BringForward(); });
    }
    if (IsSettingsChangedRequest(message)) {
        return onWindowThread([&mainWindow] { mainWindow.ReloadSettings(); });
    }
    if (const std::optional<CaptureRequest> request = ParseCaptureRequest(message)) {
        return onWindowThread(
            [&mainWindow, kind = request->kind] { mainWindow.StartQuickCapture(kind); });
    }
    return {};
}

// The running instance's channel: each capture request becomes a one-gesture capture on the
// window's thread, each open request the picture in the window, brought forward, a show
// request the window brought forward, a settings change a new reading of the keys. A channel that
// cannot be opened leaves the window as it was without one, and says why on standard error, as a
// sender that cannot reach it does.
std::unique_ptr<InstanceChannel> OpenInstanceChannel(const std::string& programName,
                                                     TForm1& mainWindow) {
    try {
        return std::make_unique<InstanceChannel>(
            settings::ProductName, std::max(MaxRequestBytes, MaxOpenRequestBytes),
            [&mainWindow](std::string_view message) {
                return InstanceRequestAction(mainWindow, message);
            });
    } catch (const std::exception& error) {
        std::cerr << programName << ": " << error.what() << "\n";
        return nullptr;
    }
}

}  // namespace

// Without arguments: the window, whose exit code is 0 whatever happens. With --capture: the
// window too, which captures at once, or, when an instance runs already, the request handed
// to it. With --background: the window's program with its tray icon and no window until it
// is asked for. With other arguments: a script's request (--recognize, --help, --version), run
// without a window, a display or the single-instance lock.
int main(int argc, char** argv) {
    WindowOptions options;
    const std::string programName = std::filesystem::path(argv[0]).filename().string();
    if (argc > 1) {
        UseCallersConsole();
        const std::vector<std::string> arguments = ProgramArguments(argc, argv);
        const std::vector<std::string_view> views(arguments.begin(), arguments.end());
        if (!AsksForWindow(views)) {
            return RunCommandLine(
                programName, views, std::cout, std::cerr,
                StandardOutputIsTerminal() ? OutputTarget::Terminal : OutputTarget::FileOrPipe);
        }
        std::string problem;
        const std::optional<WindowOptions> parsed = ParseWindowOptions(views, problem);
        if (!parsed) {
            std::cerr << programName << ": " << problem << "\n"
                      << "用法请见 '" << programName << " --help'\n";
            return 2;
        }
        options = *parsed;
    }
    // A second instance ends with status 0: a plain one after asking the running window to
    // come forward, silently whatever the answer; a lock that cannot be made is reported, once the
    // application can show a message box, so that nobody is kept out without a word.
    std::exception_ptr lockFailure;
    try {
        if (!HoldSingleInstanceLock(settings::ProductName)) {
            if (options.capture || !options.files.empty()) {
                return HandOverToInstance(programName, options);
            }
            return argc == 1 ? ShowRunningWindow() : 0;
        }
    } catch (...) {
        lockFailure = std::current_exception();
    }
    int qtArgc = 1;  // Qt sees the program name only
    char* qtArgv[] = {argv[0], nullptr};
    GlyphwellApplication application(qtArgc, qtArgv);
    // A worker still busy a second after the window closed ends with the process, at once:
    // it may still be reading the window's data, and nothing it does is half-written (files
    // are replaced whole, and only after a complete reply).
    SetAbandonedWorkerHandler([] { std::_Exit(0); });
    application.setApplicationName(Utf8(settings::ProductName));
    application.setWindowIcon(QIcon(QStringLiteral(":/icons/glyphwell.png")));
    // Message boxes and the file dialog are Qt's own, so the style reaches them too.
    application.setAttribute(Qt::AA_DontUseNativeDialogs);
    const std::unique_ptr<QTranslator> qtTexts = InstallQtChineseTexts();
    TrySetStyle(application, Utf8(settings::StyleName), true);
    if (lockFailure) {
        ReportException(lockFailure);
        return 0;
    }

    TForm1 mainWindow;
    try {
        mainWindow.FormCreate();
    } catch (...) {
        ReportException(std::current_exception());
    }
    // Created once at start-up and never shown, so its selection is never touched.
    SelectionStart unusedSelection;
    TfrmLayered frmLayered(unusedSelection);

    mainWindow.HoldCaptureShortcut();
    // Opened after the window is made and closed before it goes: requests reach it only
    // while it exists.
    const std::unique_ptr<InstanceChannel> channel = OpenInstanceChannel(programName, mainWindow);

    mainWindow.ShowEngineAtStart();
    mainWindow.FitToScreen();
    CentreOnPrimaryScreen(mainWindow);
    // In the background the window waits for the tray, the shortcut or --capture, and closing
    // it puts it away again; 退出 ends the program. A desktop without a tray shows the window,
    // which then ends the program when it is closed.
    std::optional<TrayIcon> tray;
    // A picture to open is shown in the window, also when started for the tray.
    const bool inTray = options.background && options.files.empty() && TrayIcon::Available();
    if (inTray) {
        application.setQuitOnLastWindowClosed(false);
        tray.emplace(mainWindow);
        tray->Show();
    }
    if (options.capture) {
        // Started by --capture: the capture comes first, with the window not yet shown
        // (nothing to wait for), and the window after it.
        QTimer::singleShot(0, &mainWindow, [&mainWindow, kind = options.kind, inTray] {
            Reported([&mainWindow, kind] { mainWindow.StartQuickCapture(kind); })();
            if (!inTray) {
                mainWindow.show();
            }
        });
    } else if (!inTray) {
        mainWindow.show();
    }
    if (!options.files.empty()) {
        QTimer::singleShot(0, &mainWindow, [&mainWindow, file = Utf8(options.files.front())] {
            mainWindow.OpenHandedPicture(file);
        });
    }
    application.exec();
    return 0;
}
