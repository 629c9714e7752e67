#include "capture/XineramaScreens.h"

#include "capture/X11Handles.h"

// The XINERAMA extension's QueryScreens request, spoken directly so that no extension
// library is needed. Xlibint.h comes last: it defines min and max as macros.
#include <X11/Xlibint.h>
#include <X11/extensions/panoramiXproto.h>
#undef min
#undef max

namespace glyphwell::x11 {

// Xlib's request macros expect the connection to be called `dpy`.
std::vector<PixelRect> XineramaScreens(Display* dpy) {
    int opcode = 0;
    int firstEvent = 0;
    int firstError = 0;
    if (!XQueryExtension(dpy, "XINERAMA", &opcode, &firstEvent, &firstError)) {
        return {};
    }
    const ErrorTrap trap;
    std::vector<PixelRect> screens;
    xXineramaQueryScreensReply reply{};
    LockDisplay(dpy);
    xXineramaQueryScreensReq* request = nullptr;
    GetReq(XineramaQueryScreens, request);
    request->reqType = static_cast<CARD8>(opcode);
    request->panoramiXReqType = X_XineramaQueryScreens;
    if (_XReply(dpy, reinterpret_cast<xReply*>(&reply), 0, xFalse) != 0) {
        for (CARD32 index = 0; index < reply.number; ++index) {
            xXineramaScreenInfo info{};
            _XRead(dpy, reinterpret_cast<char*>(&info), sz_XineramaScreenInfo);
            screens.push_back(
                {info.x_org, info.y_org, info.x_org + info.width, info.y_org + info.height});
        }
    }
    UnlockDisplay(dpy);
    SyncHandle();
    if (trap.Failed(dpy)) {
        return {};
    }
    return screens;
}

}  // namespace glyphwell::x11
