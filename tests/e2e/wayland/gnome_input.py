"""Pointer and keyboard for a headless GNOME Shell through its own remote-desktop interface
(org.gnome.Mutter.RemoteDesktop), run as the session's user: one command a line on
standard input, "ok" (or an error) a line on standard output, like virtual_input.c.

    move X Y      the pointer to (X, Y) of the monitor, absolutely
    press         the left button down
    release       the left button up
    key CODE      a key press and release (Linux input code; 1 = Esc)
    down CODE     a key held down ...
    up CODE       ... and let go

Absolute motion is given in a ScreenCast stream's coordinates: the session records the
first monitor and joins that stream to the remote-desktop session.
"""

import sys

import dbus
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

LEFT_BUTTON = 0x110  # BTN_LEFT


def main():
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    remote = dbus.Interface(bus.get_object("org.gnome.Mutter.RemoteDesktop", "/org/gnome/Mutter/RemoteDesktop"),
                            "org.gnome.Mutter.RemoteDesktop")
    session_path = remote.CreateSession()
    session_object = bus.get_object("org.gnome.Mutter.RemoteDesktop", session_path)
    session = dbus.Interface(session_object, "org.gnome.Mutter.RemoteDesktop.Session")
    session_id = session_object.Get("org.gnome.Mutter.RemoteDesktop.Session", "SessionId",
                                    dbus_interface="org.freedesktop.DBus.Properties")
    screencast = dbus.Interface(bus.get_object("org.gnome.Mutter.ScreenCast", "/org/gnome/Mutter/ScreenCast"),
                                "org.gnome.Mutter.ScreenCast")
    cast_path = screencast.CreateSession({"remote-desktop-session-id": session_id})
    cast = dbus.Interface(bus.get_object("org.gnome.Mutter.ScreenCast", cast_path),
                          "org.gnome.Mutter.ScreenCast.Session")
    display = dbus.Interface(bus.get_object("org.gnome.Mutter.DisplayConfig", "/org/gnome/Mutter/DisplayConfig"),
                             "org.gnome.Mutter.DisplayConfig")
    _, monitors, _, _ = display.GetCurrentState()
    connector = monitors[0][0][0]
    stream_path = cast.RecordMonitor(connector, {"cursor-mode": dbus.UInt32(0)})
    stream = bus.get_object("org.gnome.Mutter.ScreenCast", stream_path)
    # The stream takes motion once it has a PipeWire node: wait for it, bounded.
    loop = GLib.MainLoop()
    added = []
    stream.connect_to_signal("PipeWireStreamAdded", lambda node: (added.append(node), loop.quit()),
                             dbus_interface="org.gnome.Mutter.ScreenCast.Stream")
    session.Start()
    GLib.timeout_add_seconds(20, loop.quit)
    loop.run()
    if not added:
        raise SystemExit("the screen cast stream did not start")
    print("ready", flush=True)
    for line in sys.stdin:
        words = line.split()
        try:
            if words[0] == "move":
                session.NotifyPointerMotionAbsolute(stream_path, float(words[1]), float(words[2]))
            elif words[0] in ("press", "release"):
                session.NotifyPointerButton(LEFT_BUTTON, words[0] == "press")
            elif words[0] == "key":
                session.NotifyKeyboardKeycode(dbus.UInt32(int(words[1])), True)
                session.NotifyKeyboardKeycode(dbus.UInt32(int(words[1])), False)
            elif words[0] in ("down", "up"):
                session.NotifyKeyboardKeycode(dbus.UInt32(int(words[1])), words[0] == "down")
            else:
                raise ValueError(f"unknown command {line!r}")
            # A round trip to the compositor: the event has been taken in when it answers.
            display.GetCurrentState()
            print("ok", flush=True)
        except Exception as error:
            print(f"error {error}", flush=True)
    session.Stop()


if __name__ == "__main__":
    main()
