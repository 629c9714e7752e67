#include <QGuiApplication>
#include <QSocketNotifier>
#include <QTimer>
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

// A connection of its own holds the grab and reads the key presses: Qt speaks to the server
// through xcb without Xlib, and a failed grab's error must come to our error handler, not
// to Qt's log. A socket notifier on the connection wakes the event loop.
class X11Shortcut final : public GlobalShortcut {
public:
    X11Shortcut(x11::DisplayHandle display, KeyCode code, unsigned modifiers,
                std::vector<unsigned> variants, std::function<void()> pressed)
        : display_(std::move(display)),
          code_(code),
          modifiers_(modifiers),
          variants_(std::move(variants)),
          pressed_(std::move(pressed)),
          notifier_(ConnectionNumber(display_.get()), QSocketNotifier::Read) {
        QObject::connect(&notifier_, &QSocketNotifier::activated, &notifier_,
                         [this] { ReadEvents(); });
        ReadEvents();  // whatever Xlib already read while the grab was set up
    }
    ~X11Shortcut() override {
        notifier_.setEnabled(false);
        Ungrab(display_.get(), code_, modifiers_, variants_);
    }
    X11Shortcut(const X11Shortcut&) = delete;
    X11Shortcut& operator=(const X11Shortcut&) = delete;

    static void Ungrab(Display* display, KeyCode code, unsigned modifiers,
                       const std::vector<unsigned>& variants) {
        const Window root = DefaultRootWindow(display);
        for (const unsigned variant : variants) {
            XUngrabKey(display, code, modifiers | variant, root);
        }
        XFlush(display);
    }

private:
    // Presses are handed on from the event loop, after the connection has been read: the
    // handler may run a loop of its own (the capture's overlay), which reads it again.
    void ReadEvents() {
        Display* display = display_.get();
        int presses = 0;
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == KeyPress && event.xkey.keycode == code_) {
                ++presses;
            }
        }
        for (int i = 0; i < presses; ++i) {
            QTimer::singleShot(0, &notifier_, [this] { pressed_(); });
        }
    }

    x11::DisplayHandle display_;
    KeyCode code_;
    unsigned modifiers_;
    std::vector<unsigned> variants_;
    std::function<void()> pressed_;
    QSocketNotifier notifier_;  // after the display: it goes first
};

std::unique_ptr<GlobalShortcut> HoldX11Shortcut(const KeyCombination& combination,
                                                ShortcutHandlers handlers) {
    x11::DisplayHandle display = x11::OpenDisplay();
    if (!display) {
        handlers.failed(ShortcutRefusedMessage(combination, "无法连接 X 显示"));
        return nullptr;
    }
    const KeySym keysym = XStringToKeysym(KeysymName(combination).c_str());
    const KeyCode code = keysym == NoSymbol ? 0 : XKeysymToKeycode(display.get(), keysym);
    if (code == 0) {
        handlers.failed(ShortcutRefusedMessage(combination, "键盘上没有这个键"));
        return nullptr;
    }
    unsigned modifiers = 0;
    if (combination.ctrl) {
        modifiers |= ControlMask;
    }
    if (combination.shift) {
        modifiers |= ShiftMask;
    }
    if (combination.alt) {
        modifiers |= ModifierMaskOf(display.get(), XK_Alt_L, Mod1Mask);
    }
    if (combination.super) {
        modifiers |= ModifierMaskOf(display.get(), XK_Super_L, Mod4Mask);
    }
    // The server matches the modifier state exactly: the same press with NumLock or CapsLock
    // on is another combination, grabbed too.
    const unsigned numLock = ModifierMaskOf(display.get(), XK_Num_Lock, Mod2Mask);
    std::vector<unsigned> variants{0, LockMask, numLock, numLock | LockMask};
    const Window root = DefaultRootWindow(display.get());
    bool taken = false;
    {
        const x11::ErrorTrap trap;
        for (const unsigned variant : variants) {
            XGrabKey(display.get(), code, modifiers | variant, root, True, GrabModeAsync,
                     GrabModeAsync);
        }
        taken = trap.Failed(display.get());  // BadAccess: another client holds one of them
    }
    if (taken) {
        const x11::ErrorTrap trap;
        X11Shortcut::Ungrab(display.get(), code, modifiers, variants);
        static_cast<void>(trap.Failed(display.get()));
        handlers.failed(ShortcutTakenMessage(combination));
        return nullptr;
    }
    return std::make_unique<X11Shortcut>(std::move(display), code, modifiers, std::move(variants),
                                         std::move(handlers.pressed));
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
