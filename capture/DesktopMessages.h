#pragma once

#include <string>
#include <string_view>

#include "capture/ShortcutText.h"

// What the program says when a Wayland desktop refuses a screenshot or offers no global
// shortcut: each desktop refuses for its own reasons, and the user can undo each of them
// in a different place.
namespace glyphwell {

// What the user reads when the desktop answers the screenshot request with a refusal or a
// failure (the user said no, the portal could not take or hand over the picture).
inline constexpr std::string_view ScreenshotRefusedMessage = "桌面拒绝了截图请求。";
// ... and when no screenshot portal answers at all.
inline constexpr std::string_view NoScreenshotPortalMessage =
    "桌面拒绝了截图请求：没有桌面门户 (xdg-desktop-portal) 应答。\n"
    "请安装 xdg-desktop-portal 及本桌面的后端：GNOME 为 xdg-desktop-portal-gnome，"
    "KDE Plasma 为 xdg-desktop-portal-kde，sway 等 wlroots 桌面为 xdg-desktop-portal-wlr。";

enum class DesktopKind { Gnome, Kde, Other };

// The desktop of the session from XDG_CURRENT_DESKTOP ("GNOME", "ubuntu:GNOME", "KDE").
[[nodiscard]] DesktopKind DesktopKindOf(std::string_view currentDesktop);

// Why the portal gave no picture.
enum class RefusalCause {
    Refused,   // it answered with a refusal or a failure
    NoAnswer,  // it never answered: its permission dialog was dropped unanswered
};

// The message box's text for a screenshot the desktop did not give. `picturesFolderMissing`:
// the folder where KDE's portal saves each shot does not exist (`picturesFolder`), and it
// refuses for that alone.
[[nodiscard]] std::string ScreenshotRefusalMessage(RefusalCause cause, DesktopKind desktop,
                                                   bool picturesFolderMissing,
                                                   std::string_view picturesFolder);

// The status line's text when the desktop binds no shortcut for the program: why, and how
// to bind `glyphwell --capture` in the desktop's own settings instead.
[[nodiscard]] std::string ShortcutNotOfferedMessage(const KeyCombination& combination,
                                                    DesktopKind desktop);

}  // namespace glyphwell
