"""The inside of a private headless Wayland desktop: run by wayland_desktop.py as the test
user, inside dbus-run-session, with XDG_RUNTIME_DIR and the sway config prepared.

Starts PipeWire, sway (headless, software rendering), then the portal backends and the
portal itself, each once the one before it is on the bus (left to D-Bus activation, cold
starts can stall for 25 s). Prints one JSON line with the session's environment once the
Screenshot portal answers, then waits until its standard input closes and stops
everything it started, last first.

Usage: session.py SWAY_CONFIG LOG_FOLDER [--no-portal]
With --no-portal no portal is started (the session bus should then start none either).
"""

import functools
import json
import os
import subprocess
import sys

import session_support
from session_support import Session, bus_has, portal_has_screenshot

# sway's steps come quickly: asked more often than the desktops' steps.
wait_until = functools.partial(session_support.wait_until, poll=0.02)


def main():
    config, logs = sys.argv[1], sys.argv[2]
    with_portal = "--no-portal" not in sys.argv[3:]
    runtime = os.environ["XDG_RUNTIME_DIR"]
    session = Session(logs)
    start = session.start
    try:
        # The accessibility bus first: a Qt program shows its widgets to AT-SPI only when the
        # bus is up before it starts.
        start("at-spi", ["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"])
        if with_portal:
            start("pipewire", ["pipewire"])
        sway_env = dict(os.environ, WLR_BACKENDS="headless", WLR_LIBINPUT_NO_DEVICES="1",
                        WLR_RENDERER="pixman")
        sway = start("sway", ["sway", "-c", config], env=sway_env)
        # The socket name is sway's choice (wayland-0, wayland-1, ...): read it.
        socket = wait_until(lambda: sway.poll() is None and next(
            (n for n in sorted(os.listdir(runtime)) if n.startswith("wayland-") and not n.endswith(".lock")),
            None) or (sway.poll() is not None and "exited"), 15, "sway's display socket")
        if socket == "exited":
            raise RuntimeError("sway exited")
        swaysock = wait_until(lambda: next(
            (n for n in os.listdir(runtime) if n.startswith("sway-ipc.") and n.endswith(".sock")), None),
            15, "sway's IPC socket")
        os.environ["WAYLAND_DISPLAY"] = socket
        os.environ["SWAYSOCK"] = os.path.join(runtime, swaysock)
        os.environ.pop("DISPLAY", None)
        wait_until(lambda: subprocess.run(["swaymsg", "-t", "get_outputs"], capture_output=True).returncode == 0,
                   15, "sway to answer")
        if with_portal:
            # PipeWire must run before the wlr backend starts (it exits without it).
            wait_until(lambda: os.path.exists(os.path.join(runtime, "pipewire-0")), 15, "PipeWire")
            start("portal-wlr", ["/usr/libexec/xdg-desktop-portal-wlr"])
            wait_until(lambda: bus_has("org.freedesktop.impl.portal.desktop.wlr"), 15, "the wlr portal backend")
            start("portal-gtk", ["/usr/libexec/xdg-desktop-portal-gtk"])
            wait_until(lambda: bus_has("org.freedesktop.impl.portal.desktop.gtk"), 15, "the gtk portal backend")
            start("portal", ["/usr/libexec/xdg-desktop-portal"])
            wait_until(portal_has_screenshot, 15, "the Screenshot portal")
        wait_until(lambda: bus_has("org.a11y.Bus"), 15, "the accessibility bus")
        print(json.dumps({"WAYLAND_DISPLAY": socket, "SWAYSOCK": os.environ["SWAYSOCK"],
                          "DBUS_SESSION_BUS_ADDRESS": os.environ["DBUS_SESSION_BUS_ADDRESS"],
                          "XDG_RUNTIME_DIR": runtime,
                          "XDG_CURRENT_DESKTOP": os.environ.get("XDG_CURRENT_DESKTOP", "")}), flush=True)
        sys.stdin.read()
    except Exception as error:  # told to the harness, which shows it with the logs
        print(json.dumps({"error": str(error)}), flush=True)
    finally:
        session.stop(grace=3)


if __name__ == "__main__":
    main()
