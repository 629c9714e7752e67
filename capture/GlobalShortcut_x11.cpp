#include <QGuiApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <optional>
#include <string>
#include <vector>

#include "capture/GlobalShortcut.h"
#include "capture/PortalShortcut.h"
#include "capture/ScreenSource.h"
#include "capture/X11Handles.h"  // Xlib after Qt: its macros break Qt's headers

namespace glyphwell {
namespace {

// The modifier bit that carries the keysym (Alt, Super, NumLock move between Mod1..Mod5 with
// the keyboard map), or `fallback` when no modifier carries it.
unsigned ModifierMaskOf(Display* display, KeySym keysym, unsigned fallback) {
    const KeyCode code = XKeysymToKeycode(display, keysym);
    XModifierKeymap* map = XGetModifierMapping(display);
    if (map == nullptr || code == 0) {
        if (map != nullptr) {
            XFreeModifiermap(map);
        }
        return fallback;
    }
    unsigned mask = 0;
    for (int modifier = 0; modifier < 8 && mask == 0; ++modifier) {
        for (int i = 0; i < map->max_keypermod; ++i) {
            if (map->modifiermap[modifier * map->max_keypermod + i] == code) {
                mask = 1U << modifier;
                break;
            }
        }
    }
    XFreeModifiermap(map);
    return mask != 0 ? mask : fallback;
}

// The keys the server is asked to match: the key code and every modifier state of the
// combination. The server matches the state exactly, so the same press with NumLock or
// CapsLock on is another state, grabbed too.
struct KeyGrab {
    KeyCode code = 0;  // 0: the keyboard has no such key
    std::vector<unsigned> states;
};

KeyGrab KeyGrabOf(Display* display, const KeyCombination& combination) {
    KeyGrab grab;
    const KeySym keysym = XStringToKeysym(KeysymName(combination).c_str());
    grab.code = keysym == NoSymbol ? 0 : XKeysymToKeycode(display, keysym);
    unsigned modifiers = 0;
    if (combination.ctrl) {
        modifiers |= ControlMask;
    }
    if (combination.shift) {
        modifiers |= ShiftMask;
    }
    if (combination.alt) {
        modifiers |= ModifierMaskOf(display, XK_Alt_L, Mod1Mask);
    }
    if (combination.super) {
        modifiers |= ModifierMaskOf(display, XK_Super_L, Mod4Mask);
    }
    const unsigned numLock = ModifierMaskOf(display, XK_Num_Lock, Mod2Mask);
    for (const unsigned locks : {0U, static_cast<unsigned>(LockMask), numLock,
                                 numLock | static_cast<unsigned>(LockMask)}) {
        grab.states.push_back(modifiers | locks);
    }
    return grab;
}

void Ungrab(Display* display, const KeyGrab& grab) {
    const Window root = DefaultRootWindow(display);
    for (const unsigned state : grab.states) {
        XUngrabKey(display, grab.code, state, root);
    }
    XFlush(display);
}

// Grabs every state of the key on the root window; the status line's text when it cannot.
std::optional<std::string> Grab(Display* display, const KeyCombination& combination,
                                const KeyGrab& grab) {
    if (grab.code == 0) {
        return ShortcutRefusedMessage(combination, "键盘上没有这个键");
    }
    const Window root = DefaultRootWindow(display);
    {
        const x11::ErrorTrap trap;
        for (const unsigned state : grab.states) {
            XGrabKey(display, grab.code, state, root, True, GrabModeAsync, GrabModeAsync);
        }
        if (!trap.Failed(display)) {
            return std::nullopt;
        }
    }
    // BadAccess: another client holds one of the states. Ours are let go again.
    const x11::ErrorTrap trap;
    Ungrab(display, grab);
    static_cast<void>(trap.Failed(display));
    return ShortcutTakenMessage(combination);
}

// A connection of its own holds the grab and reads the key presses: Qt speaks to the server
// through xcb without Xlib, and a failed grab's error must come to our error handler, not
// to Qt's log. A socket notifier on the connection wakes the event loop. When the keyboard
// map changes (another layout, xmodmap), the key may have moved: it is grabbed anew.
class X11Shortcut final : public GlobalShortcut {
public:
    X11Shortcut(x11::DisplayHandle display, KeyCombination combination, KeyGrab grab,
                ShortcutHandlers handlers)
        : display_(std::move(display)),
          combination_(std::move(combination)),
          grab_(std::move(grab)),
          handlers_(std::move(handlers)),
          notifier_(ConnectionNumber(display_.get()), QSocketNotifier::Read) {
        QObject::connect(&notifier_, &QSocketNotifier::activated, &notifier_,
                         [this] { ReadEvents(); });
        ReadEvents();  // whatever Xlib already read while the grab was set up
    }
    ~X11Shortcut() override {
        notifier_.setEnabled(false);
        if (held_) {
            Ungrab(display_.get(), grab_);
        }
    }
    X11Shortcut(const X11Shortcut&) = delete;
    X11Shortcut& operator=(const X11Shortcut&) = delete;

private:
    // Presses are handed on from the event loop, after the connection has been read: the
    // handler may run a loop of its own (the capture's overlay), which reads it again.
    void ReadEvents() {
        Display* display = display_.get();
        int presses = 0;
        bool remapped = false;
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == KeyPress && held_ && event.xkey.keycode == grab_.code) {
                ++presses;
            } else if (event.type == MappingNotify && event.xmapping.request != MappingPointer) {
                XRefreshKeyboardMapping(&event.xmapping);
                remapped = true;
            }
        }
        if (remapped) {
            GrabAnew();
        }
        for (int i = 0; i < presses; ++i) {
            QTimer::singleShot(0, &notifier_, [this] { handlers_.pressed(); });
        }
    }

