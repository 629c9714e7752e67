"""The Windows program end to end under Wine: glyphwell.exe from dist/ on the display that
tools/windows/test.sh started, a known picture as the desktop, a region captured with
real pointer events, and the recognition sent to the Linux HTTPS test service over
127.0.0.1. The picture the service received is compared pixel for pixel with the region.

Run by tools/windows/test.sh (it sets DISPLAY). Wine offers no AT-SPI, so the buttons are
clicked at their places in the window, and the result is read from the clipboard, which
Wine shares with X.
"""

import base64
import io
import os
import shutil
import subprocess
import sys
import tempfile
import unittest
import urllib.parse
from pathlib import Path

from PIL import Image

ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "tests" / "e2e"))
from fixtures import (CAPTURE_LINES, CONFIG, GENERAL, TOKEN, TOKEN_PATH, accuracy, make_pattern,  # noqa: E402
                      pattern_color, render, token_body)
from harness import XvfbDisplay, close_window, wait_until  # noqa: E402
from ocr_service_client import OcrTestService  # noqa: E402

WINE_RUN = ROOT / "tools" / "windows" / "wine-run.sh"
RESULT = '{"words_result_num": 2, "words_result": [{"words": "第一行 text"}, {"words": "二"}]}'
CAPTION = "^Glyphwell1\\.04\\.20191101$"
# Click points relative to the main window's top-left corner: GroupBox1 sits 2 px in and
# 21 px down, below the page tabs, and the buttons at their places of ui/Unit1Places.h
# (区域截图 {8, 25, 75, 25}, 开始识别 {470, 25, 75, 25}); the result box fills the lower
# part of the window.
BUTTON_SCREENSHOTS = (2 + 8 + 37, 21 + 25 + 12)
BUTTON2 = (2 + 470 + 37, 21 + 25 + 12)
MEMO1 = (330, 450)
# The empty result box's colour: white, which no pixel of the pattern desktop has.
FIELD_WHITE = (255, 255, 255)
# The overlay's colour key, which a layered window shows where Windows makes it clear.
COLOUR_KEY = (255, 0, 255)


def windows_path(path):
    return "Z:" + str(path).replace("/", "\\")


class SharedDisplay(XvfbDisplay):
    """The display test.sh started: Wine's programs must all use the one its server knows."""

    def __enter__(self):
        self.display = os.environ["DISPLAY"]
        return self

    def __exit__(self, *exc):
        pass


def dist_folder():
    found = sorted((ROOT / "dist").glob("Glyphwell-*-win64"))
    if not found:
        raise unittest.SkipTest("no dist/Glyphwell-*-win64: run tools/windows/build.sh")
    return found[-1]


