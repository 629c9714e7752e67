#pragma once

// Owning handles for Xlib objects (X11 builds only).
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <memory>
#include <string>

#include "common/Errors.h"

namespace glyphwell::x11 {

struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};
struct ImageDestroyer {
    void operator()(XImage* image) const { XDestroyImage(image); }
};
struct XFreer {
    void operator()(void* data) const { XFree(data); }
};

using DisplayHandle = std::unique_ptr<Display, DisplayCloser>;
using ImageHandle = std::unique_ptr<XImage, ImageDestroyer>;

// A connection of our own to the display the program runs on ($DISPLAY, as Qt uses it),
// so that Xlib errors and round trips never touch Qt's connection. Null when it fails.
inline DisplayHandle OpenDisplay() {
    return DisplayHandle(XOpenDisplay(nullptr));
}

// Xlib hands protocol errors to one process-wide handler whose default ends the process.
// While a trap lives, errors are noted instead, and ThrowIfFailed turns the first one
// into Error. The GUI thread is the only one that talks to X, so the swap is safe.
class ErrorTrap {
public:
    ErrorTrap() : previous_(XSetErrorHandler(&ErrorTrap::Note)) { firstError_ = Success; }
    ~ErrorTrap() { XSetErrorHandler(previous_); }
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;

    // Waits for the server to answer every request sent so far, then throws
    // Error(context + ": " + the server's error text) if one of them failed.
    void ThrowIfFailed(Display* display, const std::string& context) const {
        XSync(display, False);
        if (firstError_ == Success) {
            return;
        }
        char text[256] = {};
        XGetErrorText(display, firstError_, text, sizeof text);
        throw Error(context + ": " + text);
    }
    [[nodiscard]] bool Failed(Display* display) const {
        XSync(display, False);
        return firstError_ != Success;
    }

private:
    static int Note(Display*, XErrorEvent* event) {
        if (firstError_ == Success) {
            firstError_ = event->error_code;
        }
        return 0;
    }

    static inline int firstError_ = Success;
    XErrorHandler previous_;
};

}  // namespace glyphwell::x11
