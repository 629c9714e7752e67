"""The one-gesture capture end to end on Xvfb: `glyphwell --capture` handed to the running
instance over its socket, the region dragged with real pointer events, the recognised text
read back from the X clipboard and selection with xclip, and the desktop notification
received by a notification server of our own on the test's session bus."""

import os
import shutil
import socket
import subprocess
import tempfile
import time
import unittest
from pathlib import Path

from fixtures import (CAPTURE_LINES, CONFIG, GENERAL, HANDWRITING, TOKEN_PATH, Session, accuracy, render,
                      token_body)
from harness import NotificationServer, minimise_window, wait_until, window_manager_plays_no_part

SCREEN = (800, 600)
TEXT_AREA = ((6, 6), (640, 130))  # round the four lines of the desktop's text
BEFORE = b"what the clipboard held before"
SERVICE_LINES = ["第一行 a<b", "second & more"]
SERVICE_REPLY = '{"words_result":[{"words":"第一行 a<b"},{"words":"second & more"}]}'


class QuickSession(Session):
    """A session whose desktop shows four lines of 16 px text, with a notification server.
    A window manager's panel lies along the bottom, away from the text."""

    def __init__(self, test, files, service=True):
        folder = Path(tempfile.mkdtemp(prefix="glyphwell-quick-"))
        test.addCleanup(shutil.rmtree, folder, True)
        render(CAPTURE_LINES, 16, "light", *SCREEN).save(folder / "desktop.png")
        super().__init__(test, files=files, screens=(SCREEN,), desktop=folder / "desktop.png",
                         service=service, panel="bottom")
        self.notices = NotificationServer()
        test.addCleanup(self.notices.stop)

    def hand_over(self, *arguments):
        """`glyphwell --capture ...` from another process: it ends at once, with 0."""
        answer = self.program.run_again("--capture", *arguments)
        self.test.assertEqual((answer.returncode, answer.stderr), (0, b""))

    def overlay(self):
        return self.program.wait_for_window("^LayeredWindow$", timeout=15)

    def overlay_gone(self):
        wait_until(lambda: not self.program.windows("^LayeredWindow$"), 20, what="the overlay to close")

    def wait_for_caption(self, caption):
        """Until the main window is on the screen with this caption."""
        wait_until(lambda: self.window in self.program.windows(".") and self.program.title(self.window) == caption,
                   20, what=f"the main window captioned {caption!r}")

    def clipboard_text(self, selection="clipboard"):
        return self.display.run("xclip", "-selection", selection, "-o", check=False).decode()

    def wait_for_clipboard(self, selection="clipboard"):
        return wait_until(lambda: (lambda text: text if text.encode() != BEFORE else None)(
            self.clipboard_text(selection)) or None, 90, interval=0.2,
            what=f"the recognised text in the {selection}")


