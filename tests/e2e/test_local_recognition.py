"""The built-in recogniser end to end: text rendered as the desktop, a region captured with
real pointer events, "开始识别" pressed through the accessibility bus. With no Config.ini the
text is read on this machine and the test service sees no request; with keys the same
capture goes to the test service as before."""

import shutil
import sys
import tempfile
import time
import unittest
from pathlib import Path

from harness import Accessibility, Clipboard, Program, XvfbDisplay, _wait_until

ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "tests" / "localocr"))
from make_corpus import CAPTURE_LINES, accuracy, render  # noqa: E402
from ocr_service_client import OcrTestService  # noqa: E402

SCREEN = (800, 600)
TOKEN_PATH = "/oauth/2.0/token"
GENERAL = "/rest/2.0/ocr/v1/general_basic"
TOKEN = "24.6d5a1bTokenForTests.2592000.1572580800.282335-17000000"
CONFIG = "[参数]\r\nAppID=Ab3dEf6hIj9kLm2nOp5qRs8t\r\nSecretKey=Zy1xWv4uTs7rQp0oNm3lKj6iHg9fEd2c\r\n"
LOCAL_DONE = "本地识别完成（未设置 AppID，未使用云端服务）"


class TextOnTheDesktop:
    """The program on a private display whose desktop shows four lines of 16 px text."""

    def __init__(self, test, files):
        self.test = test
        self.folder = Path(tempfile.mkdtemp(prefix="glyphwell-local-"))
        test.addCleanup(shutil.rmtree, self.folder, True)
        self.display = XvfbDisplay(screens=(SCREEN,)).__enter__()
        test.addCleanup(self.display.__exit__)
        self.display.run("xset", "r", "off")
        render(CAPTURE_LINES, 16, "light", *SCREEN).save(self.folder / "desktop.png")
        viewer = self.display.show_picture(self.folder / "desktop.png")
        test.addCleanup(viewer.wait, 5)
        test.addCleanup(viewer.terminate)
        self.service = OcrTestService()
        test.addCleanup(self.service.stop)
        self.program = Program(self.display, files=files, extra_env=self.service.environment())
        test.addCleanup(self.program.cleanup)
        self.access = Accessibility(self.program)
        self.clipboard = Clipboard(self.display)
        test.addCleanup(self.clipboard.clear)
        self.program.start()
        self.window = self.program.main_window()

    def capture_text(self):
        """Drags a rectangle round the four lines of text."""
        self.access.press("区域截图")
        self.program.wait_for_window("^LayeredWindow$", timeout=15)
        time.sleep(0.3)
        xdotool = self.display.xdotool
        start, end = (6, 6), (640, 130)
        xdotool("mousemove", *start)
        xdotool("mousedown", 1)
        for step in range(1, 7):
            xdotool("mousemove", start[0] + (end[0] - start[0]) * step // 6,
                    start[1] + (end[1] - start[1]) * step // 6)
            time.sleep(0.03)
        xdotool("mouseup", 1)
        _wait_until(lambda: not self.program.windows("^LayeredWindow$"), 10, what="the overlay to close")
        self.program.main_window(timeout=10)
        time.sleep(0.5)

    def status(self):
        bar = self.access.find("status bar")
        labels = [node for node in self.access._walk(bar) if node.getRoleName() == "label"]
        return labels[0].name if labels else ""

    def wait_for_status(self, text, timeout=60):
        def done():
            button = self.access.find("push button", "开始识别")
            return button.getState().contains(self.access.pyatspi.STATE_ENABLED) and self.status() == text
        _wait_until(done, timeout, interval=0.1, what=f"the status {text!r}")

    def result_lines(self):
        self.clipboard.clear()
        memo = self.access.find("text", "识别结果")
        memo.queryComponent().grabFocus()
        time.sleep(0.2)
        self.display.xdotool("key", "--clearmodifiers", "ctrl+a")
        self.display.xdotool("key", "--clearmodifiers", "ctrl+c")
        time.sleep(0.3)
        return self.clipboard.read(check=False).decode().splitlines()


class LocalRecognition(unittest.TestCase):
    def test_without_keys_the_capture_is_read_here_and_nothing_is_sent(self):
        session = TextOnTheDesktop(self, files={})
        session.capture_text()
        session.access.press("开始识别")
        session.wait_for_status(LOCAL_DONE)
        lines = session.result_lines()
        self.assertEqual(len(lines), len(CAPTURE_LINES), lines)
        self.assertGreaterEqual(accuracy(lines, CAPTURE_LINES), 0.95, lines)
        # A second press uses the engine already opened.
        session.access.press("开始识别")
        session.wait_for_status(LOCAL_DONE)
        self.assertEqual(session.result_lines(), lines)
        self.assertEqual(session.service.requests(), [])
        self.assertFalse((session.program.folder / "set.dat").exists())

    def test_with_keys_the_same_capture_goes_to_the_service(self):
        session = TextOnTheDesktop(self, files={"Config.ini": CONFIG})
        session.service.queue_reply(TOKEN_PATH, body=f'{{"access_token":"{TOKEN}"}}')
        session.service.queue_reply(GENERAL, body='{"words_result":[{"words":"云端"}]}')
        session.capture_text()
        session.access.press("开始识别")
        session.wait_for_status("...")
        self.assertEqual(session.result_lines(), ["云端"])
        self.assertEqual([r["path"] for r in session.service.requests()], [TOKEN_PATH, GENERAL])


if __name__ == "__main__":
    unittest.main()
