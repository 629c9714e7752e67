"""Region capture on a Wayland desktop: a private headless sway with the desktop portal, a
known picture as its background, the program on Qt's Wayland platform, the rectangle
dragged with our own virtual pointer, and the preview read back from the compositor's own
screenshot; the picture sent to the test service is compared pixel for pixel."""

import base64
import io
import os
import re
import subprocess
import tempfile
import time
import unittest
import urllib.parse
from pathlib import Path

from PIL import Image

from fixtures import (CONFIG, GENERAL, TOKEN_PATH, VEIL_PROBE, find_pattern_block, make_pattern, pattern_block,
                      pattern_color, token_body, veiled)
from harness import NotificationServer, wait_until
from ocr_service_client import OcrTestService
from wayland_desktop import PORTAL_SHOT, WaylandDesktop, WaylandProgram, session_user

BUTTON = "区域截图"
RECOGNISE = "开始识别"
PASTE = "粘贴图片"
ESC = 1  # Linux input code
REFUSED = "桌面拒绝了截图请求。"
NO_PORTAL = ("桌面拒绝了截图请求：没有桌面门户 (xdg-desktop-portal) 应答。\n"
             "请安装 xdg-desktop-portal 及本桌面的后端：GNOME 为 xdg-desktop-portal-gnome，"
             "KDE Plasma 为 xdg-desktop-portal-kde，sway 等 wlroots 桌面为 xdg-desktop-portal-wlr。")


