"""The inside of a private headless GNOME Shell or KDE Plasma (KWin) session: run by
wayland_desktop.py as the test user inside dbus-run-session, with XDG_RUNTIME_DIR, HOME and
the desktop's settings prepared.

Starts a system bus of its own (GNOME Shell does not start without one), the accessibility
bus, PipeWire, the compositor, the desktop's helpers and its portal backend, then the portal
with only that desktop's backends in sight, each once the one before it is on the bus.
Prints one JSON line with the session's environment once the Screenshot portal answers,
then waits until its standard input closes and stops everything it started, last first.

Usage: desktop_session.py gnome|kde LOG_FOLDER PORTALS_FOLDER WIDTHxHEIGHT SETTINGS_JSON
SETTINGS_JSON: [[schema, key, value], ...] given to gsettings before GNOME Shell starts.
"""

import json
import os
import shutil
import subprocess
import sys

from session_support import PORTAL_BUS, Session, bus_has, portal_has_screenshot, wait_until

SYSTEM_BUS = """<busconfig>
  <type>system</type>
  <listen>unix:path={socket}</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""


def display_socket(runtime, process, what):
    found = wait_until(lambda: process.poll() is not None and "exited" or next(
        (n for n in sorted(os.listdir(runtime)) if n.startswith("wayland-") and not n.endswith(".lock")),
        None), 60, f"{what}'s display socket")
    if found == "exited":
        raise RuntimeError(f"{what} exited")
    return found


def start_system_bus(session, runtime):
    socket = os.path.join(runtime, "system_bus_socket")
    config = os.path.join(runtime, "system-bus.conf")
    with open(config, "w") as out:
        out.write(SYSTEM_BUS.format(socket=socket))
    session.start("system-bus", ["dbus-daemon", "--nofork", f"--config-file={config}"])
    wait_until(lambda: os.path.exists(socket), 15, "the system bus")
    os.environ["DBUS_SYSTEM_BUS_ADDRESS"] = f"unix:path={socket}"


def start_gnome(session, runtime, size, settings):
    # Settings before the shell and the settings daemon read them (dconf over the session bus).
    for schema, key, value in settings:
        subprocess.run(["gsettings", "set", schema, key, value], check=True, capture_output=True)
    session.start_on_bus("gnome-shell", ["gnome-shell", "--wayland", "--headless", "--no-x11",
                                          "--virtual-monitor", size], "org.gnome.Mutter.RemoteDesktop", 90)
    socket = display_socket(runtime, session.started[-1], "gnome-shell")
    os.environ["WAYLAND_DISPLAY"] = socket
    # The shell begins in its overview; the test leaves it with the RemoteDesktop keyboard.
    session.start_on_bus("gsd-media-keys", ["/usr/libexec/gsd-media-keys"], "org.gnome.SettingsDaemon.MediaKeys")
    session.start_on_bus("portal-gnome", ["/usr/libexec/xdg-desktop-portal-gnome"],
                         "org.freedesktop.impl.portal.desktop.gnome")
    return socket


def start_kde(session, runtime, size, settings):
    width, height = size.split("x")
    # The installed kwin_wayland carries a file capability that a sandbox may refuse at exec:
    # a copy of it has none.
    # KWin finds the desktop files that grant its restricted interfaces through KDE's
    # service cache: built here, before KWin, with the test's own files in it.
    subprocess.run(["kbuildsycoca5", "--noincremental"], capture_output=True, timeout=60)
    kwin = os.path.join(runtime, "kwin_wayland")
    shutil.copy(shutil.which("kwin_wayland"), kwin)
    kwin_process = session.start("kwin", [kwin, "--virtual", "--width", width, "--height", height,
                                          "--no-lockscreen"])
    socket = display_socket(runtime, kwin_process, "kwin_wayland")
    os.environ["WAYLAND_DISPLAY"] = socket
    os.environ["QT_QPA_PLATFORM"] = "wayland"
    wait_until(lambda: bus_has("org.kde.KWin"), 60, "KWin on the bus")
    session.start_on_bus("kded", ["kded5"], "org.kde.kded5", 60)
    # Outside a Plasma login nothing asks kded for the tray's watcher: load it.
    subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.kde.kded5", "/kded",
                    "org.kde.kded5.loadModule", "string:statusnotifierwatcher"], capture_output=True, timeout=30)
    wait_until(lambda: bus_has("org.kde.StatusNotifierWatcher"), 60, "the StatusNotifierWatcher")
    session.start_on_bus("plasmashell", ["plasmashell", "--no-respawn"], "org.kde.plasmashell", 90)
    wait_until(lambda: bus_has("org.freedesktop.Notifications"), 60, "Plasma's notifications")
    session.start_on_bus("portal-kde", ["/usr/lib/x86_64-linux-gnu/libexec/xdg-desktop-portal-kde"],
                         "org.freedesktop.impl.portal.desktop.kde", 60)
    del os.environ["QT_QPA_PLATFORM"]
    return socket


def main():
    desktop, logs, portals = sys.argv[1], sys.argv[2], sys.argv[3]
    size = sys.argv[4]
    with open(sys.argv[5]) as file:
        settings = json.load(file)
    runtime = os.environ["XDG_RUNTIME_DIR"]
    session = Session(logs)
    try:
        start_system_bus(session, runtime)
        session.start("at-spi", ["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"])
        session.start("pipewire", ["pipewire"])
        wait_until(lambda: os.path.exists(os.path.join(runtime, "pipewire-0")), 15, "PipeWire")
        socket = (start_gnome if desktop == "gnome" else start_kde)(session, runtime, size, settings)
        # Only this desktop's backends: with the other desktop's in sight the portal may hand
        # an interface to a backend that cannot serve it here.
        os.environ["XDG_DESKTOP_PORTAL_DIR"] = portals
        # Also for a portal that the bus starts by itself (it runs with the bus's environment).
        subprocess.run(["dbus-update-activation-environment", f"XDG_DESKTOP_PORTAL_DIR={portals}",
                        f"XDG_CURRENT_DESKTOP={os.environ.get('XDG_CURRENT_DESKTOP', '')}"],
                       capture_output=True, timeout=30)
        session.start_on_bus("portal", ["/usr/libexec/xdg-desktop-portal"], PORTAL_BUS)
        # Asked only once ours owns the name: asking before would have the bus start another.
        wait_until(portal_has_screenshot, 30, "the Screenshot portal")
        wait_until(lambda: bus_has("org.a11y.Bus"), 15, "the accessibility bus")
        print(json.dumps({"WAYLAND_DISPLAY": socket,
                          "DBUS_SESSION_BUS_ADDRESS": os.environ["DBUS_SESSION_BUS_ADDRESS"],
                          "DBUS_SYSTEM_BUS_ADDRESS": os.environ["DBUS_SYSTEM_BUS_ADDRESS"],
                          "XDG_RUNTIME_DIR": runtime,
                          "XDG_CURRENT_DESKTOP": os.environ.get("XDG_CURRENT_DESKTOP", "")}), flush=True)
        sys.stdin.read()
    except Exception as error:  # told to the harness, which shows it with the logs
        print(json.dumps({"error": str(error)}), flush=True)
    finally:
        session.stop()


if __name__ == "__main__":
    main()
