#include <string>

#include "capture/DesktopScreenshot.h"

namespace glyphwell {

// Windows reads its screen directly (CurrentScreenSource); there is no portal to ask.
struct DesktopScreenshot::Request {};

DesktopScreenshot::DesktopScreenshot() = default;
DesktopScreenshot::~DesktopScreenshot() = default;
DesktopScreenshot::DesktopScreenshot(DesktopScreenshot&&) noexcept = default;
DesktopScreenshot& DesktopScreenshot::operator=(DesktopScreenshot&&) noexcept = default;

QImage DesktopScreenshot::Take() {
    throw ScreenshotRefused(std::string(NoScreenshotPortalMessage));
}

}  // namespace glyphwell
