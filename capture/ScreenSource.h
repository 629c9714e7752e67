#pragma once

#include <string_view>

namespace glyphwell {

// Where the region capture reads the screen from.
enum class ScreenSource {
    Direct,         // the window system's own copy of the screen (X11 root window, Windows GDI)
    DesktopPortal,  // a Wayland desktop: one picture through org.freedesktop.portal.Screenshot
};

// The facts of a running session that decide the source.
struct SessionFacts {
    std::string_view qtPlatform;  // QGuiApplication::platformName()
    bool waylandDisplaySet = false;
    bool xDisplayOpens = false;
    bool xDisplayIsXWayland = false;
};

// A Wayland session reads the screen through the portal, also when Qt runs through XWayland:
// there the X root window holds only X clients (or black).
[[nodiscard]] ScreenSource ChooseScreenSource(const SessionFacts& session);

// The source of this session (one definition per platform).
[[nodiscard]] ScreenSource CurrentScreenSource();

}  // namespace glyphwell
