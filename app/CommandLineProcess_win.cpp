#include <windows.h>
// windows.h first: shellapi.h needs its types.
#include <shellapi.h>

#include <cstdio>
#include <memory>

#include "app/CommandLineProcess.h"
#include "common/WideText.h"

namespace glyphwell {
namespace {

struct LocalFreeDeleter {
    void operator()(wchar_t** block) const { ::LocalFree(block); }
};

bool HasUsableHandle(DWORD which) {
    const HANDLE handle = ::GetStdHandle(which);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE;
}

}  // namespace

std::vector<std::string> ProgramArguments(int /*argc*/, char** /*argv*/) {
    int count = 0;
    const std::unique_ptr<wchar_t*, LocalFreeDeleter> wide(
        ::CommandLineToArgvW(::GetCommandLineW(), &count));
    std::vector<std::string> arguments;
    for (int i = 1; wide && i < count; ++i) {
        arguments.push_back(ToUtf8(wide.get()[i]));
    }
    return arguments;
}

void UseCallersConsole() {
    // Redirected output (a file, a pipe) is already in place and keeps its bytes.
    const bool inputRedirected = HasUsableHandle(STD_INPUT_HANDLE);
    const bool outputRedirected = HasUsableHandle(STD_OUTPUT_HANDLE);
    const bool errorsRedirected = HasUsableHandle(STD_ERROR_HANDLE);
    if (inputRedirected && outputRedirected && errorsRedirected) {
        return;
    }
    if (!::AttachConsole(ATTACH_PARENT_PROCESS)) {
        return;  // started from Explorer or a shortcut: nobody to print to
    }
    ::SetConsoleOutputCP(CP_UTF8);
    if (!outputRedirected) {
        std::freopen("CONOUT$", "w", stdout);
    }
    if (!errorsRedirected) {
        std::freopen("CONOUT$", "w", stderr);
    }
    if (!inputRedirected) {
        std::freopen("CONIN$", "r", stdin);  // --set-keys asks on the console
    }
}

}  // namespace glyphwell
