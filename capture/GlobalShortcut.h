#pragma once

#include <functional>
#include <memory>
#include <string>

#include "capture/ShortcutText.h"

namespace glyphwell {

// A key combination held for the whole desktop session while the object lives.
class GlobalShortcut {
public:
    virtual ~GlobalShortcut() = default;
};

struct ShortcutHandlers {
    // Each press, on the GUI thread, from the event loop.
    std::function<void()> pressed;
    // At most once, maybe later than HoldGlobalShortcut returns: the status line's text
    // saying why the shortcut is not held (another program holds it, the desktop refused).
    std::function<void(const std::string&)> failed;
};

// Holds the combination: on X11 a grab of the key on the root window (with and without
// NumLock and CapsLock), on Windows a hot key, on a Wayland desktop the desktop portal's
// GlobalShortcuts where the desktop offers them (elsewhere there, nothing: the desktop's
// keyboard settings bind `glyphwell --capture`). Null when nothing is held and nothing
// will be; `failed` has then been told why, unless the desktop simply offers no way.
[[nodiscard]] std::unique_ptr<GlobalShortcut> HoldGlobalShortcut(const KeyCombination& combination,
                                                                 ShortcutHandlers handlers);

}  // namespace glyphwell
