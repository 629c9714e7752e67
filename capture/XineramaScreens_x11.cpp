#include "capture/XineramaScreens.h"

#include <X11/extensions/Xinerama.h>

#include <memory>

#include "capture/X11Handles.h"

namespace glyphwell::x11 {

std::vector<PixelRect> XineramaScreens(Display* display) {
    // Asked first because XineramaQueryScreens prints a warning where the extension is
    // missing, and a server without it is ordinary here.
    int firstEvent = 0;
    int firstError = 0;
    if (!XineramaQueryExtension(display, &firstEvent, &firstError)) {
        return {};
    }
    const ErrorTrap trap;
    int count = 0;
    const std::unique_ptr<XineramaScreenInfo, XFreer> infos(XineramaQueryScreens(display, &count));
    if (trap.Failed(display) || infos == nullptr) {
        return {};
    }
    std::vector<PixelRect> screens;
    for (int index = 0; index < count; ++index) {
        const XineramaScreenInfo& info = infos.get()[index];
        screens.push_back(
            {info.x_org, info.y_org, info.x_org + info.width, info.y_org + info.height});
    }
    return screens;
}

}  // namespace glyphwell::x11
