"""The built-in recogniser end to end: text rendered as the desktop, a region captured with
real pointer events, "开始识别" pressed through the accessibility bus. With no Config.ini the
text is read on this machine and the test service sees no request; with keys the same
capture goes to the test service as before. A page too dense to read within the engine's
time limit ends with its message, and the window goes on: the limit is set short for that
run (GLYPHWELL_LOCAL_TIME_LIMIT_MS), so that the page ends there however fast the machine."""

import shutil
import tempfile
import unittest
from pathlib import Path

from fixtures import (CAPTURE_LINES, CONFIG, GENERAL, TOKEN_PATH, Session, accuracy, dense_page, render,
                      token_body)

SCREEN = (800, 600)
LOCAL_DONE = "本地识别完成（未设置 AppID，未使用云端服务）"
# The engine's message when its time is up, closed with a period as every error report is.
LOCAL_TIMEOUT = "本地识别超时，请截取较小的区域再试。."
# A limit that a page of hundreds of lines passes on any machine, and that the four lines
# of a capture stay within.
SHORT_LIMIT = {"GLYPHWELL_LOCAL_TIME_LIMIT_MS": "1500"}


def text_on_the_desktop(test, files, extra_env=None):
    """The program on a private display whose desktop shows four lines of 16 px text."""
    folder = Path(tempfile.mkdtemp(prefix="glyphwell-local-"))
    test.addCleanup(shutil.rmtree, folder, True)
    render(CAPTURE_LINES, 16, "light", *SCREEN).save(folder / "desktop.png")
    session = Session(test, files=files, screens=(SCREEN,), desktop=folder / "desktop.png")
    session.program.extra_env.update(extra_env or {})
    return session.start()


def capture_text(session):
    """Drags a rectangle round the four lines of text."""
    session.capture((6, 6), (640, 130))


class LocalRecognition(unittest.TestCase):
    # For CTest (list_cases.py): the built-in recogniser keeps several cores busy.
    CTEST_PROPERTIES = {"PROCESSORS": 4}

    def test_without_keys_the_capture_is_read_here_and_nothing_is_sent(self):
        session = text_on_the_desktop(self, files={})
        capture_text(session)
        session.recognise()
        session.wait_for_status(LOCAL_DONE, timeout=60)
        lines = session.result_text().splitlines()
        self.assertEqual(len(lines), len(CAPTURE_LINES), lines)
        self.assertGreaterEqual(accuracy(lines, CAPTURE_LINES), 0.95, lines)
        # A second press uses the engine already opened.
        session.recognise()
        session.wait_for_status(LOCAL_DONE, timeout=60)
        self.assertEqual(session.result_text().splitlines(), lines)
        self.assertEqual(session.service.requests(), [])
        self.assertFalse((session.program.folder / "set.dat").exists())

    def test_a_dense_page_ends_at_the_time_limit_and_the_window_goes_on(self):
        session = text_on_the_desktop(self, files={}, extra_env=SHORT_LIMIT)
        session.paste(dense_page(1500))  # 12 px text for many seconds, even on many cores
        # Twice: the engine, stopped at its limit, takes the next press and stops at the
        # limit again. (That it then reads a picture as ever is LocalRecognizerTest's: this
        # run's limit is too short for any reading that must succeed on a loaded machine.)
        for _ in range(2):
            session.recognise()
            # The outer bound only keeps a fault from hanging the run.
            title, labels = session.access.wait_for_dialog(timeout=120)
            self.assertEqual(title, "Glyphwell")
            self.assertIn(LOCAL_TIMEOUT, labels)
            session.access.close_dialog("确定")
            session.wait_idle()
            self.assertEqual(session.result_text(), "")
        self.assertEqual(session.service.requests(), [])

    def test_a_bad_time_limit_setting_is_named_when_the_engine_is_asked(self):
        session = text_on_the_desktop(self, files={}, extra_env={"GLYPHWELL_LOCAL_TIME_LIMIT_MS": "2s"})
        capture_text(session)
        session.recognise()
        title, labels = session.access.wait_for_dialog(timeout=60)
        self.assertEqual((title, labels),
                         ("Glyphwell", ['GLYPHWELL_LOCAL_TIME_LIMIT_MS is not a number of milliseconds '
                                        'from 1 to 3600000: "2s"']))
        session.access.close_dialog("确定")
        session.wait_idle()
        self.assertEqual(session.result_text(), "")

    def test_with_keys_the_same_capture_goes_to_the_service(self):
        session = text_on_the_desktop(self, files={"Config.ini": CONFIG})
        session.service.queue_reply(TOKEN_PATH, body=token_body())
        session.service.queue_reply(GENERAL, body='{"words_result":[{"words":"云端"}]}')
        capture_text(session)
        session.recognise()
        session.wait_for_status("...", timeout=60)
        self.assertEqual(session.result_text().splitlines(), ["云端"])
        self.assertEqual([r["path"] for r in session.service.requests()], [TOKEN_PATH, GENERAL])


if __name__ == "__main__":
    unittest.main()
