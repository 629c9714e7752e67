"""Start-up on a real display: one instance per session, the caption, the update link."""

import os
import stat
import time
import unittest
from pathlib import Path

from harness import Accessibility, Program, XvfbDisplay


class SingleInstance(unittest.TestCase):
    def test_second_start_exits_at_once_and_leaves_the_first_alone(self):
        with XvfbDisplay() as display, Program(display) as program:
            program.start()
            first = program.main_window()
            before = program.geometry(first)
            self.assertEqual(program.start_second(timeout=10), 0)
            time.sleep(0.5)
            self.assertEqual(program.windows("^Glyphwell"), [first])
            self.assertEqual(program.geometry(first), before)
            self.assertIsNone(program.process.poll())

    def test_start_after_a_crash_runs(self):
        with XvfbDisplay() as display, Program(display) as program:
            program.start()
            program.process.kill()  # no clean-up of any kind
            program.process.wait()
            program.start()
            self.assertTrue(program.main_window())

    def test_other_display_is_another_session(self):
        with XvfbDisplay() as first_display, XvfbDisplay() as second_display, \
                Program(first_display) as program:
            program.start()
            program.display = second_display  # same runtime folder, other display
            other = Program.__new__(Program)
            other.__dict__.update(program.__dict__)
            other.process = None
            other.start()
            self.assertTrue(other.main_window())
            other.stop()


class MainWindow(unittest.TestCase):
    def test_caption_is_product_name_and_version(self):
        with XvfbDisplay() as display, Program(display) as program:
            program.start()
            self.assertEqual(program.title(program.main_window()), "Glyphwell1.04.20191101")

    def test_update_link_opens_the_browser_once_and_says_nothing(self):
        with XvfbDisplay() as display, Program(display) as program:
            bin_folder = program.folder / "bin"
            bin_folder.mkdir()
            record = program.folder / "opened.txt"
            opener = bin_folder / "xdg-open"
            opener.write_text(f"#!/bin/sh\nprintf '%s\\n' \"$@\" >> '{record}'\n")
            opener.chmod(opener.stat().st_mode | stat.S_IEXEC)
            program.extra_env["PATH"] = f"{bin_folder}:{os.environ['PATH']}"
            Accessibility(program)
            program.start()
            window = program.main_window()
            self.press_button(display, program, window, "软件更新")
            deadline = time.monotonic() + 10
            while not record.exists() and time.monotonic() < deadline:
                time.sleep(0.1)
            time.sleep(0.5)
            self.assertEqual(record.read_text().splitlines(),
                             ["https://glyphwell.example.com/update?v=Quillon1.04.20191101"])
            self.assertEqual(program.windows("^Glyphwell"), [window])  # no message box

    def test_update_link_without_any_browser_says_nothing(self):
        with XvfbDisplay() as display, Program(display) as program:
            program.extra_env["PATH"] = "/nonexistent"
            Accessibility(program)
            program.start()
            window = program.main_window()
            self.press_button(display, program, window, "软件更新")
            time.sleep(1.0)
            self.assertEqual(program.windows("^Glyphwell"), [window])
            self.assertIsNone(program.process.poll())

    @staticmethod
    def press_button(display, program, window, text):
        Accessibility(program).press(text)


if __name__ == "__main__":
    unittest.main()