class WaylandCapture(unittest.TestCase):
    # For CTest (list_cases.py): a compositor rendering in software, PipeWire and the portal;
    # and xdg-desktop-portal-wlr writes every shot to the one path /tmp/out.png, which one
    # case here replaces by a folder: no other test of that portal may run meanwhile.
    CTEST_PROPERTIES = {"PROCESSORS": 2, "RESOURCE_LOCK": ["wlr_portal_shot"]}

    @classmethod
    def setUpClass(cls):
        if PORTAL_SHOT.exists() and PORTAL_SHOT.stat().st_uid != session_user()[0]:
            raise unittest.SkipTest(f"{PORTAL_SHOT} belongs to another user: the wlr portal cannot write it")
        cls.desktop = WaylandDesktop().__enter__()
        cls.width, cls.height = cls.desktop.layout_size()
        cls.desktop.show_picture(make_pattern(cls.desktop.folder / "desktop.png", cls.width, cls.height))
        cls.input = cls.desktop.virtual_input()
        cls.input.move(cls.width - 1, cls.height - 1)

    @classmethod
    def tearDownClass(cls):
        cls.desktop.__exit__()

    def start_program(self, files=None, extra_env=None):
        program = WaylandProgram(self.desktop, files=files, extra_env=extra_env)
        self.addCleanup(program.stop)
        return program.start()

    def open_overlay(self, program):
        program.press(BUTTON)
        wait_until(lambda: program.overlays() and not program.main_window(), 15, what="the overlay")
        overlay = program.overlays()[0]
        self.assertEqual(overlay[2:], (0, 0, self.width, self.height, 1))  # full screen
        # Mapped is not yet painted: wait for the darkened desktop.
        veil = veiled(pattern_color(*VEIL_PROBE))
        self.screenshot_when(lambda shot: shot.getpixel(VEIL_PROBE) == veil, what="the veiled desktop")
        return overlay

    def drag(self, start, end, steps=6, while_held=None):
        self.input.move(*start)
        self.input.press()
        for step in range(1, steps + 1):
            self.input.move(start[0] + (end[0] - start[0]) * step // steps,
                            start[1] + (end[1] - start[1]) * step // steps)
        if while_held:
            while_held()
        self.input.release()

    def wait_until_back(self, program):
        wait_until(lambda: not program.overlays() and program.main_window(), 10,
                   what="the overlay to close and the main window to come back")
        self.assertIsNone(program.process.poll())

    def screenshot(self):
        path = self.desktop.screenshot(self.desktop.folder / "shots" / f"{time.monotonic_ns()}.png")
        return Image.open(path).convert("RGB")

    def screenshot_when(self, shows, timeout=20, what="the expected picture on the screen"):
        """The first screenshot for which shows(screenshot) is true."""
        def shot_that_shows():
            shot = self.screenshot()
            return shot if shows(shot) else None

        return wait_until(shot_that_shows, timeout, interval=0.1, what=what)

    def find_preview(self, left, top, width, height):
        """Where the picture of the pattern's rectangle is shown on the screen, exactly that
        size; waits up to 20 s for the window to paint it."""
        def search():
            shot = self.screenshot()
            # At its own place the rectangle is the desktop itself, seen in the moment
            # between the overlay going and the window being drawn.
            place = find_pattern_block(shot, left, top, width, height, skip=(left, top))
            return (shot, *place) if place else None

        try:
            shot, x, y = wait_until(search, 20, interval=0.2, what="the preview")
        except TimeoutError:
            self.fail(f"no preview of the {width}×{height} rectangle at ({left}, {top})")
        pixels = shot.load()
        right = [pixels[x + width, y + j] for j in range(height)] if x + width < shot.width else []
        below = [pixels[x + i, y + height] for i in range(width)] if y + height < shot.height else []
        self.assertNotEqual(right, [pattern_color(left + width, top + j) for j in range(height)])
        self.assertNotEqual(below, [pattern_color(left + i, top + height) for i in range(width)])
        return x, y

    def test_drag_captures_exactly_the_rectangle_and_recognition_sends_it(self):
        service = OcrTestService()
        self.addCleanup(service.stop)
        service.queue_reply(TOKEN_PATH, body=token_body(expires_in=2592000))
        service.queue_reply(GENERAL, body='{"words_result":[{"words":"ok"}]}')
        environment = service.environment()
        with open(environment["GLYPHWELL_CA_BUNDLE"], "rb") as certificate:
            files = {"Config.ini": CONFIG, "ca.pem": certificate.read()}
        program = WaylandProgram(self.desktop, files=files, extra_env=environment)
        # The service's certificate where the session's user can read it.
        program.extra_env["GLYPHWELL_CA_BUNDLE"] = str(program.folder / "ca.pem")
        self.addCleanup(program.stop)
        program.start()

        self.open_overlay(program)
        seen = {}
        white = (255, 255, 255)

        def framed(shot):  # the frame has reached the last corner the pointer moved to
            return shot.getpixel((300, 150)) == white and shot.getpixel((200, 250)) == white

        self.drag((100, 100), (300, 250), while_held=lambda: seen.update(shot=self.screenshot_when(framed)))
        self.wait_until_back(program)
        self.find_preview(100, 100, 200, 150)
        self.assertFalse(PORTAL_SHOT.exists(), "the portal's picture was left behind")

        # While the button was held: the selection clear inside a white frame two pixels wide
        # just outside it, the rest of the screen darkened. sway shows its pointer while a
        # button is held: the pixels right of and below (300, 250) are the pointer's.
        for (x, y), expected in {
                (100, 100): pattern_color(100, 100), (299, 200): pattern_color(299, 200),
                (250, 249): pattern_color(250, 249),
                (99, 150): white, (98, 150): white, (300, 150): white, (301, 150): white,
                (200, 99): white, (200, 250): white,
                (97, 150): veiled(pattern_color(97, 150)), (302, 150): veiled(pattern_color(302, 150)),
                (700, 500): veiled(pattern_color(700, 500))}.items():
            self.assertEqual(seen["shot"].getpixel((x, y)), expected, f"at ({x}, {y})")

        program.press(RECOGNISE)
        requests = wait_until(lambda: [r for r in service.requests() if r["path"] == GENERAL], 30,
                               what="the recognition request")
        body = requests[0]["raw"].partition(b"\r\n\r\n")[2]
        self.assertTrue(body.startswith(b"image="))
        payload = urllib.parse.unquote_to_bytes(body[len(b"image="):].decode("ascii"))
        with Image.open(io.BytesIO(base64.b64decode(payload.replace(b"\r\n", b"")))) as sent:
            self.assertEqual(sent.format, "BMP")
            self.assertEqual(sent.size, (200, 150))
            self.assertEqual(list(sent.convert("RGB").getdata()), pattern_block(100, 100, 200, 150))

    def test_capture_handed_to_the_running_instance_puts_the_text_on_the_wayland_clipboard(self):
        service = OcrTestService()
        self.addCleanup(service.stop)
        service.queue_reply(TOKEN_PATH, body=token_body(expires_in=2592000))
        service.queue_reply(GENERAL, body='{"words_result":[{"words":"第一行"},{"words":"two"}]}')
        environment = service.environment()
        with open(environment["GLYPHWELL_CA_BUNDLE"], "rb") as certificate:
            files = {"Config.ini": CONFIG, "ca.pem": certificate.read()}
        notices = NotificationServer(self.desktop)
        self.addCleanup(notices.stop)
        program = WaylandProgram(self.desktop, files=files, extra_env=environment)
        program.extra_env["GLYPHWELL_CA_BUNDLE"] = str(program.folder / "ca.pem")
        self.addCleanup(program.stop)
        program.start()

        self.assertEqual(program.run_again("--capture"), (0, b""))
        wait_until(lambda: program.overlays() and not program.main_window(), 15, what="the overlay")
        veil = veiled(pattern_color(*VEIL_PROBE))
        self.screenshot_when(lambda shot: shot.getpixel(VEIL_PROBE) == veil, what="the veiled desktop")
        self.drag((100, 100), (300, 250))
        wait_until(lambda: self.desktop.run("wl-paste", "--no-newline", check=False) == "第一行\ntwo".encode(),
                   30, interval=0.2, what="the text on the Wayland clipboard")
        self.assertEqual([(n["summary"], n["body"]) for n in notices.wait_for(1)], [("已复制 2 行文字", "第一行")])
        # The window comes back, captioned as after the recognise button.
        wait_until(lambda: any(w[0] == "通用文字识别 接口:0" for w in program.windows()), 10,
                   what="the main window to come back")

    def test_escape_closes_the_overlay_and_the_preview_keeps_its_picture(self):
        program = self.start_program()
        self.open_overlay(program)
        self.drag((40, 30), (120, 90))
        self.wait_until_back(program)
        place = self.find_preview(40, 30, 80, 60)

        self.open_overlay(program)
        self.input.key(ESC)
        self.wait_until_back(program)
        self.assertEqual(self.find_preview(40, 30, 80, 60), place)
        self.assertEqual(program.dialogs(), [])

    def test_a_refused_screenshot_says_so_and_the_preview_keeps_its_picture(self):
        program = self.start_program()
        self.open_overlay(program)
        self.drag((40, 30), (120, 90))
        self.wait_until_back(program)
        place = self.find_preview(40, 30, 80, 60)

        # The wlr portal cannot write its picture where a folder stands: it answers "failed".
        PORTAL_SHOT.mkdir()
        self.addCleanup(PORTAL_SHOT.rmdir)
        program.press(BUTTON)
        boxes = wait_until(program.dialogs, 15, what="the message box")
        self.assertEqual(boxes, [["Glyphwell", [REFUSED]]])
        self.assertEqual(program.overlays(), [])
        program.close_dialog("确定")
        self.wait_until_back(program)
        self.assertEqual(self.find_preview(40, 30, 80, 60), place)

    def test_paste_takes_the_picture_from_the_wayland_clipboard(self):
        program = self.start_program()
        picture = self.desktop.folder / "clipboard.png"
        make_pattern(picture, 400, 300)
        with Image.open(picture) as whole:
            whole.crop((100, 100, 160, 140)).save(picture)
        self.desktop.give(picture)
        with open(picture, "rb") as data:
            offer = self.desktop.popen(["wl-copy", "--foreground", "--type", "image/png"], stdin=data,
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(lambda: (offer.terminate(), offer.wait(5)))
        wait_until(lambda: b"image/png" in self.desktop.run("wl-paste", "--list-types", check=False), 10,
                    what="the picture on the clipboard")
        program.press(PASTE)
        self.find_preview(100, 100, 60, 40)

    def test_no_portal_at_all_names_the_packages_that_provide_one(self):
        with WaylandDesktop(portal=False) as desktop:
            program = WaylandProgram(desktop)
            self.addCleanup(program.stop)
            program.start()
            program.press(BUTTON)
            boxes = wait_until(program.dialogs, 15, what="the message box")
            self.assertEqual(boxes, [["Glyphwell", [NO_PORTAL]]])
            program.close_dialog("确定")
            wait_until(lambda: program.main_window() and not program.dialogs(), 10,
                        what="the main window to come back")
            self.assertIsNone(program.process.poll())


class WaylandDesktopUser(unittest.TestCase):
    """Run as root, the desktop runs as a system user of its own, which may not reach the
    checkout (a clone inside a 0700 folder): it gets copies, and what it cannot read is named."""

    def setUp(self):
        if os.geteuid() != 0:
            self.skipTest("the desktop runs as the current user: it reads what the test reads")
        self.desktop = WaylandDesktop()  # not started: only its user and its folder
        self.addCleanup(self.desktop.__exit__)
        self.closed = Path(tempfile.mkdtemp(prefix="glyphwell-closed-"))  # 0700, root's
        self.addCleanup(lambda: subprocess.run(["rm", "-rf", str(self.closed)], check=True))
        self.script = self.closed / "inner" / "helper.py"
        self.script.parent.mkdir()
        self.script.write_text("print('hello')\n")

    def test_what_its_user_cannot_read_is_named_with_the_folder_closed_to_it(self):
        message = (f"the Wayland desktop's user glyphwell-wayland cannot read {self.script} "
                   f"(the folder {self.closed} is closed to it)")
        with self.assertRaisesRegex(RuntimeError, "^" + re.escape(message) + "$"):
            self.desktop.require_readable(self.script)
        self.closed.chmod(0o755)
        self.script.chmod(0o600)
        with self.assertRaisesRegex(RuntimeError, f"cannot read {re.escape(str(self.script))}$"):
            self.desktop.require_readable(self.script)

    def test_a_shared_copy_runs_as_its_user_wherever_the_original_lies(self):
        os.chmod(self.desktop.folder, 0o755)
        copy = self.desktop.share(self.script)
        self.assertFalse(copy.is_relative_to(self.closed))
        self.assertEqual(self.desktop.share(self.script), copy)  # one copy
        self.assertEqual(self.desktop.run("/usr/bin/python3", copy), b"hello\n")


if __name__ == "__main__":
    unittest.main()
