#pragma once

#include "capture/ShortcutText.h"

namespace glyphwell {

// A hot key of this thread (RegisterHotKey without a window; Windows only): each press posts
// WM_HOTKEY to the thread's message queue, where the event loop's native filter sees it.
class WindowsHotKey {
public:
    // Error(the status line's text) when the key cannot be held: another program holds it
    // (ShortcutTakenMessage), or the system refuses it.
    explicit WindowsHotKey(const KeyCombination& combination);
    ~WindowsHotKey();
    WindowsHotKey(const WindowsHotKey&) = delete;
    WindowsHotKey& operator=(const WindowsHotKey&) = delete;

    // Whether the native message (an MSG) is a press of this hot key.
    [[nodiscard]] bool IsPress(const void* message) const;

private:
    int id_;
};

}  // namespace glyphwell
