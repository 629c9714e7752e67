"""Start-up on a real display: one instance per session, the caption, the update link."""

import os
import stat
import subprocess
import unittest
from pathlib import Path

from harness import Accessibility, Program, XvfbDisplay, wait_until, window_manager_plays_no_part


def running_with(path):
    """Whether a process runs with this path among its arguments (a script it runs)."""
    for process in Path("/proc").iterdir():
        try:
            if str(path).encode() in (process / "cmdline").read_bytes().split(b"\0"):
                return True
        except OSError:  # not a process, or one that just ended
            continue
    return False


class SingleInstance(unittest.TestCase):
    def test_second_start_exits_at_once_and_leaves_the_first_alone(self):
        with XvfbDisplay() as display, Program(display) as program:
            access = Accessibility(program)
            program.start()
            first = program.main_window()
            before = program.geometry(first)
            self.assertEqual(program.start_second(timeout=10), 0)
            # The second has ended; the first answers after whatever reached it meanwhile.
            access.round_trip()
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

    def test_another_display_is_another_session(self):
        with XvfbDisplay() as first_display, XvfbDisplay() as second_display, \
                Program(first_display) as first:
            first.start()
            runtime = first.folder / "runtime"
            with Program(second_display, extra_env={"XDG_RUNTIME_DIR": str(runtime)}) as second:
                second.start()
                self.assertTrue(second.main_window())
                self.assertIsNone(first.process.poll())


FOREIGN_UID = 54321


@window_manager_plays_no_part
class LockFolder(unittest.TestCase):
    """The lock's folder must be the user's own; anything else is said in a message box,
    never a silent end, so that no other user can keep this one from running."""

    def refused(self, program, reason_start):
        access = Accessibility(program)
        program.start(wait=False)
        title, labels = access.wait_for_dialog(timeout=20)
        self.assertEqual(title, "Glyphwell")
        self.assertTrue(any(reason_start in label for label in labels), labels)
        self.assertEqual(program.windows("^Glyphwell1"), [], "no main window behind the box")
        access.close_dialog("确定")
        self.assertEqual(program.process.wait(10), 0)

    def test_a_folder_of_another_user_is_refused_with_a_message(self):
        with XvfbDisplay() as display, Program(display) as program:
            runtime = program.folder / "runtime"
            os.chown(runtime, FOREIGN_UID, FOREIGN_UID)
            self.refused(program, f'文件夹 "{runtime}" 不能存放单实例锁：它属于另一个用户.')

    def test_a_folder_open_to_others_is_refused_with_a_message(self):
        with XvfbDisplay() as display, Program(display) as program:
            runtime = program.folder / "runtime"
            runtime.chmod(0o777)
            self.refused(program, "其他用户也能访问它.")

    def test_a_symbolic_link_is_refused_with_a_message(self):
        with XvfbDisplay() as display, Program(display) as program:
            link = program.folder / "runtime-link"
            link.symlink_to(program.folder / "runtime")
            program.extra_env["XDG_RUNTIME_DIR"] = str(link)
            self.refused(program, "它是一个符号链接.")

    def without_runtime_folder(self, program):
        home = program.folder / "home"
        home.mkdir()
        program.extra_env.update({"XDG_RUNTIME_DIR": None, "XDG_CACHE_HOME": None,
                                  "HOME": str(home)})
        return home / ".cache" / "glyphwell"

    def test_without_a_runtime_folder_a_private_folder_in_the_home_cache_serves(self):
        with XvfbDisplay() as display, Program(display) as program:
            folder = self.without_runtime_folder(program)
            program.start()
            self.assertEqual(stat.S_IMODE(folder.stat().st_mode), 0o700)
            self.assertEqual(folder.stat().st_uid, os.getuid())
            self.assertEqual(program.start_second(timeout=10), 0)
            self.assertIsNone(program.process.poll())

    def test_without_a_runtime_folder_a_foreign_cache_folder_is_refused(self):
        with XvfbDisplay() as display, Program(display) as program:
            folder = self.without_runtime_folder(program)
            folder.mkdir(parents=True, mode=0o700)
            os.chown(folder, FOREIGN_UID, FOREIGN_UID)
            self.refused(program, "它属于另一个用户.")


