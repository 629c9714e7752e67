"""Real X11 window managers with a panel, as users run them, on a test's private display.

GLYPHWELL_TEST_WINDOW_MANAGER names the desktop that every XvfbDisplay of the test
process runs (harness.py starts it): "xfwm4" (Xfce's window manager with xfce4-panel),
"openbox" (Openbox with the tint2 panel), or "none" (the default: a bare X server).

Each desktop lives in a home folder of its own (HOME and the XDG folders), so no setting
leaks between tests or from the user's own desktop; Xfce's settings daemon runs on a
session bus of its own in that folder. Readiness is read from the display, never waited
for by the clock: the window manager has claimed the screen (_NET_SUPPORTING_WM_CHECK)
and the work area leaves out the panel's strut (_NET_WORKAREA).

The desktop picture is the root window's background under a window manager (as a
wallpaper setter leaves it): a picture window would be framed and placed by it.
"""

import ctypes
import os
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

from waiting import wait_until

VARIABLE = "GLYPHWELL_TEST_WINDOW_MANAGER"

XFCE_PANEL = """<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p={position};x=0;y=0"/>
      <property name="length" type="uint" value="100"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="size" type="uint" value="27"/>
      <property name="plugin-ids" type="array">
        <value type="int" value="1"/>
        <value type="int" value="2"/>
      </property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="showdesktop"/>
    <property name="plugin-2" type="string" value="separator"/>
  </property>
</channel>
"""

# tint2's own defaults but for what would change while a test runs: no task list, tray or
# clock, one button; a panel on every screen.
TINT2_PANEL = """rounded = 0
border_width = 0
background_color = #2b2b2b 100
border_color = #000000 0
panel_items = P
panel_size = 100% 30
panel_margin = 0 0
panel_padding = 2 0 2
panel_background_id = 1
panel_position = {position} center horizontal
panel_layer = top
panel_monitor = all
autohide = 0
strut_policy = follow_size
button = new
button_text = Menu
button_padding = 4 0
"""


def chosen():
    """The desktop that tests run on: a name of DESKTOPS, or None for a bare X server."""
    name = os.environ.get(VARIABLE, "").strip() or "none"
    if name == "none":
        return None
    if name not in DESKTOPS:
        raise RuntimeError(f"{VARIABLE}={name!r}: choose one of none, {', '.join(DESKTOPS)}")
    return name


class Desktop:
    """A window manager and a panel on `display` (an XvfbDisplay), the panel along the
    top or the bottom of the screen. Stopped with stop()."""

    name = None
    # The panel started first, and adopted by the window manager as it starts.
    panel_first = False

    def __init__(self, display, panel="top"):
        if panel not in ("top", "bottom"):
            raise ValueError(f"panel at {panel!r}")
        self.display = display
        self.panel = panel
        self.home = Path(tempfile.mkdtemp(prefix=f"glyphwell-{self.name}-"))
        self.processes = []
        self.logs = self.home / "logs"
        self.logs.mkdir()
        for folder in (".config", ".cache", ".local/share", "runtime"):
            (self.home / folder).mkdir(parents=True, mode=0o700)

    def env(self):
        environment = dict(os.environ)
        environment.update(DISPLAY=self.display.display, HOME=str(self.home),
                           XDG_CONFIG_HOME=str(self.home / ".config"),
                           XDG_CACHE_HOME=str(self.home / ".cache"),
                           XDG_DATA_HOME=str(self.home / ".local/share"),
                           XDG_RUNTIME_DIR=str(self.home / "runtime"))
        for name in ("WAYLAND_DISPLAY", "SESSION_MANAGER", "DESKTOP_AUTOSTART_ID"):
            environment.pop(name, None)
        # No accessibility bridge: GTK's would start an accessibility bus of its own and
        # name it on the root window (AT_SPI_BUS), where the program under test would
        # then look for the test's.
        environment["NO_AT_BRIDGE"] = "1"
        return environment

    def spawn(self, name, command, environment=None):
        log = open(self.logs / f"{name}.log", "wb")  # noqa: SIM115: kept open for the process
        process = subprocess.Popen(command, env=environment or self.env(), stdin=subprocess.DEVNULL,
                                   stdout=log, stderr=subprocess.STDOUT)
        log.close()
        self.processes.append((name, process))
        return process

    def start(self):
        try:
            if self.panel_first:
                self.start_panel()
            self.start_window_manager()
            wait_until(self.manager_running, 60, what=f"{self.name} to manage the screen")
            if not self.panel_first:
                self.start_panel()
            wait_until(self.panel_reserved, 60, what=f"the {self.name} panel's strut in the work area")
        except TimeoutError as timeout:
            message = (f"{timeout} (work area {self.root_property('_NET_WORKAREA')[:4]}, "
                       f"screen {self.display.root_size()}); {self.failure()}")
            self.stop()
            raise TimeoutError(message) from None
        except BaseException:
            self.stop()
            raise
        return self

    def stop(self):
        for name, process in reversed(self.processes):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(5)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        self.processes.clear()
        shutil.rmtree(self.home, ignore_errors=True)

    def failure(self):
        """What the desktop's programs said, for a test that fails because of them."""
        ended = [f"{name} ended with {p.returncode}" for name, p in self.processes if p.poll() is not None]
        logs = {path.name: path.read_text(errors="replace")[-2000:] for path in self.logs.iterdir()}
        return "; ".join(ended) + f"; logs: {logs}"

    # -- what the display says --------------------------------------------------------

    def root_property(self, name, window="-root"):
        """The values of a root (or other) window property, as xprop prints them after
        the '=' or '#', split at commas; [] when it is not set."""
        command = ["xprop", *(["-root"] if window == "-root" else ["-id", window]), "-notype", name]
        out = self.display.run(*command, check=False).decode(errors="replace")
        text = out.partition("\n")[0]
        for mark in ("=", "#"):
            if mark in text:
                return [value.strip() for value in text.split(mark, 1)[1].split(",")]
        return []

    def manager_running(self):
        """The root window names a check window that names itself (EWMH)."""
        for process_name, process in self.processes:
            if process.poll() is not None:
                raise RuntimeError(f"{process_name} ended: {self.failure()}")
        check = self.root_property("_NET_SUPPORTING_WM_CHECK")
        if not check:
            return False
        return self.root_property("_NET_SUPPORTING_WM_CHECK", check[0]) == check

    def panel_reserved(self):
        """The work area of the first desktop leaves the panel's side out."""
        self.manager_running()  # fails at once if a program of the desktop ended
        area = [int(value) for value in self.root_property("_NET_WORKAREA")[:4] if value.isdigit()]
        if len(area) != 4:
            return False
        width, height = self.display.root_size()
        x, y, w, h = area
        if self.panel == "top":
            return y > 0 and y + h == height
        return y == 0 and 0 < h < height

    # -- the two desktops ---------------------------------------------------------------

    def start_window_manager(self):
        raise NotImplementedError

    def start_panel(self):
        raise NotImplementedError


