/*
 * Polls the X server's key bitmap over a connection opened for each call.
 */
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include "capture/EscapeKey.h"
#include "capture/X11Handles.h"

namespace glyphwell {

bool IsEscapeKeyDown() {
    const x11::DisplayHandle display = x11::OpenDisplay();
    if (!display) {
        return false;
    }
    const KeyCode code = XKeysymToKeycode(display.get(), XK_Escape);
    // Keycode 0 means no key is mapped to Esc.
    if (code == 0) {
        return false;
    }
    char keys[32] = {};
    XQueryKeymap(display.get(), keys);
    // One bit per keycode: keycode 9 is byte 1, bit 1.
    return (static_cast<unsigned char>(keys[code / 8]) & (1U << (code % 8))) != 0;
}

}  // namespace glyphwell