class HandedOver(unittest.TestCase):
    # For CTest (list_cases.py): the built-in recogniser keeps several cores busy; it reads twice
    # besides its other cases.
    CTEST_PROPERTIES = {"PROCESSORS": 4, "TIMEOUT": 600}

    def test_the_running_instance_captures_recognises_copies_and_notifies_through_the_service(self):
        session = QuickSession(self, files={"Config.ini": CONFIG})
        session.service.queue_reply(TOKEN_PATH, body=token_body())
        session.service.queue_reply(HANDWRITING, body=SERVICE_REPLY)
        session.start()
        session.clipboard.offer(BEFORE)
        session.hand_over("--kind", "3")
        session.overlay()
        # The window was on the screen: it goes first, as for the button, and comes back.
        wait_until(lambda: not session.program.windows("^Glyphwell"), 10, what="the main window to go")
        session.wait_for_veil()
        session.display.drag(*TEXT_AREA)
        session.overlay_gone()
        expected = "\n".join(SERVICE_LINES)
        self.assertEqual(session.wait_for_clipboard(), expected)
        self.assertEqual(session.clipboard_text("primary"), expected)
        self.assertEqual([(n["app_name"], n["summary"], n["body"]) for n in session.notices.wait_for(1)],
                         [("Glyphwell", "已复制 2 行文字", "第一行 a&lt;b")])  # the server reads markup
        self.assertEqual([r["path"] for r in session.requests()], [TOKEN_PATH, HANDWRITING])
        # Back, captioned as after the recognise button with that kind.
        session.wait_for_caption("手写文字识别 接口:3")
        # The lines are in the result box as the recognise button puts them.
        self.assertEqual(session.result_text(), expected)

    def test_a_minimised_window_captures_at_once_and_the_built_in_engine_reads_it(self):
        session = QuickSession(self, files={})
        session.start()
        minimise_window(session.display, session.window)
        wait_until(lambda: not session.program.windows("^Glyphwell"), 10, what="the window minimised")
        for use in range(2):  # the second use finds the engine open
            session.clipboard.offer(BEFORE)
            session.hand_over()
            session.overlay()
            session.wait_for_veil()
            session.display.drag(*TEXT_AREA)
            session.overlay_gone()
            lines = session.wait_for_clipboard().splitlines()
            self.assertEqual(len(lines), len(CAPTURE_LINES), lines)
            self.assertGreaterEqual(accuracy(lines, CAPTURE_LINES), 0.95, lines)
            self.assertEqual(session.clipboard_text("primary").splitlines(), lines)
            notices = session.notices.wait_for(use + 1)
            self.assertEqual((notices[use]["summary"], notices[use]["body"]),
                             (f"已复制 {len(lines)} 行文字", lines[0]))
            # Minimised it was, minimised it stays.
            self.assertEqual(session.program.windows("^Glyphwell"), [])
        self.assertEqual(session.service.requests(), [])

    def test_escape_or_a_click_recognises_nothing_copies_nothing_and_says_nothing(self):
        session = QuickSession(self, files={"Config.ini": CONFIG})
        session.start()
        session.clipboard.offer(BEFORE)
        for end in ("escape", "click"):
            session.hand_over()
            session.overlay()
            session.wait_for_veil()
            if end == "escape":
                # A request while a capture runs is dropped: no second overlay, none after.
                session.hand_over()
                self.assertEqual(len(session.program.windows("^LayeredWindow$")), 1)
                session.display.xdotool("key", "Escape")
            else:
                session.display.drag((200, 200), (200, 200))
            session.wait_until_back()
            self.assertEqual(session.clipboard.read(), BEFORE)
        self.assertEqual(session.access.dialogs(), [])
        # Nothing that would follow a capture comes, nor the dropped request's overlay: the
        # window thread takes requests in turn, so a later request's overlay comes only
        # after all that, and alone.
        session.hand_over()
        session.overlay()
        session.wait_for_veil()
        self.assertEqual(len(session.program.windows("^LayeredWindow$")), 1)
        session.display.xdotool("key", "Escape")
        session.wait_until_back()
        self.assertEqual(session.program.windows("^LayeredWindow$"), [])
        self.assertEqual(session.access.dialogs(), [])
        self.assertEqual((session.notices.notifications(), session.requests()), ([], []))
        self.assertEqual(session.clipboard.read(), BEFORE)

    def test_a_failed_recognition_is_told_in_the_notification_and_the_clipboard_keeps_its_text(self):
        session = QuickSession(self, files={"Config.ini": CONFIG})
        session.service.queue_reply(TOKEN_PATH, body=token_body())
        session.service.queue_reply(GENERAL, status=404, body="gone")
        session.start()
        session.clipboard.offer(BEFORE)
        session.hand_over()
        session.overlay()
        session.wait_for_veil()
        session.display.drag(*TEXT_AREA)
        session.overlay_gone()
        # Back, captioned by the recognition it tried (by then or soon).
        session.wait_for_caption("通用文字识别 接口:0")
        notice = session.notices.wait_for(1)[0]
        self.assertEqual(notice["summary"], "Glyphwell")
        self.assertIn("HTTP/1.1 404 Not Found.", notice["body"])
        self.assertEqual(session.access.dialogs(), [])  # no message box
        self.assertEqual(session.clipboard.read(), BEFORE)
        self.assertEqual(session.clipboard_text("primary"), "")

    def test_without_a_running_instance_capture_starts_one_which_captures_then_shows_its_window(self):
        session = QuickSession(self, files={"Config.ini": CONFIG})
        session.service.queue_reply(TOKEN_PATH, body=token_body())
        session.service.queue_reply(GENERAL, body=SERVICE_REPLY)
        session.clipboard.offer(BEFORE)
        session.program.start_with("--capture")
        session.overlay()
        self.assertEqual(session.program.windows("^Glyphwell"), [])  # no window before the capture
        session.wait_for_veil()
        session.display.drag(*TEXT_AREA)
        self.assertEqual(session.wait_for_clipboard(), "\n".join(SERVICE_LINES))
        session.window = wait_until(
            lambda: next((w for w in session.program.windows(".") if "接口" in session.program.title(w)), None),
            20, what="the main window")
        session.wait_for_caption("通用文字识别 接口:0")
        self.assertEqual(len(session.notices.wait_for(1)), 1)
        # It is the instance now: a second --capture is handed to it.
        session.hand_over()
        session.overlay()
        session.display.xdotool("key", "Escape")
        session.overlay_gone()
        session.wait_for_caption("通用文字识别 接口:0")
        self.assertIsNone(session.program.process.poll())

    @window_manager_plays_no_part
    def test_bad_arguments_are_refused_without_starting_anything(self):
        session = QuickSession(self, files={}, service=False)
        answer = session.program.run_again("--capture", "--kind", "9")
        self.assertEqual(answer.returncode, 2)
        self.assertIn("--kind 后面需要 0 到 3 之间的数字".encode(), answer.stderr)
        self.assertEqual(list((session.program.folder / "runtime").iterdir()), [])  # no instance

    @window_manager_plays_no_part
    @unittest.skipUnless(os.geteuid() == 0, "connecting as another user needs root")
    def test_idle_connections_to_the_socket_hold_up_no_capture(self):
        session = QuickSession(self, files={}, service=False)
        session.start()
        sockets = list((session.program.folder / "runtime").glob("Glyphwell*.socket"))
        self.assertEqual(len(sockets), 1, sockets)
        idle = []
        for _ in range(5):
            peer = socket.socket(socket.AF_UNIX)
            peer.connect(str(sockets[0]))
            self.addCleanup(peer.close)
            idle.append(peer)
        # Taken (status 0, nothing said), and the capture follows.
        session.hand_over()
        session.overlay()
        session.display.xdotool("key", "Escape")
        session.wait_until_back()

    def test_a_flood_of_requests_during_a_capture_gives_one_overlay(self):
        session = QuickSession(self, files={}, service=False)
        session.start()
        session.hand_over()
        session.overlay()
        flood = [subprocess.Popen([*session.program.command(), "--capture"],
                                  env=session.program.env(), cwd=session.program.folder,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
                 for _ in range(40)]
        for sender in flood:
            _, err = sender.communicate(timeout=60)
            self.assertEqual((sender.returncode, err), (0, b""))
        self.assertEqual(len(session.program.windows("^LayeredWindow$")), 1)
        session.display.xdotool("key", "Escape")
        session.wait_until_back()
        # The requests of the flood were dropped, not kept for later: the next one is the
        # only overlay.
        session.hand_over()
        session.overlay()
        self.assertEqual(len(session.program.windows("^LayeredWindow$")), 1)
        session.display.xdotool("key", "Escape")
        session.wait_until_back()

    def test_another_users_connection_to_the_socket_is_refused(self):
        session = QuickSession(self, files={}, service=False)
        session.start()
        runtime = session.program.folder / "runtime"
        sockets = list(runtime.glob("Glyphwell*.socket"))
        self.assertEqual(len(sockets), 1, sockets)
        # Reachable for this test only: the folder's 0700 is what keeps others out.
        os.chmod(session.program.folder, 0o755)
        os.chmod(runtime, 0o755)
        os.chmod(sockets[0], 0o777)
        nobody = subprocess.run(
            ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "/usr/bin/python3", "-c",
             "import socket, sys\n"
             "s = socket.socket(socket.AF_UNIX)\n"
             "s.connect(sys.argv[1])\n"
             "try:\n"
             "    s.sendall(b'GLYPHWELL 1 CAPTURE\\n')\n"
             "    answer = s.recv(8)\n"
             "except (BrokenPipeError, ConnectionResetError):  # closed before or after the line\n"
             "    answer = b''\n"
             "print(repr(answer))\n", str(sockets[0])],
            capture_output=True, timeout=20)
        # Closed unanswered: the request was not taken, so no capture was asked of the window.
        self.assertEqual((nobody.returncode, nobody.stdout.strip()), (0, b"b''"), nobody.stderr)
        # The user's own request goes through, once the folder is private again; the window
        # takes requests in turn, so its overlay is the only one.
        os.chmod(runtime, 0o700)
        session.hand_over()
        session.overlay()
        self.assertEqual(len(session.program.windows("^LayeredWindow$")), 1)
        session.display.xdotool("key", "Escape")
        session.wait_until_back()
        self.assertEqual(session.program.windows("^LayeredWindow$"), [])


if __name__ == "__main__":
    unittest.main()