class WineEndToEnd(unittest.TestCase):
    def setUp(self):
        self.display = SharedDisplay().__enter__()
        self.folder = Path(tempfile.mkdtemp(prefix="glyphwell-wine-"))
        self.addCleanup(shutil.rmtree, self.folder, True)
        self.program_folder = self.folder / "Glyphwell"
        shutil.copytree(dist_folder(), self.program_folder)
        # UTF-16 with its mark, as the README tells Windows users: the profile API reads any
        # other file in the ANSI code page.
        (self.program_folder / "Config.ini").write_bytes(b"\xff\xfe" + CONFIG.encode("utf-16-le"))
        self.service = OcrTestService()
        self.addCleanup(self.service.stop)
        self.process = None
        self.viewer = None
        self.addCleanup(self.stop)

    def stop(self):
        if self.process and self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        if self.viewer:
            self.viewer.terminate()
            self.viewer.wait(5)

    def start_program(self, *arguments):
        """The program started, waited for until its main window shows."""
        self.launch(*arguments)
        return self.wait_for_window(CAPTION, 90, "the main window")

    def launch(self, *arguments):
        environment = self.display.env()
        environment.pop("QT_QPA_PLATFORM", None)
        environment["LANG"] = "zh_CN.UTF-8"
        environment["GLYPHWELL_SERVICE_HOST"] = self.service.host_and_port
        environment["GLYPHWELL_CA_BUNDLE"] = windows_path(self.service.ca_file)
        # No DLL search path: the packed folder must carry every DLL it needs.
        self.process = subprocess.Popen(
            [str(WINE_RUN), "--prefixes", "-", str(self.program_folder / "glyphwell.exe"), *arguments],
            env=environment, cwd=self.program_folder, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL)

    def windows(self, pattern):
        out = self.display.xdotool("search", "--onlyvisible", "--name", pattern, check=False)
        return [w for w in out.split() if w]

    def window_titled(self, title):
        """A visible window of exactly this title, compared here: xdotool's own pattern
        matching does not take every non-ASCII title."""
        return next((w for w in self.windows(".")
                     if self.display.xdotool("getwindowname", w, check=False).strip() == title), None)

    def wait_for_window(self, pattern, timeout, what):
        return wait_until(lambda: (self.windows(pattern) or [None])[0], timeout, what=what)

    def screen_point(self, window, point):
        """A point given relative to the window's top-left corner, on the screen."""
        geometry = self.display.xdotool("getwindowgeometry", "--shell", window)
        values = dict(line.split("=", 1) for line in geometry.split() if "=" in line)
        return int(values["X"]) + point[0], int(values["Y"]) + point[1]

    def click_in_window(self, window, point):
        """A real click at a point given relative to the window's top-left corner."""
        self.display.xdotool("mousemove", "--sync", *self.screen_point(window, point))
        self.display.xdotool("click", 1)

    def wait_until_painted(self, window, what):
        """Until the window shows its empty result box: Wine maps a window before it paints
        it, and the test clicks only what it can see."""
        point = self.screen_point(window, MEMO1)
        wait_until(lambda: self.display.pixels([point]) == [FIELD_WHITE], 60, interval=0.5, what=what)

    def test_capture_then_recognition_reaches_the_service_and_the_result_box(self):
        width, height = map(int, self.display.xdotool("getdisplaygeometry").split())
        self.viewer = self.display.show_picture(make_pattern(self.folder / "desktop.png", width, height))

        self.service.queue_reply(TOKEN_PATH, body=token_body(expires_in=2592000))
        self.service.queue_reply(GENERAL, body=RESULT)
        main = self.start_program()
        self.wait_until_painted(main, "the first paint of the main window")

        self.click_in_window(main, BUTTON_SCREENSHOTS)
        self.wait_for_window("^LayeredWindow$", 30, "the capture overlay")
        # Painted over the desktop (opaque under Wine, which has no compositor), away from
        # the region dragged below.
        probe = (width - 100, height - 100)
        wait_until(lambda: self.display.pixels([probe]) != [pattern_color(*probe)], 30, interval=0.5,
                   what="the overlay on the screen")
        left, top, right, bottom = 300, 200, 500, 350
        self.display.drag((left, top), (right, bottom))
        wait_until(lambda: not self.windows("^LayeredWindow$"), 30, what="the overlay to close")

        main = self.wait_for_window(CAPTION, 30, "the main window back")
        self.wait_until_painted(main, "the main window painted again")
        self.click_in_window(main, BUTTON2)
        requests = wait_until(lambda: [r for r in self.service.requests() if r["path"] == GENERAL],
                              90, interval=0.5, what="the recognition request")
        self.assertEqual([r["path"] for r in self.service.requests()], [TOKEN_PATH, GENERAL])

        raw = requests[0]["raw"]
        head, _, body = raw.partition(b"\r\n\r\n")
        self.assertEqual(head.split(b"\r\n")[0].decode(),
                         f"POST {GENERAL}?access_token={TOKEN} HTTP/1.0")
        payload = urllib.parse.unquote_to_bytes(body[len(b"image="):].decode("ascii"))
        with Image.open(io.BytesIO(base64.b64decode(payload.replace(b"\r\n", b"")))) as sent:
            self.assertEqual(sent.format, "BMP")
            self.assertEqual(sent.size, (right - left, bottom - top))
            pixels = list(sent.convert("RGB").getdata())

        # The lines reach the result box: select them there and read Wine's clipboard,
        # which is X's. Copied again until the result has arrived: an empty box copies
        # nothing.
        wait_until(lambda: (self.program_folder / "set.dat").exists(), 30, what="set.dat")
        self.click_in_window(main, MEMO1)

        def copy_result():
            self.display.xdotool("key", "ctrl+a")
            self.display.xdotool("key", "ctrl+c")
            return self.clipboard_text() or None

        copied = wait_until(copy_result, 30, interval=0.5, what="the result on the clipboard")
        self.assertEqual(copied.replace("\r\n", "\n").splitlines(), ["第一行 text", "二"])
        cache = (self.program_folder / "set.dat").read_bytes().decode("ascii")
        self.assertRegex(cache, r"^token=[A-Za-z0-9+/=]+\r\ntime=\d+\r\n$")
        self.assertNotIn(TOKEN, cache)
        self.assertIsNone(self.process.poll())

        if set(pixels) == {COLOUR_KEY}:
            self.skipTest("Wine's screen copy includes the layered overlay, so the region "
                          "shows its colour key: only Windows can confirm the pixels sent")
        expected = [pattern_color(x, y) for y in range(top, bottom) for x in range(left, right)]
        self.assertEqual(pixels, expected)

    def test_capture_handed_to_the_running_instance_copies_its_text_and_the_window_ends_cleanly(self):
        width, height = map(int, self.display.xdotool("getdisplaygeometry").split())
        self.viewer = self.display.show_picture(make_pattern(self.folder / "desktop.png", width, height))
        self.service.queue_reply(TOKEN_PATH, body=token_body(expires_in=2592000))
        self.service.queue_reply(GENERAL, body=RESULT)
        # Wine keeps the clipboard of an ended program: the earlier test's lines are the same.
        self.offer_clipboard_text("before the capture")
        main = self.start_program()
        self.wait_until_painted(main, "the first paint of the main window")

        self.hand_over_capture_and_read_the_clipboard(width, height)

        # The window is back, its caption naming the kind the recognition used. Closed as a
        # window manager closes it, the program ends with its window and the tray icon that
        # showed the notification, without a crash on the way out.
        main = wait_until(lambda: self.window_titled("通用文字识别 接口:0"), 30, what="the main window back")
        close_window(self.display, main)
        self.assertEqual(self.process.wait(60), 0)

    def test_in_the_background_a_handed_over_capture_copies_its_text_and_shows_no_window(self):
        width, height = map(int, self.display.xdotool("getdisplaygeometry").split())
        self.viewer = self.display.show_picture(make_pattern(self.folder / "desktop.png", width, height))
        self.service.queue_reply(TOKEN_PATH, body=token_body(expires_in=2592000))
        self.service.queue_reply(GENERAL, body=RESULT)
        self.offer_clipboard_text("before the capture")
        # Wine shows a program's tray icons in a window of its own when no X tray runs.
        self.launch("--background")
        self.wait_for_window("^Wine System Tray$", 90, "the tray icon")

        self.hand_over_capture_and_read_the_clipboard(width, height)
        self.assertEqual(self.windows(CAPTION), [])
        self.assertIsNone(self.window_titled("通用文字识别 接口:0"))
        self.assertIsNone(self.process.poll())

    def hand_over_capture_and_read_the_clipboard(self, width, height):
        """A second start with --capture finds the instance's named pipe, hands the request
        over and ends at once; the running instance captures, a region is dragged, and the
        service's lines are then on the clipboard."""
        handover = subprocess.run(
            [str(WINE_RUN), "--prefixes", "-", str(self.program_folder / "glyphwell.exe"), "--capture"],
            env=self.display.env(), cwd=self.program_folder, capture_output=True, timeout=60)
        self.assertEqual(handover.returncode, 0, handover.stderr.decode("utf-8", "replace"))
        self.wait_for_window("^LayeredWindow$", 30, "the running instance's capture overlay")
        probe = (width - 100, height - 100)
        wait_until(lambda: self.display.pixels([probe]) != [pattern_color(*probe)], 30, interval=0.5,
                   what="the overlay on the screen")
        self.display.drag((300, 200), (500, 350))

        # The recognition runs at once and its lines land on the clipboard.
        def recognised():
            text = self.clipboard_text()
            return text if text not in ("", "before the capture") else None

        copied = wait_until(recognised, 90, interval=0.5, what="the recognised lines on the clipboard")
        self.assertEqual(copied.replace("\r\n", "\n").splitlines(), ["第一行 text", "二"])
        self.assertEqual([r["path"] for r in self.service.requests()], [TOKEN_PATH, GENERAL])

    def test_the_capture_shortcut_starts_the_capture(self):
        """Ctrl+Alt+Shift+T, the default, is registered as a system hot key. Wine sees the
        keyboard only while one of its windows has it, so the key is pressed over the
        window, where without the hot key it would be an ordinary key press."""
        main = self.start_program()
        self.wait_until_painted(main, "the first paint of the main window")
        self.click_in_window(main, MEMO1)
        self.display.xdotool("key", "ctrl+alt+shift+t")
        self.wait_for_window("^LayeredWindow$", 30, "the capture overlay of the shortcut")

    def offer_clipboard_text(self, text):
        """xclip owns the clipboard with the text until another program takes it."""
        subprocess.run(["xclip", "-i", "-selection", "clipboard"], input=text.encode(),
                       env=self.display.env(), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       timeout=10, check=True)
        wait_until(lambda: self.clipboard_text() == text, 10, what="the test's text on the clipboard")

    def clipboard_text(self):
        result = subprocess.run(["xclip", "-o", "-selection", "clipboard"], env=self.display.env(),
                                capture_output=True, timeout=10)
        return result.stdout.decode("utf-8") if result.returncode == 0 else ""


