"""Region capture on the Wayland desktops most users have: a headless GNOME Shell with
xdg-desktop-portal-gnome, a known picture as its background (centred, 1:1 under the top
bar), the program on Qt's Wayland platform, input through GNOME's own remote-desktop
interface, the screen read back through GNOME's own screenshot interface. Each picture
sent to the test service is compared pixel for pixel."""

import base64
import io
import subprocess
import time
import unittest
import urllib.parse

from PIL import Image

from fixtures import (CONFIG, GENERAL, TOKEN_PATH, VEIL_PROBE, make_pattern, pattern_color, pattern_block,
                      token_body, veiled)
from harness import wait_until
from ocr_service_client import OcrTestService
from wayland_desktop import DesktopShell, WaylandProgram

# A compositor with software rendering and a dozen helpers for each class.
CTEST_PROPERTIES = {"PROCESSORS": 2}

BUTTON = "区域截图"
RECOGNISE = "开始识别"
ESC, CTRL, ALT, KEY_G = 1, 29, 56, 34  # Linux input codes
PERMISSIONS = ("--dest", "org.freedesktop.impl.portal.PermissionStore", "--object-path",
               "/org/freedesktop/impl/portal/PermissionStore")
GNOME_SHORTCUT_STATUS = ("快捷键 Ctrl+Alt+Shift+T 未能启用：本桌面不替程序绑定全局快捷键。请在 GNOME 的“设置 → 键盘 → "
                         "查看及自定义快捷键 → 自定义快捷键”中添加一个快捷键，命令为 glyphwell --capture")
KDE_SHORTCUT_STATUS = ("快捷键 Ctrl+Alt+Shift+T 未能启用：本桌面不替程序绑定全局快捷键。请在 KDE 的“系统设置 → 快捷键 → "
                       "添加新项 → 命令”中添加一个快捷键，命令为 glyphwell --capture")


class NotificationWatch:
    """The Notify calls on the session bus, as dbus-monitor prints them: the desktop's own
    notification service answers them."""

    def __init__(self, desktop):
        self.log = desktop.folder / "logs" / f"notify-{time.monotonic_ns()}.txt"
        self.file = open(self.log, "wb")
        self.process = desktop.popen(["dbus-monitor", "--session",
                                      "type='method_call',interface='org.freedesktop.Notifications',member='Notify'"],
                                     stdout=self.file, stderr=subprocess.DEVNULL)
        # dbus-monitor prints the bus's NameAcquired signal once it listens.
        wait_until(lambda: b"NameAcquired" in self.log.read_bytes() or b"member=" in self.log.read_bytes(), 10,
                   what="the bus monitor")

    def text(self):
        return self.log.read_text(errors="replace")

    def stop(self):
        self.process.terminate()
        self.process.wait(5)
        self.file.close()


