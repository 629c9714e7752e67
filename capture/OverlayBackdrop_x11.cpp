#include "capture/FrozenBackdrop.h"

namespace glyphwell {

// X11 has no copy of the screen that leaves one window out, and a translucent window
// needs a compositing manager: the overlay shows a picture taken before it appears.
std::unique_ptr<OverlayBackdrop> MakeOverlayBackdrop() {
    return std::make_unique<FrozenBackdrop>();
}

}  // namespace glyphwell
