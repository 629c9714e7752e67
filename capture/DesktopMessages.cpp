/*
 * Works out which desktop the session runs and words the messages for a refused screenshot or an
 * unavailable shortcut to suit it. The functions keep no state: DesktopKindOf turns the
 * environment's text into a kind, and the two message functions choose their advice by it.
 */
#include "capture/DesktopMessages.h"

#include <algorithm>

namespace glyphwell {
namespace {

bool NamesDesktop(std::string_view list, std::string_view name) {
    // A colon-separated list; names compare without regard to case.
    while (!list.empty()) {
        // Without a further colon find gives npos, the largest value, so the part runs to the end
        // of the list.
        const std::size_t end = std::min(list.find(':'), list.size());
        const std::string_view part = list.substr(0, end);
        if (part.size() == name.size() &&
            std::equal(part.begin(), part.end(), name.begin(),
                       [](char a, char b) { return (a | 0x20) == (b | 0x20); })) {
            return true;
        }
        // Drops the part and its colon, but never more than is left: "ubuntu:GNOME" loses 7
        // characters, then "GNOME" loses min(6, 5) = 5 and the loop ends.
        list.remove_prefix(std::min(end + 1, list.size()));
    }
    return false;
}

// GNOME keeps a Deny in its permission store (table "screenshot") and never asks again
// until the entry is gone; this command removes it.
constexpr std::string_view GnomeForgetDenyCommand =
    "gdbus call --session --dest org.freedesktop.impl.portal.PermissionStore "
    "--object-path /org/freedesktop/impl/portal/PermissionStore "
    "--method org.freedesktop.impl.portal.PermissionStore.Delete screenshot screenshot";

}  // namespace

DesktopKind DesktopKindOf(std::string_view currentDesktop) {
    // A list that names both gives Gnome; an empty one gives Other.
    if (NamesDesktop(currentDesktop, "GNOME")) {
        return DesktopKind::Gnome;
    }
    if (NamesDesktop(currentDesktop, "KDE")) {
        return DesktopKind::Kde;
    }
    return DesktopKind::Other;
}

std::string ScreenshotRefusalMessage(RefusalCause cause, DesktopKind desktop,
                                     bool picturesFolderMissing, std::string_view picturesFolder) {
    // Tested first, as this advice holds on every desktop. The causes tied to one desktop follow,
    // and whatever remains, such as KDE with its folder present, gets the bare refusal.
    if (cause == RefusalCause::NoAnswer) {
        return "桌面的截图权限对话框无人应答，桌面已放弃这次截图请求。\n"
               "若那个对话框还在屏幕上，它已失效，请关掉它；再按一次“区域截图”，"
               "在新的对话框中选“允许”。";
    }
    if (desktop == DesktopKind::Kde && picturesFolderMissing) {
        return "桌面拒绝了截图请求：KDE 的截图门户要先把截图存进图片文件夹 " +
               std::string(picturesFolder) + "，而这个文件夹不存在。\n请创建它（例如 mkdir -p \"" +
               std::string(picturesFolder) + "\"）后再试。";
    }
    if (desktop == DesktopKind::Gnome) {
        return std::string(ScreenshotRefusedMessage) +
               "\n若曾在“允许应用程序截图？”对话框中选了“拒绝”，GNOME 会记住这个回答，"
               "以后不再询问。要让它重新询问，请在终端运行：\n" +
               std::string(GnomeForgetDenyCommand);
    }
    return std::string(ScreenshotRefusedMessage);
}

std::string ShortcutNotOfferedMessage(const KeyCombination& combination, DesktopKind desktop) {
    // Set to fit between "请在" and "中": the names in Latin letters bring their own leading space,
    // the Chinese text needs none.
    std::string where;
    switch (desktop) {
        case DesktopKind::Gnome:
            where = " GNOME 的“设置 → 键盘 → 查看及自定义快捷键 → 自定义快捷键”";
            break;
        case DesktopKind::Kde:
            where = " KDE 的“系统设置 → 快捷键 → 添加新项 → 命令”";
            break;
        case DesktopKind::Other:
            where = "桌面的键盘快捷键设置";
            break;
    }
    return ShortcutRefusedMessage(combination, "本桌面不替程序绑定全局快捷键。请在" + where +
                                                   "中添加一个快捷键，命令为 glyphwell --capture");
}

}  // namespace glyphwell
