/*
 * Picks the screen source from plain session facts, without asking the system itself; Qt's own
 * platform is tested first and settles the matter for Wayland.
 */
#include "capture/ScreenSource.h"

namespace glyphwell {

ScreenSource ChooseScreenSource(const SessionFacts& session) {
    if (session.qtPlatform == "wayland" || session.qtPlatform.starts_with("wayland-")) {
        return ScreenSource::DesktopPortal;
    }
    // A Wayland display does not rule out direct reading if a genuine X server answers.
    if (session.waylandDisplaySet && (!session.xDisplayOpens || session.xDisplayIsXWayland)) {
        return ScreenSource::DesktopPortal;
    }
    return ScreenSource::Direct;
}

}  // namespace glyphwell
