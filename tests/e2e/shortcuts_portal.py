#!/usr/bin/python3
"""A desktop portal with the GlobalShortcuts interface, on the session bus, for the tests:
Debian 12's xdg-desktop-portal (1.16) has none. It owns org.freedesktop.portal.Desktop,
answers CreateSession and BindShortcuts as the portal does (a Response signal on the
request's object path), takes Screenshot requests and refuses them, and prints each call
as a JSON line. A line "activate" on its standard input emits Activated for every bound
shortcut, as a key press on the desktop does. `--no-shortcuts`: no GlobalShortcuts
interface (a portal of an older desktop), only Screenshot."""

import json
import sys

from gi.repository import Gio, GLib

PATH = "/org/freedesktop/portal/desktop"
SHORTCUTS = """
  <interface name="org.freedesktop.portal.GlobalShortcuts">
    <method name="CreateSession">
      <arg type="a{sv}" name="options" direction="in"/>
      <arg type="o" name="handle" direction="out"/>
    </method>
    <method name="BindShortcuts">
      <arg type="o" name="session_handle" direction="in"/>
      <arg type="a(sa{sv})" name="shortcuts" direction="in"/>
      <arg type="s" name="parent_window" direction="in"/>
      <arg type="a{sv}" name="options" direction="in"/>
      <arg type="o" name="request_handle" direction="out"/>
    </method>
    <signal name="Activated">
      <arg type="o" name="session_handle"/>
      <arg type="s" name="shortcut_id"/>
      <arg type="t" name="timestamp"/>
      <arg type="a{sv}" name="options"/>
    </signal>
    <property name="version" type="u" access="read"/>
  </interface>"""
SCREENSHOT = """
  <interface name="org.freedesktop.portal.Screenshot">
    <method name="Screenshot">
      <arg type="s" name="parent_window" direction="in"/>
      <arg type="a{sv}" name="options" direction="in"/>
      <arg type="o" name="handle" direction="out"/>
    </method>
    <property name="version" type="u" access="read"/>
  </interface>"""

bus = None
bound = []  # (session, shortcut id)


def say(**record):
    print(json.dumps(record, ensure_ascii=False), flush=True)


def sender_part(sender):
    return sender[1:].replace(".", "_")


def respond(path, code, results):
    """The request's Response signal, once the method's own reply has gone."""
    def emit():
        bus.emit_signal(None, path, "org.freedesktop.portal.Request", "Response",
                        GLib.Variant("(ua{sv})", (code, results)))
        return False
    GLib.idle_add(emit)


def method_call(connection, sender, path, interface, method, parameters, invocation):
    arguments = parameters.unpack()
    if method == "CreateSession":
        options = arguments[0]
        request = f"{PATH}/request/{sender_part(sender)}/{options['handle_token']}"
        session = f"{PATH}/session/{sender_part(sender)}/{options['session_handle_token']}"
        say(call="CreateSession")
        invocation.return_value(GLib.Variant("(o)", (request,)))
        respond(request, 0, {"session_handle": GLib.Variant("s", session)})
    elif method == "BindShortcuts":
        session, shortcuts, _, options = arguments
        request = f"{PATH}/request/{sender_part(sender)}/{options['handle_token']}"
        say(call="BindShortcuts", session=session, shortcuts=[[i, p] for i, p in shortcuts])
        bound.extend((session, shortcut_id) for shortcut_id, _ in shortcuts)
        invocation.return_value(GLib.Variant("(o)", (request,)))
        respond(request, 0, {})
    elif method == "Screenshot":
        options = arguments[1]
        request = f"{PATH}/request/{sender_part(sender)}/{options['handle_token']}"
        say(call="Screenshot")
        invocation.return_value(GLib.Variant("(o)", (request,)))
        respond(request, 2, {})  # refused: the test has no screen to give


def get_property(connection, sender, path, interface, name):
    return GLib.Variant("u", 1)


def command(channel, condition):
    line = sys.stdin.readline()
    if not line:
        loop.quit()
        return False
    if line.strip() == "activate":
        for session, shortcut_id in bound:
            bus.emit_signal(None, PATH, "org.freedesktop.portal.GlobalShortcuts", "Activated",
                            GLib.Variant("(osta{sv})", (session, shortcut_id, 0, {})))
    return True


loop = GLib.MainLoop()


def main():
    global bus
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    interfaces = SCREENSHOT if "--no-shortcuts" in sys.argv else SHORTCUTS + SCREENSHOT
    node = Gio.DBusNodeInfo.new_for_xml(f"<node>{interfaces}</node>")
    for interface in node.interfaces:
        bus.register_object(PATH, interface, method_call, get_property, None)
    Gio.bus_own_name_on_connection(bus, "org.freedesktop.portal.Desktop",
                                   Gio.BusNameOwnerFlags.NONE,
                                   lambda *_: say(call="ready"), lambda *_: loop.quit())
    GLib.io_add_watch(GLib.IOChannel.unix_new(sys.stdin.fileno()), GLib.PRIORITY_DEFAULT,
                      GLib.IOCondition.IN | GLib.IOCondition.HUP, command)
    loop.run()


if __name__ == "__main__":
    main()