class DesktopCase:
    """What the cases on each desktop share (a mixin: no tests of its own); each class brings
    its desktop up once."""

    @classmethod
    def tearDownClass(cls):
        cls.desktop.__exit__()

    @classmethod
    def screenshot(cls):
        path = cls.desktop.screenshot(cls.desktop.folder / "shots" / f"{time.monotonic_ns()}.png")
        with Image.open(path) as shot:
            return shot.convert("RGB")

    @classmethod
    def screenshot_when(cls, shows, timeout=20, what="the expected picture on the screen"):
        def shot_that_shows():
            shot = cls.screenshot()
            return shot if shows(shot) else None

        return wait_until(shot_that_shows, timeout, interval=0.1, what=what)

    def start_program(self, service=None):
        files, environment = {}, {}
        if service:
            environment = service.environment()
            with open(environment["GLYPHWELL_CA_BUNDLE"], "rb") as certificate:
                files = {"Config.ini": CONFIG, "ca.pem": certificate.read()}
        program = WaylandProgram(self.desktop, files=files, extra_env=environment)
        if service:
            program.extra_env["GLYPHWELL_CA_BUNDLE"] = str(program.folder / "ca.pem")
        self.addCleanup(program.stop)
        return program.start()

    def service(self, *replies):
        service = OcrTestService()
        self.addCleanup(service.stop)
        service.queue_reply(TOKEN_PATH, body=token_body(expires_in=2592000))
        for reply in replies:
            service.queue_reply(GENERAL, body=reply)
        return service

    def wait_for_overlay(self, program):
        wait_until(lambda: program.overlays() and not program.main_window(), 20, what="the overlay")
        veil = veiled(pattern_color(*VEIL_PROBE))
        self.screenshot_when(lambda shot: shot.getpixel(VEIL_PROBE) == veil, what="the veiled desktop")

    def drag(self, start, end, steps=6):
        self.input.move(*start)
        self.input.press()
        for step in range(1, steps + 1):
            self.input.move(start[0] + (end[0] - start[0]) * step // steps,
                            start[1] + (end[1] - start[1]) * step // steps)
        self.input.release()

    def wait_until_back(self, program):
        wait_until(lambda: not program.overlays() and program.main_window(), 20,
                   what="the overlay to close and the main window to come back")

    def press_desktop_shortcut(self, program):
        """Ctrl+Alt+G, the desktop's own shortcut, made to run `glyphwell --capture` for
        this program."""
        script = self.desktop.folder / "capture-shortcut"
        script.write_text("#!/bin/sh\nexec " + " ".join(f"'{part}'" for part in program.command("--capture")) +
                          "\n")
        self.input.send(f"down {CTRL}")
        self.input.send(f"down {ALT}")
        self.input.key(KEY_G)
        self.input.send(f"up {ALT}")
        self.input.send(f"up {CTRL}")

    def capture_from_button(self, program, service, count, corner):
        """A 240x160 rectangle at `corner` taken after a press of the button and sent with
        a press of the recognise button as the service's `count`th request."""
        left, top = corner
        program.press(BUTTON)
        self.wait_for_overlay(program)
        self.drag((left, top), (left + 240, top + 160))
        self.wait_until_back(program)
        program.press(RECOGNISE)
        self.assertEqual(self.sent_picture(service, count), ((240, 160), pattern_block(left, top, 240, 160)),
                         f"capture {count}")

    def wait_for_clipboard(self, text, what):
        wait_until(lambda: self.desktop.run("wl-paste", "--no-newline", check=False) == text.encode(),
                   30, interval=0.2, what=what)

    def capture_to_clipboard_with_notification(self):
        """`--capture` handed to a running program: the text goes to the Wayland clipboard
        with a notification. The service holds a second reply for the shortcut's capture."""
        service = self.service('{"words_result":[{"words":"第一行"},{"words":"two"}]}',
                               '{"words_result":[{"words":"快捷键"}]}')
        notices = NotificationWatch(self.desktop)
        self.addCleanup(notices.stop)
        program = self.start_program(service)
        self.assertEqual(program.run_again("--capture"), (0, b""))
        self.wait_for_overlay(program)
        self.drag((100, 100), (300, 250))
        self.wait_for_clipboard("第一行\ntwo", "the text on the Wayland clipboard")
        wait_until(lambda: "已复制 2 行文字" in notices.text(), 20, what="the notification")
        self.assertEqual(self.sent_picture(service, 1), ((200, 150), pattern_block(100, 100, 200, 150)))
        return program, service

    def sent_picture(self, service, count):
        requests = wait_until(lambda: len([r for r in service.requests() if r["path"] == GENERAL]) >= count and
                              [r for r in service.requests() if r["path"] == GENERAL], 30,
                              what="the recognition request")
        body = requests[count - 1]["raw"].partition(b"\r\n\r\n")[2]
        payload = urllib.parse.unquote_to_bytes(body[len(b"image="):].decode("ascii"))
        with Image.open(io.BytesIO(base64.b64decode(payload.replace(b"\r\n", b"")))) as sent:
            return sent.size, list(sent.convert("RGB").getdata())


class GnomeCapture(DesktopCase, unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.width, cls.height = 1280, 800
        cls.picture_folder = None
        desktop = DesktopShell("gnome", size=(cls.width, cls.height), capture_shortcut="<Ctrl><Alt>g")
        picture = make_pattern(desktop.folder / "desktop.png", cls.width, cls.height)
        desktop.give(picture)
        desktop.settings += [
            ("org.gnome.desktop.background", "picture-uri", f"'file://{picture}'"),
            ("org.gnome.desktop.background", "picture-options", "'centered'"),
            # Banners (the shell's own notice about the screen lock) would cover the pattern.
            ("org.gnome.desktop.notifications", "show-banners", "false"),
        ]
        cls.desktop = desktop.__enter__()
        cls.input = cls.desktop.virtual_input()
        cls.input.key(ESC)  # out of the overview the shell starts in
        cls.input.move(cls.width - 1, cls.height - 1)
        cls.screenshot_when(lambda shot: shot.getpixel(VEIL_PROBE) == pattern_color(*VEIL_PROBE),
                            what="the desktop picture")

    def allow_screenshots(self, answer):
        """The permission store's answer for screenshots by programs outside a sandbox
        (app id empty), as GNOME's dialog would have kept it."""
        self.desktop.run("gdbus", "call", "--session", *PERMISSIONS, "--method",
                         "org.freedesktop.impl.portal.PermissionStore.SetPermission", "screenshot", "true",
                         "screenshot", "", f"['{answer}']")

    def forget_screenshot_answer(self):
        self.desktop.run("gdbus", "call", "--session", *PERMISSIONS, "--method",
                         "org.freedesktop.impl.portal.PermissionStore.Delete", "screenshot", "screenshot",
                         check=False)

    def test_every_capture_is_exact_and_the_window_is_never_in_the_picture(self):
        self.allow_screenshots("yes")
        service = self.service('{"words_result":[{"words":"one"}]}', '{"words_result":[{"words":"two"}]}',
                               '{"words_result":[{"words":"three"}]}')
        program = self.start_program(service)
        # The status line says once that GNOME binds no key for the program, and how to.
        wait_until(lambda: program.status() == GNOME_SHORTCUT_STATUS, 20, what="the shortcut's status")
        # The window sits in the middle of the screen: each rectangle lies where it stood
        # when the button was pressed.
        for count, (left, top) in enumerate([(500, 300), (520, 320), (540, 340)], start=1):
            self.screenshot_when(lambda shot: shot.getpixel((640, 400)) != pattern_color(640, 400),
                                 what="the main window drawn over the middle of the screen")
            self.capture_from_button(program, service, count, (left, top))

    def test_the_desktops_shortcut_and_capture_put_the_text_on_the_clipboard_with_a_notification(self):
        self.allow_screenshots("yes")
        program, service = self.capture_to_clipboard_with_notification()
        wait_until(lambda: program.main_window(), 20, what="the main window to come back")

        # The custom shortcut in GNOME's own settings runs `glyphwell --capture`.
        self.press_desktop_shortcut(program)
        self.wait_for_overlay(program)
        self.drag((600, 400), (700, 480))
        self.assertEqual(self.sent_picture(service, 2), ((100, 80), pattern_block(600, 400, 100, 80)))
        self.wait_for_clipboard("快捷键", "the shortcut's text on the Wayland clipboard")

    def test_a_remembered_deny_says_how_to_undo_it(self):
        self.allow_screenshots("no")
        self.addCleanup(self.allow_screenshots, "yes")
        program = self.start_program()
        program.press(BUTTON)
        boxes = wait_until(program.dialogs, 20, what="the message box")
        self.assertEqual(len(boxes), 1)
        self.assertTrue(boxes[0][1][0].startswith("桌面拒绝了截图请求。\n"), boxes)
        self.assertIn("PermissionStore.Delete screenshot screenshot", boxes[0][1][0])
        program.close_dialog("确定")
        self.wait_until_back(program)

    def test_the_permission_dialog_asks_and_allow_takes_the_picture(self):
        self.forget_screenshot_answer()
        self.addCleanup(self.allow_screenshots, "yes")
        service = self.service('{"words_result":[{"words":"ok"}]}')
        program = self.start_program(service)
        program.press(BUTTON)
        x, y, width, height = program.agent.ask(shell_find="Allow")
        self.input.move(x + width // 2, y + height // 2)
        self.input.press()
        self.input.release()
        self.wait_for_overlay(program)
        self.drag((200, 200), (330, 290))
        self.wait_until_back(program)
        program.press(RECOGNISE)
        self.assertEqual(self.sent_picture(service, 1), ((130, 90), pattern_block(200, 200, 130, 90)))



class GnomeUnansweredDialog(DesktopCase, unittest.TestCase):
    """A permission dialog nobody answers, on a GNOME Shell of its own: GNOME leaves the
    dropped dialog on the screen."""

    @classmethod
    def setUpClass(cls):
        cls.desktop = DesktopShell("gnome").__enter__()
        cls.input = cls.desktop.virtual_input()
        cls.input.key(ESC)

    def test_a_dialog_left_alone_is_reported_once_the_portal_has_given_up(self):
        program = self.start_program()
        program.press(BUTTON)
        program.agent.ask(shell_find="Allow")  # the dialog is up; nobody answers it
        # The portal drops the dialog after 25 s and answers nothing; the program gives up soon after.
        boxes = wait_until(program.dialogs, 60, interval=0.5, what="the message box")
        self.assertEqual(boxes, [["Glyphwell", [
            "桌面的截图权限对话框无人应答，桌面已放弃这次截图请求。\n"
            "若那个对话框还在屏幕上，它已失效，请关掉它；再按一次“区域截图”，在新的对话框中选“允许”。"]]])
        program.close_dialog("确定")
        self.wait_until_back(program)


class KdeCapture(DesktopCase, unittest.TestCase):
    """The same on KDE Plasma: KWin with plasmashell (panel, tray, notifications), kded and
    xdg-desktop-portal-kde; input through KWin's fake-input protocol, the screen read back
    through KWin's own screenshot interface."""

    @classmethod
    def setUpClass(cls):
        cls.width, cls.height = 1280, 800
        cls.desktop = DesktopShell("kde", size=(cls.width, cls.height), capture_shortcut="Ctrl+Alt+G").__enter__()
        picture = make_pattern(cls.desktop.folder / "desktop.png", cls.width, cls.height)
        cls.desktop.show_picture(picture)
        cls.input = cls.desktop.virtual_input()
        cls.input.move(cls.width - 1, 10)
        cls.screenshot_when(lambda shot: shot.getpixel(VEIL_PROBE) == pattern_color(*VEIL_PROBE) and
                            shot.getpixel((10, 10)) == pattern_color(10, 10), what="the desktop picture")

    def test_every_capture_is_exact_without_the_window_or_the_pointer(self):
        service = self.service(*['{"words_result":[{"words":"ok"}]}'] * 3)
        program = self.start_program(service)
        # Plasma 5.27 binds no key for a program outside a sandbox: the status line says how
        # to bind one, and no settings window opens.
        wait_until(lambda: program.status() == KDE_SHORTCUT_STATUS, 20, what="the shortcut's status")
        for count, (left, top) in enumerate([(500, 300), (520, 320), (540, 340)], start=1):
            self.screenshot_when(lambda shot: shot.getpixel((640, 400)) != pattern_color(640, 400),
                                 what="the main window drawn over the middle of the screen")
            # The pointer rests where the rectangle will be, as after a click on the button.
            self.input.move(left + 100, top + 80)
            self.capture_from_button(program, service, count, (left, top))
        self.assertEqual(self.desktop.processes_named("systemsettings", "kcmshell5"), [])

    def test_capture_and_shortcut_copy_with_a_notification_and_background_shows_the_tray_item(self):
        program, service = self.capture_to_clipboard_with_notification()

        # A command's shortcut in KDE's own settings runs `glyphwell --capture`.
        wait_until(lambda: program.main_window(), 20, what="the main window to come back")
        self.press_desktop_shortcut(program)
        self.wait_for_overlay(program)
        self.drag((600, 400), (700, 480))
        self.wait_for_clipboard("快捷键", "the shortcut's text on the Wayland clipboard")
        self.assertEqual(self.sent_picture(service, 2), ((100, 80), pattern_block(600, 400, 100, 80)))
        program.stop()

        # --background: no window, an item in Plasma's tray.
        before = self.tray_items()
        background = WaylandProgram(self.desktop)
        self.addCleanup(background.stop)
        background.process = self.desktop.popen(background.command("--background"), stdout=subprocess.DEVNULL,
                                                stderr=subprocess.DEVNULL)
        wait_until(lambda: len(self.tray_items()) > len(before), 20, what="the tray item")
        self.assertIsNone(background.process.poll())

    def tray_items(self):
        reply = self.desktop.run("dbus-send", "--session", "--print-reply", "--dest=org.kde.StatusNotifierWatcher",
                                 "/StatusNotifierWatcher", "org.freedesktop.DBus.Properties.Get",
                                 "string:org.kde.StatusNotifierWatcher", "string:RegisteredStatusNotifierItems")
        return [line.strip() for line in reply.decode().splitlines() if line.strip().startswith("string")]

    def test_a_missing_pictures_folder_is_named(self):
        pictures = self.desktop.folder / "Pictures"
        pictures.rename(self.desktop.folder / "Pictures-away")
        self.addCleanup((self.desktop.folder / "Pictures-away").rename, pictures)
        program = self.start_program()
        program.press(BUTTON)
        boxes = wait_until(program.dialogs, 20, what="the message box")
        self.assertEqual(boxes, [["Glyphwell", [
            f"桌面拒绝了截图请求：KDE 的截图门户要先把截图存进图片文件夹 {pictures}，而这个文件夹不存在。\n"
            f"请创建它（例如 mkdir -p \"{pictures}\"）后再试。"]]])
        program.close_dialog("确定")
        self.wait_until_back(program)


if __name__ == "__main__":
    unittest.main()
