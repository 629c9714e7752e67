#include <QGuiApplication>
#include <cstdlib>

#include "capture/ScreenSource.h"
#include "capture/X11Handles.h"  // Xlib after Qt: its macros break Qt's headers

namespace glyphwell {

ScreenSource CurrentScreenSource() {
    SessionFacts session;
    const QByteArray platform = QGuiApplication::platformName().toUtf8();
    session.qtPlatform = std::string_view(platform.constData(), platform.size());
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    session.waylandDisplaySet = wayland != nullptr && *wayland != '\0';
    if (session.waylandDisplaySet && session.qtPlatform != "wayland") {
        // XWayland announces itself with an extension of its own name.
        if (const x11::DisplayHandle display = x11::OpenDisplay()) {
            session.xDisplayOpens = true;
            int opcode = 0;
            int event = 0;
            int error = 0;
            session.xDisplayIsXWayland =
                XQueryExtension(display.get(), "XWAYLAND", &opcode, &event, &error) != False;
        }
    }
    return ChooseScreenSource(session);
}

}  // namespace glyphwell
