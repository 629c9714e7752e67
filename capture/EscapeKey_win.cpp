/*
 * Tests the top bit of the asynchronous key state: Esc down now, not pressed earlier.
 */
#include <windows.h>

#include "capture/EscapeKey.h"

namespace glyphwell {

bool IsEscapeKeyDown() {
    return (GetAsyncKeyState(VK_ESCAPE) & 0x8000) != 0;
}

}  // namespace glyphwell
