#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>
#include <QObject>
#include <QTimer>

#include "capture/GlobalShortcut.h"
#include "capture/WindowsHotKey.h"
#include "common/Errors.h"

namespace glyphwell {
namespace {

// The hot key's WM_HOTKEY comes to the GUI thread's queue without a window; Qt's event loop
// hands every message it takes to the native filters first.
class WindowsShortcut final : public GlobalShortcut, public QAbstractNativeEventFilter {
public:
    WindowsShortcut(const KeyCombination& combination, std::function<void()> pressed)
        : hotKey_(combination), pressed_(std::move(pressed)) {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~WindowsShortcut() override { QCoreApplication::instance()->removeNativeEventFilter(this); }
    WindowsShortcut(const WindowsShortcut&) = delete;
    WindowsShortcut& operator=(const WindowsShortcut&) = delete;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        if (eventType != "windows_generic_MSG" || !hotKey_.IsPress(message)) {
            return false;
        }
        // From the event loop, not inside the message's dispatch: the capture runs a loop of
        // its own.
        QTimer::singleShot(0, &context_, [this] { pressed_(); });
        return true;
    }

private:
    WindowsHotKey hotKey_;
    std::function<void()> pressed_;
    QObject context_;
};

}  // namespace

std::unique_ptr<GlobalShortcut> HoldGlobalShortcut(const KeyCombination& combination,
                                                   ShortcutHandlers handlers) {
    try {
        return std::make_unique<WindowsShortcut>(combination, std::move(handlers.pressed));
    } catch (const Error& error) {
        handlers.failed(error.what());
        return nullptr;
    }
}

}  // namespace glyphwell
