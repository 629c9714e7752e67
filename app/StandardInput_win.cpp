#include <windows.h>

#include "app/StandardInput.h"

namespace glyphwell {
namespace {

DWORD savedMode = 0;
volatile bool typingHidden = false;

// Ctrl+C or a closed console window: the console gets its echo back before the program
// ends as it would have (FALSE: the next handler, at last the default one, goes on).
BOOL WINAPI RestoreBeforeEnding(DWORD /*event*/) {
    if (typingHidden) {
        ::SetConsoleMode(::GetStdHandle(STD_INPUT_HANDLE), savedMode);
    }
    return FALSE;
}

}  // namespace

// Only a console handle has a console mode; a file or a pipe has none.
bool StandardInputIsTerminal() {
    DWORD mode = 0;
    return ::GetConsoleMode(::GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
}

void ShowStandardInputTyping(bool shown) {
    const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
    if (!shown && !typingHidden) {
        if (!::GetConsoleMode(input, &savedMode)) {
            return;
        }
        typingHidden = true;
        ::SetConsoleCtrlHandler(RestoreBeforeEnding, TRUE);
        ::SetConsoleMode(input, savedMode & ~static_cast<DWORD>(ENABLE_ECHO_INPUT));
    } else if (shown && typingHidden) {
        ::SetConsoleMode(input, savedMode);
        typingHidden = false;
        ::SetConsoleCtrlHandler(RestoreBeforeEnding, FALSE);
    }
}

// Windows gives another process of the user's no core file of this one without asking, and
// a debugger of the same user is not stopped by anything a process can set on itself.
void KeepMemoryPrivate() {}

}  // namespace glyphwell
