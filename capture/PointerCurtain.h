#pragma once

#include <memory>
#include <vector>

class QWidget;

namespace glyphwell {

// Keeps the mouse pointer out of a desktop's screenshot while it lives. A Wayland client
// may hide the pointer only over a window of its own, so it shows one transparent, frameless
// window with a blank cursor full screen on each screen, and waits until the pointer has
// entered one of them and the compositor has the blank cursor (a round trip); a session
// without a pointer on any of them waits no longer than PointerCurtainPatience. The
// windows go when the object goes.
class PointerCurtain {
public:
    PointerCurtain();
    ~PointerCurtain();
    PointerCurtain(const PointerCurtain&) = delete;
    PointerCurtain& operator=(const PointerCurtain&) = delete;

private:
    std::vector<std::unique_ptr<QWidget>> windows_;
};

// Whether the desktop's portal draws the pointer into its picture and cannot be asked not
// to: KDE Plasma's does (its non-interactive shot includes the pointer); GNOME's and the
// wlroots portal's leave it out.
[[nodiscard]] bool PortalShotShowsPointer();

}  // namespace glyphwell