class InstanceChannelPlace(unittest.TestCase):
    """Where the instance's lock and socket go when the runtime folder is of no use."""

    def test_a_relative_runtime_folder_is_ignored_so_two_folders_make_one_instance(self):
        with XvfbDisplay() as display, Program(display) as program:
            home = program.folder / "home"
            home.mkdir()
            other = program.folder / "elsewhere"
            (other / "runtime").mkdir(parents=True, mode=0o700)
            (program.folder / "runtime").chmod(0o700)
            program.extra_env.update({"XDG_RUNTIME_DIR": "runtime", "XDG_CACHE_HOME": None,
                                      "HOME": str(home)})
            program.start()
            self.assertTrue(list((home / ".cache" / "glyphwell").glob("Glyphwell*.socket")))
            # Started from another folder with a runtime folder of that name, it is the same
            # session's second instance: it ends at once.
            second = subprocess.run(program.command(), env=program.env(), cwd=other,
                                    capture_output=True, timeout=20)
            self.assertEqual((second.returncode, second.stderr), (0, b""))
            self.assertIsNone(program.process.poll())
            self.assertEqual(list((other / "runtime").iterdir()), [])

    def test_a_socket_path_too_long_is_said_by_the_instance_and_the_sender(self):
        with XvfbDisplay() as display, Program(display) as program:
            runtime = program.folder / ("r" * (96 - len(str(program.folder)) - 1))
            runtime.mkdir(mode=0o700)
            self.assertEqual(len(str(runtime)), 96)
            program.extra_env["XDG_RUNTIME_DIR"] = str(runtime)
            program.start()
            sent = program.run_again("--capture")
            self.assertEqual(sent.returncode, 1)
            message = sent.stderr.decode()
            self.assertRegex(message, r'\Aglyphwell: 套接字路径 "[^"]+" 太长\n\Z')
            program.stop()
            self.assertIn(message, program.process.stderr.read().decode(),
                          "the instance said it too, at its start")


class StartUpErrors(unittest.TestCase):
    def test_a_broken_token_cache_gives_one_error_box_and_the_window_still_shows(self):
        with XvfbDisplay() as display, Program(display, files={"set.dat": "token=abc\r\ntime=soon\r\n"}) as program:
            access = Accessibility(program)
            program.start(wait=False)
            title, labels = access.wait_for_dialog(timeout=20)
            self.assertEqual(title, "Glyphwell")
            self.assertIn("'soon' is not a valid integer value.", labels)
            access.close_dialog("确定")
            window = program.main_window()
            self.assertEqual(program.title(window), "Glyphwell1.04.20191101")
            # The box is gone from the accessibility tree once the bus has heard it closed.
            wait_until(lambda: access.dialogs() == [], 10, what="the message box to close")
            # The window thread answers once start-up is over, or from a second box's loop.
            access.round_trip()
            self.assertEqual(access.dialogs(), [])
            self.assertEqual((program.folder / "set.dat").read_bytes(), b"token=abc\r\ntime=soon\r\n")


class MainWindow(unittest.TestCase):
    def test_caption_is_product_name_and_version(self):
        with XvfbDisplay() as display, Program(display) as program:
            program.start()
            self.assertEqual(program.title(program.main_window()), "Glyphwell1.04.20191101")

    def test_screen_readers_announce_a_window_named_by_its_caption(self):
        with XvfbDisplay() as display, Program(display) as program:
            access = Accessibility(program)
            program.start()
            window = access.find("frame", "Glyphwell1.04.20191101")
            self.assertIn("识别结果", [node.name for node in access.find_all("text", root=window)])

    def test_update_link_opens_the_browser_once_and_says_nothing(self):
        with XvfbDisplay() as display, Program(display) as program:
            bin_folder = program.folder / "bin"
            bin_folder.mkdir()
            record = program.folder / "opened.txt"
            opener = bin_folder / "xdg-open"
            opener.write_text(f"#!/bin/sh\nprintf '%s\\n' \"$@\" >> '{record}'\n")
            opener.chmod(opener.stat().st_mode | stat.S_IEXEC)
            program.extra_env["PATH"] = f"{bin_folder}:{os.environ['PATH']}"
            access = Accessibility(program)
            program.start()
            window = program.main_window()
            access.press_handled("软件更新")
            # Every browser the click started has been started (Qt's start waits for the
            # program to run); once none of them runs any more, each has written its line.
            wait_until(record.exists, 10, interval=0.1, what="the browser to be started")
            wait_until(lambda: not running_with(opener), 10, what="the browser to end")
            self.assertEqual(record.read_text().splitlines(),
                             ["https://glyphwell.example.com/update?v=Quillon1.04.20191101"])
            self.assertEqual(program.windows("^Glyphwell"), [window])  # no message box

    def test_update_link_without_any_browser_says_nothing(self):
        with XvfbDisplay() as display, Program(display) as program:
            program.extra_env["PATH"] = "/nonexistent"
            access = Accessibility(program)
            program.start()
            window = program.main_window()
            access.press_handled("软件更新")
            access.round_trip()
            self.assertEqual(access.dialogs(), [])
            self.assertEqual(program.windows("^Glyphwell"), [window])
            self.assertIsNone(program.process.poll())


if __name__ == "__main__":
    unittest.main()
