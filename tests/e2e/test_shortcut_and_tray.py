"""The capture's global shortcut and the tray icon on a real display: the key pressed with
xdotool (real X events through the server's grab), a shortcut that another X client holds,
and the tray item of `--background` read and used through D-Bus as a desktop's panel does,
with a StatusNotifierWatcher of the test's own on the session bus."""

import json
import os
import shutil
import subprocess
import tempfile
import threading
import unittest
from pathlib import Path

from fixtures import CAPTURE_LINES, Session, accuracy, make_pattern, render
from harness import Program, close_window, end_helper, wait_until

HERE = Path(__file__).resolve().parent
DEFAULT_KEYS = "ctrl+alt+shift+t"  # the default shortcut, as xdotool names it
MENU = ["区域识别", "显示窗口", "退出"]
TAKEN = "快捷键 Ctrl+Alt+Shift+T 已被其他程序占用，全局快捷键未启用"
BUILT_IN_STATUS = "未设置 AppID：图片在本机识别，不上传。设置密钥：glyphwell --set-keys"


def config(shortcut=None):
    """Config.ini without keys (the built-in recogniser), with the shortcut's line if given."""
    text = "[参数]\r\nAppID=\r\nSecretKey=\r\n"
    if shortcut is not None:
        text += f"CaptureShortcut={shortcut}\r\n"
    return text


class LineReader:
    """A helper process whose standard output lines are gathered as they come; it ends when
    its standard input is closed."""

    def __init__(self, test, command, env=None):
        self.lines = []
        self.process = subprocess.Popen(command, env=env, stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, text=True)
        test.addCleanup(self.stop)
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.process.stdout:
            self.lines.append(line.strip())

    def wait_for_line(self, what, timeout=15):
        return wait_until(lambda: next((line for line in self.lines if line), None), timeout,
                          what=what)

    def wait_for(self, line, what, timeout=15):
        """Until the helper has printed this line."""
        wait_until(lambda: line in self.lines, timeout, what=what)

    def stop(self):
        end_helper(self.process)


class TrayHost(LineReader):
    """The panel's side of the tray: our StatusNotifierWatcher, and D-Bus calls on the items
    that register with it."""

    def __init__(self, test):
        super().__init__(test, ["/usr/bin/python3", str(HERE / "status_notifier_watcher.py")])
        self.test = test
        test.assertEqual(self.wait_for_line("the StatusNotifierWatcher"), "ready")
        from gi.repository import Gio, GLib  # the test's own connection to the session bus
        self.GLib = GLib
        self.bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)

    def items(self):
        return [line for line in self.lines[1:] if line]

    def wait_for_item(self, timeout=20):
        return wait_until(lambda: (self.items() or [None])[0], timeout, what="the tray item")

    def call(self, name, path, interface, method, arguments, reply_type):
        from gi.repository import Gio
        return self.bus.call_sync(name, path, interface, method, arguments,
                                  self.GLib.VariantType.new(reply_type),
                                  Gio.DBusCallFlags.NONE, 10000, None).unpack()

    def property(self, item, name):
        (value,) = self.call(item, "/StatusNotifierItem", "org.freedesktop.DBus.Properties",
                             "Get", self.GLib.Variant("(ss)", ("org.kde.StatusNotifierItem", name)),
                             "(v)")
        return value

    def menu(self, item):
        """The item's menu entries as (id, label), separators and hidden entries left out."""
        path = self.property(item, "Menu")
        _, (_, _, children) = self.call(item, path, "com.canonical.dbusmenu", "GetLayout",
                                        self.GLib.Variant("(iias)", (0, -1, [])), "(u(ia{sv}av))")
        entries = []
        for child_id, properties, _ in children:
            if properties.get("type") == "separator" or properties.get("visible") is False:
                continue
            entries.append((child_id, properties.get("label")))
        return path, entries

    def click(self, item, label):
        """Clicks the menu entry with that label, as the panel does."""
        path, entries = self.menu(item)
        entry = next(child_id for child_id, text in entries if text == label)
        self.call(item, path, "com.canonical.dbusmenu", "Event",
                  self.GLib.Variant("(isvu)", (entry, "clicked", self.GLib.Variant("i", 0), 0)),
                  "()")


class KeyGrabber(LineReader):
    """Another X client that holds a key combination on the root window."""

    def __init__(self, test, display, keysym, *modifiers):
        super().__init__(test, ["/usr/bin/python3", str(HERE / "key_grabber.py"), keysym,
                                *modifiers], env=display.env())
        self.answer = self.wait_for_line("the other client's grab")