class WineCommandLine(unittest.TestCase):
    """glyphwell.exe --recognize from the packed folder, without keys: the built-in
    recogniser (the PP-OCR module and models/ from the zip) reads a picture whose name
    Windows' ANSI code page cannot hold, and prints the lines in UTF-8. The folder the zip
    was unpacked into has such a name too: the module and the models are found and read
    there all the same."""

    def setUp(self):
        self.folder = Path(tempfile.mkdtemp(prefix="glyphwell-wine-cli-"))
        self.addCleanup(shutil.rmtree, self.folder, True)
        self.program_folder = self.folder / "文字识别 Glyphwell"
        shutil.copytree(dist_folder(), self.program_folder)

    def run_program(self, *arguments):
        environment = {key: value for key, value in os.environ.items()
                       if key != "GLYPHWELL_SERVICE_HOST"}
        return subprocess.run(
            [str(WINE_RUN), "--prefixes", "-", str(self.program_folder / "glyphwell.exe"),
             *arguments], cwd=self.program_folder, env=environment, capture_output=True,
            timeout=180)

    def test_without_keys_the_built_in_recogniser_reads_the_picture(self):
        picture = self.folder / "截图 测试.png"
        render(CAPTURE_LINES, 14, "light", 600, 200).save(picture)
        result = self.run_program("--recognize", windows_path(picture))
        self.assertEqual(result.returncode, 0, result.stderr.decode("utf-8", "replace"))
        lines = result.stdout.decode("utf-8").replace("\r\n", "\n").splitlines()
        self.assertEqual(len(lines), len(CAPTURE_LINES), lines)
        self.assertGreaterEqual(accuracy(lines, CAPTURE_LINES), 0.95, lines)
        self.assertEqual(result.stderr, b"")
        self.assertFalse((self.program_folder / "set.dat").exists())

    def test_a_damaged_picture_gives_its_message_and_a_failure_status(self):
        damaged = self.folder / "损坏.png"
        render(["x"], 14, "light").save(damaged)
        damaged.write_bytes(damaged.read_bytes()[:60])
        result = self.run_program("--recognize", windows_path(damaged))
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stdout, b"")
        self.assertIn("PNG", result.stderr.decode("utf-8"))


if __name__ == "__main__":
    unittest.main()
