"""A hostile service and a careless user, end to end: replies that never end, come
packed or flood the header each end in their message within seconds with bounded memory;
huge results appear without freezing the window; closing the window mid-request ends
the program at once, and the next start works."""

import time
import unittest

from fixtures import GENERAL, TOKEN_PATH, Session, token_body
from harness import close_window, wait_until

MEMORY_GROWTH_LIMIT_KIB = 100 * 1024


class HostileReplies(unittest.TestCase):
    def press_against(self, reply):
        """Pastes a picture, answers the recognition with `reply` and presses; returns the
        session and the program's resident size before the press."""
        session = Session(self)
        session.service.queue_reply(TOKEN_PATH, body=token_body())
        session.service.queue_reply(GENERAL, **reply)
        session.start()
        session.paste_pattern()
        before = session.program.memory_kib("VmRSS")
        session.program.reset_peak_memory()
        session.recognise()
        return session, before

    def assert_ends_in(self, reply, message):
        session, before = self.press_against(reply)
        start = time.monotonic()
        title, labels = session.access.wait_for_dialog(timeout=30)
        self.assertLess(time.monotonic() - start, 15)
        self.assertEqual(title, "Glyphwell")
        self.assertIn(message, labels)
        growth = session.program.memory_kib("VmHWM") - before
        self.assertLess(growth, MEMORY_GROWTH_LIMIT_KIB, f"grew by {growth} KiB")
        session.access.close_dialog("确定")
        session.wait_idle()
        self.assertEqual(session.result_text(), "")

    def test_endless_body_after_ok(self):
        self.assert_ends_in({"endless_body": True}, "The reply is larger than 16 MiB.")

    def test_endless_body_after_server_error(self):
        self.assert_ends_in({"status": 500, "endless_body": True},
                            "HTTP/1.1 500 Internal Server Error.")

    def test_gzip_transfer_encoding(self):
        self.assert_ends_in({"gzip_transfer_bytes": 256 << 20},
                            "Invalid reply: Transfer-Encoding: gzip.")

    def test_reply_of_20_megabytes(self):
        self.assert_ends_in({"generated_bytes": 20_000_000}, "The reply is larger than 16 MiB.")

    def test_header_flood(self):
        self.assert_ends_in({"header_flood_bytes": 4 << 20, "endless_body": True},
                            "The reply's header is too large.")

    def assert_shown_quickly(self, reply):
        session, _ = self.press_against(reply)
        start = time.monotonic()
        session.wait_idle(timeout=30)
        memo = session.access.find("text", "识别结果")
        wait_until(lambda: memo.queryText().characterCount > 0, 10, what="the result")
        shown = memo.queryText().characterCount
        # The window answers: a query through its event loop comes back at once.
        asked = time.monotonic()
        self.assertEqual(session.status(), "...")
        self.assertLess(time.monotonic() - asked, 2)
        self.assertLess(time.monotonic() - start, 15)
        return session, shown

    def test_one_huge_line_appears_whole(self):
        session, _ = self.assert_shown_quickly({"generated_bytes": 1 << 20,
                                                "generated_words": True})
        text = session.result_text()  # a copy of everything: the line as it came
        self.assertEqual(len(text), 1 << 20)
        self.assertNotIn("\n", text)

    def test_a_reply_of_exactly_the_bound_without_words_appears_whole(self):
        _, shown = self.assert_shown_quickly({"generated_bytes": 16 << 20})
        # Too large for the clipboard tools; the box holds it all (shown in pieces of 4096
        # characters, each counted with one break by the accessibility interface).
        self.assertGreaterEqual(shown, 16 << 20)
        self.assertLessEqual(shown, (16 << 20) + (16 << 20) // 4096)


class CloseDuringARequest(unittest.TestCase):
    def close_and_restart(self, session):
        """Closes the window while the service holds the reply back for minutes: the program
        ends cleanly long before the reply could have come (the wait's bound is a tenth of
        the reply's time, which holds on any machine), so it gave the request up."""
        window = session.window
        close_window(session.display, window)
        session.program.process.wait(timeout=30)
        self.assertEqual(session.program.process.returncode, 0)
        session.program.start()
        self.assertTrue(session.program.main_window())

    def test_closing_while_the_token_is_fetched_ends_the_program(self):
        session = Session(self)
        session.service.queue_reply(TOKEN_PATH, delay_ms=300_000,
                                    body=token_body())
        session.start()
        session.recognise()  # no token: the token request runs first
        wait_until(lambda: session.status().startswith("正在获取token"), 10,
                   what="the token request")
        # The service records a request once it has all of it, before it answers: the
        # program is waiting for the reply.
        wait_until(lambda: session.requests(TOKEN_PATH), 15, what="the token request at the service")
        self.close_and_restart(session)
        self.assertFalse((session.program.folder / "set.dat").exists())

    def test_closing_during_a_recognition_ends_the_program(self):
        session = Session(self)
        session.service.queue_reply(TOKEN_PATH, body=token_body())
        # A steady trickle that would go on for minutes.
        session.service.queue_reply(GENERAL, body="w" * 1000, trickle_bytes=1, trickle_ms=300)
        session.start()
        session.paste_pattern()
        session.recognise()
        # Recorded once the service has all of it, before the trickle begins: the program
        # is waiting for the reply, which would go on for minutes.
        wait_until(lambda: len(session.requests(GENERAL)) == 1, 15, what="the recognition")
        self.close_and_restart(session)


if __name__ == "__main__":
    unittest.main()