class ShortcutSession(Session):
    """The program without keys on a private display showing the pattern as its desktop,
    with the accessibility bus, so that the capture's overlay can be recognised by its veil."""

    def __init__(self, test, files, text_desktop=False):
        folder = Path(tempfile.mkdtemp(prefix="glyphwell-shortcut-"))
        test.addCleanup(shutil.rmtree, folder, ignore_errors=True)
        desktop = folder / "desktop.png"
        if text_desktop:  # four lines of 16 px text
            render(CAPTURE_LINES, 16, "light", 800, 600).save(desktop)
        else:
            make_pattern(desktop, 800, 600)
        super().__init__(test, files=files, screens=((800, 600),), service=False,
                         desktop=desktop)

    def start_in_background(self, tray):
        self.program.start(wait=False, arguments=["--background"])
        return tray.wait_for_item()

    def main_windows(self):
        return self.program.windows("^Glyphwell")

    def press_shortcut(self, keys=DEFAULT_KEYS):
        self.display.xdotool("key", keys)

    def wait_for_overlay(self):
        overlay = self.program.wait_for_window("^LayeredWindow$", timeout=15)
        self.wait_for_veil()
        return overlay

    def cancel_overlay(self):
        self.display.xdotool("key", "Escape")
        wait_until(lambda: not self.program.windows("^LayeredWindow$"), 20,
                   what="the overlay to close")


class BackgroundTray(unittest.TestCase):
    def test_background_shows_the_tray_item_and_no_window_until_asked(self):
        tray = TrayHost(self)
        session = ShortcutSession(self, {"Config.ini": config()})
        item = session.start_in_background(tray)
        self.assertEqual([label for _, label in tray.menu(item)[1]], MENU)
        # The window thread answers once start-up is over: no window was shown by then.
        session.access.round_trip()
        self.assertEqual(session.main_windows(), [])
        self.assertEqual(tray.items(), [item])

        tray.click(item, "显示窗口")
        window = session.program.main_window()
        # Closing the window puts it back in the tray; the program goes on.
        close_window(session.display, window)
        wait_until(lambda: not session.main_windows(), 10, what="the window to go")
        session.access.round_trip()  # the close has been handled, and the program answers
        self.assertIsNone(session.program.process.poll())
        tray.click(item, "显示窗口")
        session.program.main_window()  # Qt gives the window shown again a new X window

        tray.click(item, "退出")
        self.assertEqual(session.program.process.wait(15), 0)

    def test_shortcut_and_tray_item_start_the_capture_with_the_window_in_the_tray(self):
        tray = TrayHost(self)
        session = ShortcutSession(self, {"Config.ini": config()})
        item = session.start_in_background(tray)
        for start in (session.press_shortcut, lambda: tray.click(item, "区域识别")):
            start()
            session.wait_for_overlay()
            session.cancel_overlay()
            # The window stays in the tray after the capture, as it was before it.
            session.access.round_trip()  # the capture's end has been handled
            self.assertEqual(session.main_windows(), [])
        self.assertIsNone(session.program.process.poll())

    def test_one_key_and_one_drag_put_the_text_on_the_clipboard_from_the_tray(self):
        tray = TrayHost(self)
        session = ShortcutSession(self, {}, text_desktop=True)  # no keys: the built-in engine
        session.start_in_background(tray)
        session.press_shortcut()
        session.wait_for_overlay()
        session.display.drag((6, 6), (640, 130))
        wait_until(lambda: not session.program.windows("^LayeredWindow$"), 20,
                   what="the overlay to close")
        text = wait_until(lambda: session.clipboard.read(check=False).decode(), 90, interval=0.2,
                          what="the recognised text on the clipboard")
        self.assertGreaterEqual(accuracy(text.splitlines(), CAPTURE_LINES), 0.95, text)
        self.assertEqual(session.main_windows(), [])

    def test_plain_start_has_no_tray_item_and_the_configured_shortcut_captures(self):
        tray = TrayHost(self)
        session = ShortcutSession(self, {"Config.ini": config(" ctrl+alt+q ")})
        session.start()
        session.press_shortcut("ctrl+alt+q")
        session.wait_for_overlay()
        session.cancel_overlay()
        session.program.main_window()
        self.assertEqual(tray.items(), [])
        # Only the configured shortcut is held: another client can have the default.
        self.assertEqual(KeyGrabber(self, session.display, "t", "control", "shift", "mod1").answer,
                         "grabbed")
        # Closing the window ends the program, as ever.
        close_window(session.display, session.window)
        self.assertEqual(session.program.process.wait(15), 0)
        self.assertEqual(tray.items(), [])