class Xfce(Desktop):
    """Xfce 4.18's xfwm4 (its compositor on, as installed) and xfce4-panel, 27 px."""

    name = "xfwm4"

    def start_window_manager(self):
        channels = self.home / ".config" / "xfce4" / "xfconf" / "xfce-perchannel-xml"
        channels.mkdir(parents=True)
        # 6: along the top edge, 8: along the bottom edge.
        (channels / "xfce4-panel.xml").write_text(
            XFCE_PANEL.format(position=6 if self.panel == "top" else 8), encoding="utf-8")
        # xfconfd, which both read their settings from, is started by D-Bus on first use
        # with the bus's environment: a bus of this desktop's own, in its home folder.
        read_end, write_end = os.pipe()
        bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", f"--print-address={write_end}"],
                               env=self.env(), pass_fds=(write_end,), stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        self.processes.append(("dbus-daemon", bus))
        with os.fdopen(read_end) as pipe:
            address = pipe.readline().strip()
        if not address:
            raise RuntimeError("the Xfce desktop's session bus did not start")
        self.bus_env = dict(self.env(), DBUS_SESSION_BUS_ADDRESS=address)
        # GTK takes only the monitors that have an output, and Xvfb has one: on a display
        # of several screens xfwm4 and its panel see the first alone, and its compositor
        # would leave the others black. There it runs without one.
        compositor = [] if len(self.display.screens) == 1 else ["--compositor=off"]
        self.spawn("xfwm4", ["xfwm4", *compositor], self.bus_env)

    def start_panel(self):
        self.spawn("xfce4-panel", ["xfce4-panel"], self.bus_env)


class Openbox(Desktop):
    """Openbox 3.6 with its stock settings and a tint2 panel on every screen, 30 px."""

    name = "openbox"
    # A panel that maps its window while Openbox is still starting (after it has claimed
    # the screen) is at times neither mapped nor managed: Openbox adopts a panel already
    # on the screen instead.
    panel_first = True

    def start_window_manager(self):
        self.spawn("openbox", ["openbox", "--sm-disable"])

    def start_panel(self):
        config = self.home / ".config" / "tint2" / "tint2rc"
        config.parent.mkdir(parents=True)
        config.write_text(TINT2_PANEL.format(position=self.panel), encoding="utf-8")
        self.spawn("tint2", ["tint2", "-c", str(config)])


DESKTOPS = {desktop.name: desktop for desktop in (Xfce, Openbox)}


