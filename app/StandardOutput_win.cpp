#include <windows.h>

#include "app/StandardOutput.h"

namespace glyphwell {

// Only a console handle has a console mode; a file or a pipe has none.
bool StandardOutputIsTerminal() {
    DWORD mode = 0;
    return ::GetConsoleMode(::GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
}

}  // namespace glyphwell
