/*
 * Checks the texts shown when the desktop turns down a screenshot or offers no global shortcut,
 * and the reading of the desktop list into the kind that those texts depend on. Some messages are
 * compared whole; for the others only the opening and the parts that matter to the user are looked
 * for.
 */
#include <gtest/gtest.h>

#include <string>

#include "capture/DesktopMessages.h"

namespace glyphwell {
namespace {

// Entries are separated by colons and must match whole: XFCE:KDE is Kde through its second entry,
// while GNOME-Flashback is not Gnome. Small letters match too, as gnome shows.
TEST(DesktopKind, ReadsTheSessionsDesktopList) {
    const struct {
        const char* list;
        DesktopKind kind;
    } cases[] = {{"GNOME", DesktopKind::Gnome},
                 {"ubuntu:GNOME", DesktopKind::Gnome},
                 {"gnome", DesktopKind::Gnome},
                 {"KDE", DesktopKind::Kde},
                 {"sway", DesktopKind::Other},
                 {"", DesktopKind::Other},
                 {"GNOME-Flashback:X", DesktopKind::Other},
                 {"XFCE:KDE", DesktopKind::Kde}};
    for (const auto& step : cases) {
        EXPECT_EQ(DesktopKindOf(step.list), step.kind) << step.list;
    }
}

TEST(ScreenshotRefusal, SaysWhatEachDesktopsUserCanDo) {
    const std::string plain(ScreenshotRefusedMessage);
    // Elsewhere the plain refusal is all there is to say.
    EXPECT_EQ(
        ScreenshotRefusalMessage(RefusalCause::Refused, DesktopKind::Other, false, "/h/Pictures"),
        plain);
    EXPECT_EQ(
        ScreenshotRefusalMessage(RefusalCause::Refused, DesktopKind::Kde, false, "/h/Pictures"),
        plain);
    // KDE refuses when its picture folder is missing; other desktops do not use it.
    EXPECT_EQ(
        ScreenshotRefusalMessage(RefusalCause::Refused, DesktopKind::Kde, true, "/h/Pictures"),
        "桌面拒绝了截图请求：KDE 的截图门户要先把截图存进图片文件夹 /h/Pictures，"
        "而这个文件夹不存在。\n请创建它（例如 mkdir -p \"/h/Pictures\"）后再试。");
    EXPECT_EQ(
        ScreenshotRefusalMessage(RefusalCause::Refused, DesktopKind::Other, true, "/h/Pictures"),
        plain);
    // GNOME remembers a Deny: the message says how to make it ask again.
    const std::string gnome =
        ScreenshotRefusalMessage(RefusalCause::Refused, DesktopKind::Gnome, true, "/h/Pictures");
    // A backward search from position 0 can match only at the start, so 0 means that the text
    // opens with the plain refusal and a line end.
    EXPECT_EQ(gnome.rfind(plain + "\n", 0), 0U);
    EXPECT_NE(
        gnome.find("org.freedesktop.impl.portal.PermissionStore.Delete screenshot screenshot"),
        std::string::npos);
    // A dialog nobody answered is no refusal, on any desktop.
    for (const DesktopKind desktop : {DesktopKind::Gnome, DesktopKind::Kde, DesktopKind::Other}) {
        // The folder is passed as missing here too, so the KDE round shows that an unanswered
        // dialog keeps its own text even then.
        const std::string text =
            ScreenshotRefusalMessage(RefusalCause::NoAnswer, desktop, true, "/p");
        EXPECT_EQ(text.find(plain), std::string::npos);
        EXPECT_NE(text.find("无人应答"), std::string::npos);
    }
}

TEST(ShortcutNotOffered, NamesTheDesktopsOwnSettingsAndTheCommand) {
    // Only the fourth flag, Super, is off, so the text below names three modifiers before the key.
    const KeyCombination keys{true, true, true, false, "T"};
    const struct {
        DesktopKind desktop;
        const char* where;
    } cases[] = {{DesktopKind::Gnome, "GNOME 的“设置"},
                 {DesktopKind::Kde, "KDE 的“系统设置"},
                 {DesktopKind::Other, "桌面的键盘快捷键设置"}};
    for (const auto& step : cases) {
        const std::string text = ShortcutNotOfferedMessage(keys, step.desktop);
        EXPECT_EQ(text.rfind("快捷键 Ctrl+Alt+Shift+T 未能启用：", 0), 0U) << text;
        EXPECT_NE(text.find(step.where), std::string::npos) << text;
        EXPECT_NE(text.find("命令为 glyphwell --capture"), std::string::npos) << text;
    }
}

}  // namespace
}  // namespace glyphwell
