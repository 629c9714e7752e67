"""The window within reach on a real display: a plain second start brings the running window
forward (from the tray, minimised, from behind another X client's window) and still ends at
once with status 0; the capture shortcut named where a user looks for it; the status line at
start; the window inside the screen at 100 %, 150 % and 200 % scale on two screen sizes,
every control inside the window, read through AT-SPI. Xvfb runs no window manager here, so
"in front" is the X server's stacking order and the input focus."""

import re
import subprocess
import tempfile
import unittest

from fixtures import Session, make_pattern
from harness import minimise_window, wait_until
from test_shortcut_and_tray import BUILT_IN_STATUS, TrayHost, config

CLOUD_STATUS = "已设置密钥：图片由云端服务识别。更改密钥：glyphwell --set-keys"
TOP_ROW = ["区域截图", "粘贴图片", "打开图片", "开始识别", "软件更新"]


def stacking(display):
    """The root window's mapped children, bottom to top, as the X server stacks them
    (xwininfo lists them top first)."""
    tree = display.run("xwininfo", "-root", "-children").decode()
    children = [int(match, 16) for match in re.findall(r"^\s+(0x[0-9a-f]+)", tree, re.MULTILINE)]
    mapped = {int(w) for w in display.xdotool("search", "--onlyvisible", "--name", "",
                                              check=False).split()}
    return [window for window in reversed(children) if window in mapped]


def focused(display):
    return int(display.xdotool("getwindowfocus").strip())


def extents(node):
    """(x, y, width, height) on the screen, in the program's logical pixels."""
    box = node.queryComponent().getExtents(0)  # ATSPI_COORD_TYPE_SCREEN
    return box.x, box.y, box.width, box.height


def inside(inner, outer):
    x, y, width, height = inner
    left, top, outer_width, outer_height = outer
    return (width > 0 and height > 0 and x >= left and y >= top and
            x + width <= left + outer_width and y + height <= top + outer_height)


