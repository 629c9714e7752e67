#pragma once

#include <QImage>
#include <string_view>

#include "common/Errors.h"

namespace glyphwell {

// What the user reads when the desktop answers the screenshot request with a refusal or a
// failure (the user said no, the portal could not take or hand over the picture).
inline constexpr std::string_view ScreenshotRefusedMessage = "桌面拒绝了截图请求。";
// ... and when no screenshot portal answers at all.
inline constexpr std::string_view NoScreenshotPortalMessage =
    "桌面拒绝了截图请求：没有桌面门户 (xdg-desktop-portal) 应答。\n"
    "请安装 xdg-desktop-portal 及本桌面的后端：GNOME 为 xdg-desktop-portal-gnome，"
    "KDE Plasma 为 xdg-desktop-portal-kde，sway 等 wlroots 桌面为 xdg-desktop-portal-wlr。";

// The desktop gave no picture; the message is one of the two above, shown as it is in a
// plain message box (it is no fault of the program).
class ScreenshotRefused : public Error {
public:
    using Error::Error;
};

// The whole desktop, every screen, as one picture, through
// org.freedesktop.portal.Screenshot without asking the user to pick anything
// (non-interactive). The portal writes the picture to a file; it is read and deleted at
// once. Blocks until the portal answers (user input stays queued). Throws
// ScreenshotRefused.
[[nodiscard]] QImage TakeDesktopScreenshot();

}  // namespace glyphwell