    void GrabAnew() {
        Display* display = display_.get();
        KeyGrab grab = KeyGrabOf(display, combination_);
        if (held_ && grab.code == grab_.code && grab.states == grab_.states) {
            return;
        }
        if (held_) {
            Ungrab(display, grab_);
        }
        grab_ = std::move(grab);
        const std::optional<std::string> problem = Grab(display, combination_, grab_);
        held_ = !problem;
        if (problem && !told_) {
            told_ = true;  // said once, however often the map changes
            QTimer::singleShot(0, &notifier_, [this, text = *problem] { handlers_.failed(text); });
        }
    }

    x11::DisplayHandle display_;
    KeyCombination combination_;
    KeyGrab grab_;
    ShortcutHandlers handlers_;
    bool held_ = true;
    bool told_ = false;
    QSocketNotifier notifier_;  // after the display: it goes first
};

std::unique_ptr<GlobalShortcut> HoldX11Shortcut(const KeyCombination& combination,
                                                ShortcutHandlers handlers) {
    x11::DisplayHandle display = x11::OpenDisplay();
    if (!display) {
        handlers.failed(ShortcutRefusedMessage(combination, "无法连接 X 显示"));
        return nullptr;
    }
    KeyGrab grab = KeyGrabOf(display.get(), combination);
    if (const std::optional<std::string> problem = Grab(display.get(), combination, grab)) {
        handlers.failed(*problem);
        return nullptr;
    }
    return std::make_unique<X11Shortcut>(std::move(display), combination, std::move(grab),
                                         std::move(handlers));
}

}  // namespace

std::unique_ptr<GlobalShortcut> HoldGlobalShortcut(const KeyCombination& combination,
                                                   ShortcutHandlers handlers) {
    if (CurrentScreenSource() == ScreenSource::DesktopPortal) {
        return HoldPortalShortcut(combination, std::move(handlers));
    }
    if (QGuiApplication::platformName() != QStringLiteral("xcb")) {
        return nullptr;  // no window system of its own (offscreen)
    }
    return HoldX11Shortcut(combination, std::move(handlers));
}

}  // namespace glyphwell