class SecondStart(unittest.TestCase):
    """`glyphwell` without arguments while an instance runs in the session."""

    def session(self, files=None):
        session = Session(self, files=files or {"Config.ini": config()}, service=False)
        self.display = session.display
        self.program = session.program
        return session

    def second_start(self):
        answer = self.program.run_again()
        self.assertEqual((answer.returncode, answer.stdout, answer.stderr), (0, b"", b""))

    def assert_in_front(self, window, focus=True):
        window = int(window)
        wait_until(lambda: stacking(self.display)[-1] == window, 15,
                   what="the window on top of the stacking order")
        if focus:
            wait_until(lambda: focused(self.display) == window, 15, what="the window focused")

    def test_from_the_tray_the_window_comes_forward(self):
        tray = TrayHost(self)
        session = self.session()
        session.program.start(wait=False, arguments=["--background"])
        tray.wait_for_item()
        # The window thread answers once start-up is over: no window was shown by then.
        session.access.round_trip()
        self.assertEqual(self.program.windows("^Glyphwell"), [])
        self.second_start()
        self.assert_in_front(self.program.main_window())
        self.assertIsNone(self.program.process.poll())

    def test_a_minimised_window_is_restored(self):
        session = self.session()
        session.start()
        window = session.window
        minimise_window(self.display, window)
        wait_until(lambda: not self.program.windows("^Glyphwell1"), 10, what="the window minimised")
        self.second_start()
        self.assert_in_front(self.program.main_window())

    def test_a_window_behind_another_clients_window_is_raised(self):
        session = self.session()
        session.start()
        window = int(session.window)
        other = subprocess.Popen(["xmessage", "-geometry", "1000x700+0+0", "在前面"], env=self.display.env(),
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(other.wait, 5)
        self.addCleanup(other.terminate)
        cover = int(wait_until(lambda: self.display.xdotool(
            "search", "--onlyvisible", "--class", "xmessage", check=False).split()[:1] or None,
            15, what="the other client's window")[0])
        self.display.xdotool("windowfocus", "--sync", str(cover))
        order = stacking(self.display)
        self.assertLess(order.index(window), order.index(cover), "the window starts behind")
        self.second_start()
        # Raised, not focused: with no window manager the server keeps the focus that the
        # other client took after the program's last event (a window manager hands it over).
        self.assert_in_front(window, focus=False)
        order = stacking(self.display)
        self.assertGreater(order.index(window), order.index(cover))

    def test_during_a_capture_the_window_stays_away_and_comes_back_after(self):
        folder = self.enterContext(tempfile.TemporaryDirectory())
        desktop = f"{folder}/desktop.png"
        make_pattern(desktop, 800, 600)
        session = Session(self, files={"Config.ini": config()}, service=False,
                          screens=((800, 600),), desktop=desktop)
        self.display = session.display
        self.program = session.program
        session.start()
        overlay = int(session.open_overlay())
        self.second_start()
        # The answer came after the request was taken: the overlay is still on top, alone.
        self.assertEqual(stacking(self.display)[-1], overlay)
        self.assertEqual(self.program.windows("^Glyphwell1"), [])
        self.display.xdotool("key", "Escape")
        self.assert_in_front(session.wait_until_back(), focus=False)

    def test_without_an_answering_channel_the_second_start_ends_silently(self):
        # A socket path too long for the system: the instance runs without its channel.
        session = self.session()
        runtime = self.program.folder / ("r" * (96 - len(str(self.program.folder)) - 1))
        runtime.mkdir(mode=0o700)
        self.program.extra_env["XDG_RUNTIME_DIR"] = str(runtime)
        session.start()
        window = int(session.window)
        minimise_window(self.display, window)
        wait_until(lambda: not self.program.windows("^Glyphwell1"), 10, what="the window minimised")
        self.second_start()
        # Its end is the event: the instance still runs and its window stays away.
        self.assertIsNone(self.program.process.poll())
        self.assertEqual(self.program.windows("^Glyphwell1"), [])

    def test_other_second_starts_are_unchanged(self):
        session = self.session()
        session.start()
        window = int(session.window)
        minimise_window(self.display, window)
        wait_until(lambda: not self.program.windows("^Glyphwell1"), 10, what="the window minimised")
        # --background asks for no window: it ends silently, and the window stays away, as a
        # later plain start then shows.
        answer = self.program.run_again("--background")
        self.assertEqual((answer.returncode, answer.stderr), (0, b""))
        self.assertEqual(self.program.windows("^Glyphwell1"), [])
        self.second_start()
        self.program.main_window()


class ShortcutNamed(unittest.TestCase):
    """The capture shortcut in --help, on the about page and in the tray."""

    def test_help_names_the_default_shortcut_and_its_setting(self):
        answer = Session(self, service=False).program.run_again("--help")
        self.assertEqual(answer.returncode, 0)
        self.assertIn("Ctrl+Alt+Shift+T", answer.stdout.decode())
        self.assertIn("CaptureShortcut=", answer.stdout.decode())

    def test_about_page_and_tray_name_the_configured_shortcut(self):
        cases = [  # (setting or None, what the about page says, the tray's tooltip)
            (None, "区域识别快捷键：Ctrl+Alt+Shift+T\n（在 Config.ini 的 CaptureShortcut= 更改）",
             "Glyphwell\n区域识别：Ctrl+Alt+Shift+T"),
            ("alt+ctrl+q", "区域识别快捷键：Ctrl+Alt+Q\n（在 Config.ini 的 CaptureShortcut= 更改）",
             "Glyphwell\n区域识别：Ctrl+Alt+Q"),
            ("none", "区域识别快捷键：未启用\n（在 Config.ini 的 CaptureShortcut= 设置）",
             "Glyphwell"),
        ]
        tray = TrayHost(self)
        for setting, about, tooltip in cases:
            with self.subTest(setting=setting):
                session = Session(self, files={"Config.ini": config(setting)}, service=False)
                known = set(tray.items())  # the cases before keep theirs on the test's bus
                session.program.start(wait=False, arguments=["--background"])
                item = wait_until(lambda: next((i for i in tray.items() if i not in known), None),
                                  20, what="the tray item")
                tray.click(item, "显示窗口")  # the about page is read in the window
                session.program.main_window()
                self.assertTrue(session.access.find("label", about, showing_only=False))
                icon_name, pixmaps, title, text = tray.property(item, "ToolTip")
                self.assertEqual("\n".join(part for part in (title, text) if part), tooltip)
                path = tray.property(item, "Menu")
                _, (_, _, children) = tray.call(
                    item, path, "com.canonical.dbusmenu", "GetLayout",
                    tray.GLib.Variant("(iias)", (0, -1, [])), "(u(ia{sv}av))")
                capture = next(props for _, props, _ in children if props.get("label") == "区域识别")
                # dbusmenu's names of the keys: Control for Ctrl.
                expected = [] if setting == "none" else [[
                    "Control" if key == "Ctrl" else key
                    for key in tooltip.rpartition("：")[2].split("+")]]
                self.assertEqual(capture.get("shortcut", []), expected)
                session.program.stop()


class StatusAtStart(unittest.TestCase):
    def test_the_status_line_names_the_engine_at_start(self):
        cases = [  # (files, service, status)
            ({"Config.ini": config()}, False, BUILT_IN_STATUS),
            (None, True, CLOUD_STATUS),  # the test service's keys
        ]
        for files, service, status in cases:
            with self.subTest(status=status):
                session = Session(self, files=files, service=service)
                session.start()
                wait_until(lambda: session.status() == status, 15, what=f"the status {status!r}")
                session.program.stop()

    def test_a_message_of_the_start_keeps_the_status_line(self):
        session = Session(self, files={"Config.ini": config("Ctrl+Nothing")}, service=False)
        session.start()
        wait_until(lambda: "Ctrl+Nothing" in session.status(), 15, what="the setting's message")
        self.assertNotIn("AppID", session.status())


class WindowFits(unittest.TestCase):
    """The window inside the screen, and every control of the recognition page inside the
    window, at each scale and screen size, at the window's size at start and at the least size
    it allows."""

    SCREENS = [(1366, 768), (1920, 1080)]
    SCALES = ["1", "1.5", "2"]

    def controls(self, access):
        found = [access.find("push button", name) for name in TOP_ROW]
        found.append(access.find("combo box"))
        found.append(access.find("status bar"))
        return found

    def least_size(self, display, window):
        """The least size the window allows, in the X server's pixels (WM_NORMAL_HINTS)."""
        hints = display.run("xprop", "-id", str(window), "WM_NORMAL_HINTS").decode()
        width, height = re.search(r"minimum size: (\d+) by (\d+)", hints).groups()
        return int(width), int(height)

    def assert_fits(self, access, screen_size, scale):
        frame = extents(access.find("frame"))
        logical_screen = (0, 0, round(screen_size[0] / float(scale)),
                          round(screen_size[1] / float(scale)))
        self.assertTrue(inside(frame, logical_screen), f"window {frame} on {logical_screen}")
        for control in self.controls(access):
            self.assertTrue(inside(extents(control), frame),
                            f"{control.getRoleName()} {control.name!r} {extents(control)} in {frame}")
        return frame

    def test_the_window_fits_each_screen_at_each_scale(self):
        for screen_size in self.SCREENS:
            for scale in self.SCALES:
                with self.subTest(screen=screen_size, scale=scale):
                    session = Session(self, files={"Config.ini": config()}, service=False,
                                      screens=(screen_size,))
                    session.program.extra_env["QT_SCALE_FACTOR"] = scale
                    session.start()
                    frame = self.assert_fits(session.access, screen_size, scale)
                    if screen_size == (1920, 1080) and scale in ("1", "1.5"):
                        # Room enough: the window opens at its design size.
                        self.assertEqual(frame[2:], (662, 597))
                    least = self.least_size(session.display, session.window)
                    session.display.xdotool("windowsize", "--sync", session.window, *map(str, least))
                    wait_until(lambda: extents(session.access.find("frame"))[2:] == (
                        round(least[0] / float(scale)), round(least[1] / float(scale))), 15,
                        what="the window at its least size")
                    self.assert_fits(session.access, screen_size, scale)
                    session.program.stop()
                    session.display.__exit__(None, None, None)

    def test_design_size_keeps_the_design_layout(self):
        session = Session(self, files={"Config.ini": config()}, service=False,
                          screens=((1920, 1080),))
        session.start()
        frame = extents(session.access.find("frame"))
        self.assertEqual(frame[2:], (662, 597))
        preview = session.access.find("panel", "图像预览")
        self.assertEqual(extents(preview)[3], 239)
        button = extents(session.access.find("push button", "开始识别"))
        group = extents(session.access.find("panel", "识别语言类型：中英文混合"))
        self.assertEqual((button[0] - group[0], button[1] - group[1], *button[2:]), (470, 25, 75, 25))


if __name__ == "__main__":
    unittest.main()
