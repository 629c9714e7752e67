#pragma once

#include <QImage>
#include <memory>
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

// One picture of the whole desktop, every screen, through
// org.freedesktop.portal.Screenshot without asking the user to pick anything
// (non-interactive). The request goes out at construction and the desktop works on it
// meanwhile (it takes the shot at once, then spends a while writing it to a file); Take
// waits for the answer. Movable, not copyable; a request dropped unanswered is closed.
class DesktopScreenshot {
public:
    DesktopScreenshot();
    ~DesktopScreenshot();
    DesktopScreenshot(DesktopScreenshot&&) noexcept;
    DesktopScreenshot& operator=(DesktopScreenshot&&) noexcept;

    // The picture of the whole layout. Blocks until the portal answers (user input stays
    // queued); reads the file the portal wrote and deletes it at once. Once only. Throws
    // ScreenshotRefused.
    [[nodiscard]] QImage Take();

private:
    struct Request;
    std::unique_ptr<Request> request_;
};

}  // namespace glyphwell
