#include <QIcon>

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/CommandLine.h"
#include "app/CommandLineProcess.h"
#include "app/GlyphwellApplication.h"
#include "app/SingleInstance.h"
#include "app/StandardOutput.h"
#include "capture/LayeredWindow.h"
#include "common/ProductSettings.h"
#include "ui/MessageBoxes.h"
#include "ui/StyleManager.h"
#include "ui/TrayIcon.h"
#include "ui/Unit1.h"
#include "ui/Utf8QString.h"
#include "ui/WindowPlacement.h"
#include "ui/WithoutInput.h"

using namespace glyphwell;

// Without arguments: the window, whose exit code is 0 whatever happens. With --background:
// the same program with its tray icon and no window until it is asked for. With other
// arguments: a script's request (--recognize, --help, --version), run without a window, a
// display or the single-instance lock.
int main(int argc, char** argv) {
    const bool background = argc == 2 && std::string_view(argv[1]) == "--background";
    if (argc > 1 && !background) {
        UseCallersConsole();
        const std::vector<std::string> arguments = ProgramArguments(argc, argv);
        const std::vector<std::string_view> views(arguments.begin(), arguments.end());
        const std::string programName = std::filesystem::path(argv[0]).filename().string();
        return RunCommandLine(
            programName, views, std::cout, std::cerr,
            StandardOutputIsTerminal() ? OutputTarget::Terminal : OutputTarget::FileOrPipe);
    }
    // A second instance ends silently; a lock that cannot be made is reported, once the
    // application can show a message box, so that nobody is kept out without a word.
    std::exception_ptr lockFailure;
    try {
        if (!HoldSingleInstanceLock(settings::ProductName)) {
            return 0;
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

    CentreOnPrimaryScreen(mainWindow);
    // In the background the window waits for the tray, the shortcut or --capture, and closing
    // it puts it away again; 退出 ends the program. A desktop without a tray shows the window,
    // which then ends the program when it is closed.
    std::optional<TrayIcon> tray;
    if (background && TrayIcon::Available()) {
        application.setQuitOnLastWindowClosed(false);
        tray.emplace(mainWindow);
        tray->Show();
    } else {
        mainWindow.show();
    }
    application.exec();
    return 0;
}