class ShortcutSetting(unittest.TestCase):
    def test_a_shortcut_another_program_holds_is_said_once_and_the_program_goes_on(self):
        session = ShortcutSession(self, {"Config.ini": config()})
        grabber = KeyGrabber(self, session.display, "t", "control", "shift", "mod1")
        self.assertEqual(grabber.answer, "grabbed")
        session.start()
        wait_until(lambda: session.status() == TAKEN, 15, what="the status line's message")
        self.assertEqual(session.access.dialogs(), [])
        session.press_shortcut()  # the other client's, not ours
        grabber.wait_for("pressed", "the key press at the other client")
        session.access.round_trip()
        self.assertEqual(session.program.windows("^LayeredWindow$"), [])
        self.assertEqual(session.status(), TAKEN)
        self.assertIsNone(session.program.process.poll())
        # The program goes on: its capture button still works.
        session.access.press("区域截图")
        session.wait_for_overlay()
        session.cancel_overlay()

    def test_the_shortcut_follows_its_key_to_a_new_keyboard_map(self):
        session = ShortcutSession(self, {"Config.ini": config()})
        session.start()
        codes = {}
        for line in session.display.run("xmodmap", "-pke").decode().splitlines():
            _, code, _, *keysyms = line.split() + [""]
            if keysyms and keysyms[0] in ("t", "y"):
                codes[keysyms[0]] = code
        # "t" moves to another key, as with another layout.
        session.display.run("xmodmap", "-e", f"keycode {codes['t']} = y Y",
                            "-e", f"keycode {codes['y']} = t T")

        def pressed():
            # Pressed again until the program has read the new map (it follows at once,
            # but nothing tells the test when).
            session.press_shortcut()
            return session.program.windows("^LayeredWindow$")

        wait_until(pressed, 15, interval=1.0, what="the capture from the moved key")
        session.wait_for_veil()
        session.cancel_overlay()
        self.assertNotEqual(session.status(), TAKEN)

    def test_an_off_or_invalid_setting_holds_no_shortcut(self):
        # No shortcut message: the status line names the engine, as at any start without one.
        for setting, status in (("none", BUILT_IN_STATUS), ("", BUILT_IN_STATUS),
                                ("Ctrl+Alt+Enter", "快捷键设置“Ctrl+Alt+Enter”无效，全局快捷键未启用")):
            with self.subTest(setting=setting):
                session = ShortcutSession(self, {"Config.ini": config(setting)})
                session.start()
                wait_until(lambda: session.status() == status, 15, what="the status line")
                self.assertEqual(
                    KeyGrabber(self, session.display, "t", "control", "shift", "mod1").answer,
                    "grabbed")
                self.assertEqual(session.access.dialogs(), [])
                session.program.stop()


class NoDisplay:
    """The environment of a session without an X display."""

    def env(self):
        return dict(os.environ)


class PortalShortcut(unittest.TestCase):
    """A Wayland session (WAYLAND_DISPLAY set, no X display; Qt drawing offscreen): the
    shortcut is asked of the desktop portal, here one of the test's own with the
    GlobalShortcuts interface, which Debian 12's portal lacks."""

    def test_the_portal_binds_the_shortcut_and_its_activation_starts_the_capture(self):
        portal = LineReader(self, ["/usr/bin/python3", str(HERE / "shortcuts_portal.py")])

        def calls():
            return [json.loads(line) for line in list(portal.lines) if line]

        def call(name):
            return next((c for c in calls() if c["call"] == name), None)

        wait_until(lambda: call("ready"), 15, what="the test portal")
        program = Program(NoDisplay(), files={"Config.ini": config()},
                          extra_env={"DISPLAY": None, "QT_QPA_PLATFORM": "offscreen",
                                     "WAYLAND_DISPLAY": "wayland-glyphwell-none"})
        self.addCleanup(program.cleanup)
        program.start(wait=False)
        bind = wait_until(lambda: call("BindShortcuts"), 20, what="the shortcut's binding")
        self.assertEqual(bind["shortcuts"], [["capture", {"description": "区域识别",
                                                           "preferred_trigger": "CTRL+ALT+SHIFT+t"}]])
        self.assertIsNone(call("Screenshot"))
        portal.process.stdin.write("activate\n")
        portal.process.stdin.flush()
        # The capture starts: the program asks the portal for the screen.
        wait_until(lambda: call("Screenshot"), 20, what="the capture's screenshot request")
        self.assertEqual([c["call"] for c in calls()].count("CreateSession"), 1)
        self.assertIsNone(program.process.poll())


if __name__ == "__main__":
    unittest.main()
