"""End-to-end harness: a private Xvfb display, the real program in a folder of its own,
and the tools a person would use on it (xdotool, xclip, ImageMagick's import).
With GLYPHWELL_TEST_WINDOW_MANAGER set, each display also runs a real window manager and
a panel (window_managers.py).

Each test gets its own display number (Xvfb picks a free one), its own copy of the
program (so Config.ini and set.dat beside it are the test's own), and its own runtime
and data folders, so tests run in parallel and never touch the user's session.
What the tests share beyond these tools (the test service's paths, the keys, the pattern
desktop, a whole session with the test service) is in fixtures.py.
"""

import atexit
import contextlib
import ctypes
import os
import shutil
import signal
import subprocess
import tempfile
import unittest
from pathlib import Path

import window_managers
from waiting import wait_until  # noqa: F401 (the tests take it from here)

BINARY = Path(os.environ.get("GLYPHWELL_BINARY", Path(__file__).resolve().parents[2] / "build" / "glyphwell"))


# For cases in which the window manager plays no part: run on the bare X server only.
window_manager_plays_no_part = unittest.skipIf(
    window_managers.chosen(), "the window manager plays no part: run on the bare X server only")
# For cases that differ from another only by a window manager's panel.
needs_window_manager = unittest.skipUnless(
    window_managers.chosen(), "without a window manager no panel: the same as another case")


def end_helper(process, patience=5):
    """Ends a helper process that stops when its standard input is closed: closes it, and
    kills the process if it has not ended after `patience` seconds."""
    if process.poll() is None:
        process.stdin.close()
        try:
            process.wait(patience)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


