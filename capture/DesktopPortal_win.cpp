#include "capture/DesktopPortal.h"

#include <string>

namespace glyphwell {

// Windows reads its screen directly (CurrentScreenSource); there is no portal to ask.
QImage TakeDesktopScreenshot() {
    throw ScreenshotRefused(std::string(NoScreenshotPortalMessage));
}

}  // namespace glyphwell