def start(display, panel="top"):
    """Starts the chosen desktop on the display; None on a bare X server."""
    name = chosen()
    return DESKTOPS[name](display, panel).start() if name else None


# -- the desktop picture as the root window's background -------------------------------

def set_root_background(display_name, picture_path):
    """Makes the picture the root window's background from (0, 0), as a wallpaper setter
    does: a pixmap kept after this connection closes, named in _XROOTPMAP_ID and
    ESETROOT_PMAP_ID so that a compositing window manager paints it too. Run in a process
    of its own (python3 window_managers.py DISPLAY PICTURE)."""
    from PIL import Image

    xlib = ctypes.cdll.LoadLibrary("libX11.so.6")
    pointer, xid = ctypes.c_void_p, ctypes.c_ulong
    signatures = {
        "XOpenDisplay": (pointer, [ctypes.c_char_p]),
        "XDefaultScreen": (ctypes.c_int, [pointer]),
        "XRootWindow": (xid, [pointer, ctypes.c_int]),
        "XDefaultVisual": (pointer, [pointer, ctypes.c_int]),
        "XDefaultDepth": (ctypes.c_int, [pointer, ctypes.c_int]),
        "XDefaultGC": (pointer, [pointer, ctypes.c_int]),
        "XCreatePixmap": (xid, [pointer, xid, ctypes.c_uint, ctypes.c_uint, ctypes.c_uint]),
        "XCreateImage": (pointer, [pointer, pointer, ctypes.c_uint, ctypes.c_int, ctypes.c_int,
                                   ctypes.c_char_p, ctypes.c_uint, ctypes.c_uint, ctypes.c_int,
                                   ctypes.c_int]),
        "XPutImage": (ctypes.c_int, [pointer, xid, pointer, pointer, ctypes.c_int, ctypes.c_int,
                                     ctypes.c_int, ctypes.c_int, ctypes.c_uint, ctypes.c_uint]),
        "XSetWindowBackgroundPixmap": (ctypes.c_int, [pointer, xid, xid]),
        "XClearWindow": (ctypes.c_int, [pointer, xid]),
        "XInternAtom": (xid, [pointer, ctypes.c_char_p, ctypes.c_int]),
        "XChangeProperty": (ctypes.c_int, [pointer, xid, xid, xid, ctypes.c_int, ctypes.c_int,
                                           pointer, ctypes.c_int]),
        "XSetCloseDownMode": (ctypes.c_int, [pointer, ctypes.c_int]),
        "XSync": (ctypes.c_int, [pointer, ctypes.c_int]),
        "XCloseDisplay": (ctypes.c_int, [pointer]),
    }
    for name, (result, arguments) in signatures.items():
        getattr(xlib, name).restype = result
        getattr(xlib, name).argtypes = arguments
    connection = xlib.XOpenDisplay(display_name.encode())
    if not connection:
        raise RuntimeError(f"cannot open the display {display_name}")
    screen = xlib.XDefaultScreen(connection)
    root = xlib.XRootWindow(connection, screen)
    depth = xlib.XDefaultDepth(connection, screen)
    if depth != 24:
        raise RuntimeError(f"the root background needs a 24-bit screen, not {depth}")
    with Image.open(picture_path) as picture:
        rgb = picture.convert("RGB")
    width, height = rgb.size
    red, green, blue = rgb.split()
    # ZPixmap, 32 bits per pixel, least significant byte first: B, G, R, unused.
    data = Image.merge("RGBA", (blue, green, red, red)).tobytes()
    pixels = ctypes.create_string_buffer(data, len(data))
    pixmap = xlib.XCreatePixmap(connection, root, width, height, depth)
    image = xlib.XCreateImage(connection, xlib.XDefaultVisual(connection, screen), depth, 2, 0, pixels,
                              width, height, 32, 0)
    xlib.XPutImage(connection, pixmap, xlib.XDefaultGC(connection, screen), image, 0, 0, 0, 0, width,
                   height)
    xlib.XSetWindowBackgroundPixmap(connection, root, pixmap)
    value = (ctypes.c_ulong * 1)(pixmap)
    for name in (b"_XROOTPMAP_ID", b"ESETROOT_PMAP_ID"):
        xlib.XChangeProperty(connection, root, xlib.XInternAtom(connection, name, 0), 20,  # PIXMAP
                             32, 0, ctypes.cast(value, pointer), 1)  # PropModeReplace
    xlib.XClearWindow(connection, root)
    xlib.XSetCloseDownMode(connection, 1)  # RetainPermanent: the pixmap outlives us
    xlib.XSync(connection, 0)
    xlib.XCloseDisplay(connection)


if __name__ == "__main__":
    set_root_background(sys.argv[1], sys.argv[2])