class XvfbDisplay:
    """A private X server. `screens` is a list of (width, height); two or more are laid
    side by side, left to right, top-aligned, as monitors of one wide screen (RandR
    monitors, which the server's Xinerama list and Qt report as screens: Xvfb's own
    +xinerama would put every screen at (0, 0)). Under a window manager
    (window_managers.py) its panel lies along the `panel` edge, "top" or "bottom"."""

    def __init__(self, screens=((1280, 800),), depth=24, panel="top"):
        self.screens = list(screens)
        self.depth = depth
        self.panel = panel
        self.process = None
        self.display = None
        self.desktop = None  # the window manager and panel, if any

    def __enter__(self):
        read_end, write_end = os.pipe()
        width, height = self.root_size()
        command = ["Xvfb", "-displayfd", str(write_end), "-noreset", "-nolisten", "tcp",
                   "-screen", "0", f"{width}x{height}x{self.depth}"]
        self.process = subprocess.Popen(command, pass_fds=(write_end,), stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as pipe:
            number = pipe.readline().strip()
        if not number:
            self.process.kill()
            raise RuntimeError("Xvfb did not start")
        self.display = f":{number}"
        try:
            if len(self.screens) > 1:
                self._lay_out_monitors()
            self.desktop = window_managers.start(self, self.panel)
        except BaseException:
            self.__exit__()
            raise
        return self

    def __exit__(self, *exc):
        if self.desktop:
            self.desktop.stop()
            self.desktop = None
        if self.process:
            self.process.terminate()
            try:
                self.process.wait(5)
            except subprocess.TimeoutExpired:
                self.process.kill()

    def env(self):
        environment = dict(os.environ)
        environment["DISPLAY"] = self.display
        environment.pop("WAYLAND_DISPLAY", None)
        environment["QT_QPA_PLATFORM"] = "xcb"
        return environment

    def run(self, *command, check=True, input=None, timeout=20):
        """Runs a tool (xdotool, xclip, import, ...) on this display; returns stdout bytes."""
        result = subprocess.run(list(command), env=self.env(), input=input, capture_output=True,
                                check=False, timeout=timeout)
        if check and result.returncode != 0:
            raise RuntimeError(f"{command} failed: {result.stderr.decode(errors='replace')}")
        return result.stdout

    def _lay_out_monitors(self):
        """One monitor per screen, the first holding the server's one output."""
        left = 0
        for index, (width, height) in enumerate(self.screens):
            # Sizes in millimetres at 96 dots per inch.
            geometry = f"{width}/{width * 254 // 960}x{height}/{height * 254 // 960}+{left}+0"
            self.run("xrandr", "--setmonitor", f"screen{index}", geometry, "screen" if index == 0 else "none")
            left += width

    def root_size(self):
        """The root window's (width, height): every screen's bounding box."""
        return sum(width for width, _ in self.screens), max(height for _, height in self.screens)

    def work_area(self):
        """(left, top, right, bottom) of the screen that the panels leave to windows:
        the whole root without a window manager."""
        width, height = self.root_size()
        if not self.desktop:
            return 0, 0, width, height
        x, y, w, h = (int(value) for value in self.desktop.root_property("_NET_WORKAREA")[:4])
        return x, y, x + w, y + h

    def xdotool(self, *arguments, check=True):
        return self.run("xdotool", *map(str, arguments), check=check).decode().strip()

    def pointer(self):
        """Where the pointer is: (x, y)."""
        values = dict(line.split("=", 1) for line in self.xdotool("getmouselocation", "--shell").split())
        return int(values["X"]), int(values["Y"])

    def move_pointer(self, x, y):
        """Moves the pointer there and returns once it is there (xdotool's --sync), unless it
        is there already: then --sync would wait for a motion that never comes."""
        if self.pointer() != (x, y):
            self.xdotool("mousemove", "--sync", x, y)

    def drag(self, start, end, steps=6, while_held=None):
        """Drags with the left button from start to end in `steps` moves; while_held is
        called before the release."""
        self.move_pointer(*start)
        self.xdotool("mousedown", 1)
        for step in range(1, steps + 1):
            self.move_pointer(start[0] + (end[0] - start[0]) * step // steps,
                              start[1] + (end[1] - start[1]) * step // steps)
        if while_held:
            while_held()
        self.xdotool("mouseup", 1)

    def screenshot(self, path):
        """The whole screen as a PNG file (ImageMagick's import of the root window)."""
        self.run("/usr/bin/import", "-window", "root", str(path))
        return Path(path)

    def pixels(self, points):
        """The RGB colours of the screen at the given (x, y) points, from one screenshot."""
        from PIL import Image  # only the tests that read the screen need Pillow

        with tempfile.TemporaryDirectory(prefix="glyphwell-shot-") as folder:
            with Image.open(self.screenshot(Path(folder) / "screen.png")) as shot:
                rgb = shot.convert("RGB")
                return [rgb.getpixel(point) for point in points]

    def show_picture(self, picture_path):
        """A known "desktop": ImageMagick's display showing the picture at (0, 0), no border.
        Returns the process; start it before the program so that it stays beneath. Under a
        window manager, which would frame and place that window, the picture becomes the
        root window's background instead (the process that set it has then ended)."""
        if self.desktop:
            return self._show_picture_as_background(picture_path)
        process = subprocess.Popen(
            ["/usr/bin/display", "-geometry", "+0+0", "-borderwidth", "0", "-immutable",
             str(picture_path)], env=self.env(), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_until(lambda: self.xdotool("search", "--onlyvisible", "--class", "display",
                                         check=False), 15, what="the picture window")
        # Mapped is not yet drawn: wait until the screen's corners show the picture's.
        from PIL import Image

        with Image.open(picture_path) as picture:
            rgb = picture.convert("RGB")
            corners = [(0, 0), (rgb.width - 1, rgb.height - 1)]
            expected = [rgb.getpixel(point) for point in corners]
        wait_until(lambda: self.pixels(corners) == expected, 15, interval=0.1,
                    what="the picture on the screen")
        return process

    def _show_picture_as_background(self, picture_path):
        process = subprocess.Popen(
            ["/usr/bin/python3", window_managers.__file__, self.display, str(picture_path)],
            env=self.env(), stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        _, error = process.communicate(timeout=30)
        if process.returncode != 0:
            raise RuntimeError(f"the desktop picture was not set: {error.decode(errors='replace')}")
        # Painted once the work area's corners (off the panels) show the picture's.
        from PIL import Image

        left, top, right, bottom = self.work_area()
        with Image.open(picture_path) as picture:
            rgb = picture.convert("RGB")
            corners = [(left, top), (min(right, rgb.width) - 1, min(bottom, rgb.height) - 1)]
            expected = [rgb.getpixel(point) for point in corners]
        wait_until(lambda: self.pixels(corners) == expected, 15, interval=0.1,
                   what="the picture on the screen")
        return process


class _XClientMessageEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5)]


class _XEvent(ctypes.Union):
    _fields_ = [("xclient", _XClientMessageEvent), ("pad", ctypes.c_long * 24)]


@contextlib.contextmanager
def _xlib_connection(display):
    """Xlib through ctypes and a connection of its own to the display, flushed and closed
    at the end: (xlib, connection)."""
    xlib = ctypes.cdll.LoadLibrary("libX11.so.6")
    xlib.XOpenDisplay.restype = ctypes.c_void_p
    xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    xlib.XInternAtom.restype = ctypes.c_ulong
    xlib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    xlib.XFlush.argtypes = [ctypes.c_void_p]
    xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
    connection = xlib.XOpenDisplay(display.display.encode())
    if not connection:
        raise RuntimeError("cannot open the display")
    try:
        yield xlib, connection
        xlib.XFlush(connection)
    finally:
        xlib.XCloseDisplay(connection)


def close_window(display, window):
    """Asks the window to close as a window manager's close box does: a WM_DELETE_WINDOW
    message (Xvfb runs no window manager, and xdotool only destroys or kills)."""
    with _xlib_connection(display) as (xlib, connection):
        xlib.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                                    ctypes.POINTER(_XEvent)]
        event = _XEvent()
        event.xclient.type = 33  # ClientMessage
        event.xclient.window = int(window)
        event.xclient.message_type = xlib.XInternAtom(connection, b"WM_PROTOCOLS", 0)
        event.xclient.format = 32
        event.xclient.data[0] = xlib.XInternAtom(connection, b"WM_DELETE_WINDOW", 0)
        event.xclient.data[1] = 0  # CurrentTime
        xlib.XSendEvent(connection, int(window), 0, 0, ctypes.byref(event))


class Program:
    """The real program, copied into a folder of its own, running on `display`."""

    def __init__(self, display, files=None, extra_env=None):
        self.display = display
        self.folder = Path(tempfile.mkdtemp(prefix="glyphwell-e2e-"))
        self.files = files or {}
        self.extra_env = extra_env or {}
        self.process = None
        self.binary = self.folder / "glyphwell"
        shutil.copy2(BINARY, self.binary)
        (self.folder / "runtime").mkdir(mode=0o700)
        (self.folder / "data").mkdir(mode=0o700)
        for name, content in self.files.items():
            data = content.encode("utf-8") if isinstance(content, str) else content
            (self.folder / name).write_bytes(data)

    def env(self):
        environment = self.display.env()
        environment["XDG_RUNTIME_DIR"] = str(self.folder / "runtime")
        environment["XDG_DATA_HOME"] = str(self.folder / "data")
        environment["LANG"] = "zh_CN.UTF-8"
        environment.update(self.extra_env)
        # A value of None in extra_env removes the variable.
        return {key: value for key, value in environment.items() if value is not None}

    def command(self):
        """What starts the program: its copy. A test may start it another way."""
        return [str(self.binary)]

    def start(self, wait=True, arguments=()):
        """Starts the program (with the given arguments) and, if `wait`, waits for its
        window."""
        self.process = subprocess.Popen([*self.command(), *arguments], env=self.env(),
                                        cwd=self.folder, stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE)
        if wait:
            self.main_window()
        return self

    def start_second(self, timeout=20):
        """Starts another instance in the same session and returns its exit code."""
        return subprocess.run(self.command(), env=self.env(), cwd=self.folder,
                              capture_output=True, timeout=timeout).returncode

    def run_again(self, *arguments, timeout=20):
        """Runs the program once more in the same session with these arguments, and waits
        for that process to end: a CompletedProcess."""
        return subprocess.run([*self.command(), *map(str, arguments)], env=self.env(),
                              cwd=self.folder, capture_output=True, timeout=timeout)

    def start_with(self, *arguments):
        """Starts the program with these arguments (as the first instance), not waiting for
        any window."""
        self.process = subprocess.Popen([*self.command(), *map(str, arguments)], env=self.env(),
                                        cwd=self.folder, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        return self

    def windows(self, name_pattern):
        """Visible windows of this program whose title matches the pattern."""
        pid = str(self.process.pid)
        # --all: without it xdotool takes a window that meets any one condition, so every
        # window of the program would match whatever the pattern.
        out = self.display.xdotool("search", "--all", "--onlyvisible", "--pid", pid, "--name",
                                   name_pattern, check=False)
        return [w for w in out.split() if w]

    def main_window(self, timeout=20, caption="^Glyphwell1\\.04\\.20191101$"):
        """The main window, found by its caption (message boxes are titled "Glyphwell")."""
        return self.wait_for_window(caption, timeout, what="the main window")

    def wait_for_window(self, name_pattern, timeout=10, what=None):
        return wait_until(lambda: (self.windows(name_pattern) or [None])[0], timeout,
                           what=what or f"a window named {name_pattern!r}")

    def geometry(self, window):
        """(x, y, width, height) of a window on the screen."""
        values = {}
        for line in self.display.xdotool("getwindowgeometry", "--shell", window).splitlines():
            key, _, value = line.partition("=")
            values[key] = int(value) if value.lstrip("-").isdigit() else value
        return values["X"], values["Y"], values["WIDTH"], values["HEIGHT"]

    def title(self, window):
        return self.display.xdotool("getwindowname", window)

    def memory_kib(self, field):
        """VmRSS, VmHWM, ... of the running program, in KiB."""
        with open(f"/proc/{self.process.pid}/status", encoding="ascii") as status:
            for line in status:
                if line.startswith(field + ":"):
                    return int(line.split()[1])
        raise KeyError(field)

    def reset_peak_memory(self):
        """Starts the peak resident size (VmHWM) afresh from the present size."""
        with open(f"/proc/{self.process.pid}/clear_refs", "w", encoding="ascii") as refs:
            refs.write("5")

    def stop(self):
        if self.process and self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(5)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        return self.process.returncode if self.process else None

    def cleanup(self):
        self.stop()
        shutil.rmtree(self.folder, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.cleanup()


class Clipboard:
    """One xclip serving the display's clipboard; it stays running until ended by its id."""

    def __init__(self, display):
        self.display = display
        self.server = None

    def offer(self, data, target=None):
        self.clear()
        command = ["xclip", "-quiet", "-selection", "clipboard"]
        if target:
            command += ["-t", target]
        command += ["-i"]
        self.server = subprocess.Popen(command, env=self.display.env(), stdin=subprocess.PIPE,
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.server.stdin.write(data)
        self.server.stdin.close()
        expected = target or "UTF8_STRING"
        wait_until(lambda: expected in self.targets(), 10, what="xclip to own the clipboard")

    def targets(self):
        return self.display.run("xclip", "-selection", "clipboard", "-t", "TARGETS", "-o",
                                check=False, timeout=10).decode(errors="replace").split()

    def read(self, target=None, check=True):
        """What the clipboard holds, as bytes (in the given target's form, if one is given)."""
        command = ["xclip", "-selection", "clipboard"]
        if target:
            command += ["-t", target]
        return self.display.run(*command, "-o", check=check)

    def clear(self):
        if self.server and self.server.poll() is None:
            self.server.terminate()
            try:
                self.server.wait(5)
            except subprocess.TimeoutExpired:
                self.server.kill()
                self.server.wait()
        self.server = None


class Accessibility:
    """Finds and presses the program's widgets by role and name through AT-SPI, as a
    screen reader does. The test runs inside dbus-run-session (see CMakeLists.txt); the
    accessibility bus is started on first use and lives as long as the test process."""

    _launcher = None

    def __init__(self, program):
        if Accessibility._launcher is None:
            # A runtime folder of its own: the bus socket lives there, and tests running in
            # parallel would otherwise share (and remove) one ~/.cache/at-spi/bus.
            launcher_env = dict(os.environ)
            runtime = tempfile.mkdtemp(prefix="glyphwell-a11y-")
            launcher_env["XDG_RUNTIME_DIR"] = runtime
            Accessibility._launcher = subprocess.Popen(
                ["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"], env=launcher_env,
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            atexit.register(Accessibility._stop_launcher, runtime)
            wait_until(Accessibility._bus_launched, 15, what="the accessibility bus launcher")
        import pyatspi  # imported late: it connects to the bus when imported
        self.pyatspi = pyatspi
        self.program = program
        program.extra_env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"

    @staticmethod
    def _bus_launched():
        """The launcher owns its name on the session bus. Asked without starting anything:
        a call to the name itself could have D-Bus start a second launcher."""
        answer = subprocess.run(
            ["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
             "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner", "string:org.a11y.Bus"],
            capture_output=True, check=False, timeout=10)
        return answer.returncode == 0 and b"boolean true" in answer.stdout

    @staticmethod
    def _stop_launcher(runtime):
        launcher = Accessibility._launcher
        launcher.terminate()
        try:
            launcher.wait(timeout=5)
        except subprocess.TimeoutExpired:
            launcher.kill()
            launcher.wait()
        shutil.rmtree(runtime, ignore_errors=True)

    def application(self, timeout=15):
        pid = self.program.process.pid

        def find():
            for app in self.pyatspi.Registry.getDesktop(0):
                try:
                    if app is not None and app.get_process_id() == pid:
                        return app
                except Exception:  # an application that just went away
                    continue
            return None

        return wait_until(find, timeout, what="the program on the accessibility bus")

    def walk(self, node, depth=0):
        """The node and every node beneath it, depth first (30 levels at most)."""
        if node is None or depth > 30:
            return
        yield node
        for index in range(node.childCount):
            try:
                child = node.getChildAtIndex(index)
            except Exception:
                continue
            yield from self.walk(child, depth + 1)

    def find_all(self, role, name=None, root=None):
        root = root or self.application()
        found = []
        for node in self.walk(root):
            try:
                if node.getRoleName() == role and (name is None or node.name == name):
                    found.append(node)
            except Exception:
                continue
        return found

    def find(self, role, name=None, timeout=10, showing_only=True):
        def first():
            for node in self.find_all(role, name):
                states = node.getState()
                if not showing_only or states.contains(self.pyatspi.STATE_SHOWING):
                    return node
            return None

        return wait_until(first, timeout, what=f"{role} {name!r}")

    def round_trip(self):
        """A call that the program's window thread answers (its attributes, which the bus
        never caches), after whatever this bus connection asked of it before (a press):
        once it returns, the program has handled those requests, and a message box they
        opened is open."""
        self.application().getAttributes()

    def press(self, button_name, timeout=10):
        """Presses a push button by its text (its first action, as a click)."""
        button = self.find("push button", button_name, timeout)
        button.queryAction().doAction(0)
        return button

    def press_handled(self, button_name, timeout=10):
        """Presses a push button and returns once the program has run its click: Qt's press
        action holds the button down and clicks it a moment later, from the window thread,
        so the button's state read afresh (not the bus's cached copy) shows it down until
        the click's handler has run, or has opened a message box or a wait of its own."""
        button = self.press(button_name, timeout)

        def released():
            button.clear_cache()
            return not button.getState().contains(self.pyatspi.STATE_PRESSED)

        wait_until(released, timeout, what=f"the click of {button_name!r}")

    def text(self, node):
        text = node.queryText()
        return text.getText(0, -1)

    def dialogs(self):
        """Open message boxes: (title, label texts) for each showing dialog or alert."""
        result = []
        for role in ("dialog", "alert"):
            for node in self.find_all(role):
                try:
                    if node.getState().contains(self.pyatspi.STATE_SHOWING):
                        labels = [n.name for n in self.walk(node) if n.getRoleName() == "label"]
                        result.append((node.name, labels))
                except Exception:
                    continue  # closed while it was read: no longer open
        return result

    def wait_for_dialog(self, timeout=10):
        return wait_until(lambda: (self.dialogs() or [None])[0], timeout, what="a message box")

    def close_dialog(self, button_name="确定", timeout=10):
        for role in ("dialog", "alert"):
            for node in self.find_all(role):
                for button in self.walk(node):
                    if button.getRoleName() == "push button" and button.name.replace("&", "") == button_name:
                        button.queryAction().doAction(0)
                        return
        raise AssertionError(f"no message box with a {button_name} button")

    def click(self, node, display):
        """A real mouse click in the middle of a widget, through the X server."""
        extents = node.queryComponent().getExtents(self.pyatspi.DESKTOP_COORDS)
        display.xdotool("mousemove", extents.x + extents.width // 2, extents.y + extents.height // 2)
        display.xdotool("click", "1")

    def choose(self, item_text, display, timeout=10):
        """Opens the drop-down list with the mouse and clicks one of its items."""
        self.click(self.find("combo box"), display)
        item = self.find("list item", item_text, timeout)
        self.click(item, display)


def minimise_window(display, window):
    """Minimises a window: under a window manager, asked of it as a minimise button does
    (WM_CHANGE_STATE); on a bare X server, done as a window manager would: its WM_STATE
    set to IconicState, then the window unmapped."""
    if display.desktop:
        display.xdotool("windowminimize", window)
        return
    with _xlib_connection(display) as (xlib, connection):
        xlib.XChangeProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong,
                                         ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                         ctypes.c_void_p, ctypes.c_int]
        xlib.XUnmapWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        wm_state = xlib.XInternAtom(connection, b"WM_STATE", 0)
        iconic = (ctypes.c_long * 2)(3, 0)  # IconicState, no icon window
        xlib.XChangeProperty(connection, int(window), wm_state, wm_state, 32, 0,  # PropModeReplace
                             ctypes.cast(iconic, ctypes.c_void_p), 2)
        xlib.XUnmapWindow(connection, int(window))


class NotificationServer:
    """notification_service.py on the test's session bus: the notifications the program
    sends, as dicts (app_name, summary, body, ...), oldest first."""

    def __init__(self, desktop=None):
        """On the test's own session bus, or with `desktop` (a WaylandDesktop) on that
        desktop's bus, as its user."""
        self.folder = Path(tempfile.mkdtemp(prefix="glyphwell-notify-"))
        self.record = self.folder / "notifications.jsonl"
        self.record.touch()
        script = Path(__file__).resolve().parent / "notification_service.py"
        pipes = {"stdin": subprocess.PIPE, "stdout": subprocess.PIPE, "stderr": subprocess.PIPE}
        if desktop:
            desktop.give(self.folder)
            desktop.give(self.record)
            desktop.require_readable(self.record)
            # A copy the desktop's user can read, wherever the checkout lies.
            self.process = desktop.popen(["/usr/bin/python3", str(desktop.share(script)), str(self.record)],
                                         **pipes)
        else:
            self.process = subprocess.Popen(["/usr/bin/python3", str(script), str(self.record)], **pipes)
        if self.process.stdout.readline().strip() != b"ready":
            raise RuntimeError("the notification service did not start: " +
                               self.process.stderr.read().decode(errors="replace"))

    def notifications(self):
        import json

        with open(self.record, encoding="utf-8") as lines:
            return [json.loads(line) for line in lines if line.strip()]

    def wait_for(self, count, timeout=30):
        return wait_until(lambda: (len(self.notifications()) >= count) and self.notifications(), timeout,
                          what=f"{count} notification(s)")

    def stop(self):
        end_helper(self.process)
        self.process.stdout.close()
        self.process.stderr.close()
        shutil.rmtree(self.folder, ignore_errors=True)
