"""The screen as the compositor shows it, through the desktop's own screenshot interface, run
as the session's user: `desktop_screenshot.py gnome|kde` reads one output path a line on
standard input and answers "ok" once that PNG is written (or an error).

GNOME Shell answers only callers that own a trusted bus name (this one owns
org.gnome.Screenshot). On KDE the desktop portal takes the picture (it includes the
pointer: the tests read it only away from the pointer).
"""

import os
import shutil
import sys
import urllib.parse

import dbus
from dbus.mainloop.glib import DBusGMainLoop


def gnome_shot(bus, path):
    shell = dbus.Interface(bus.get_object("org.gnome.Shell.Screenshot", "/org/gnome/Shell/Screenshot"),
                           "org.gnome.Shell.Screenshot")
    done, _ = shell.Screenshot(False, False, path)  # no pointer, no flash
    if not done:
        raise RuntimeError("GNOME Shell took no screenshot")


def kde_shot(bus, path):
    # KWin's own interface answers only executables that KDE's service cache lists; the
    # portal is one of them, so the test asks the portal, as the program does.
    from gi.repository import GLib

    token = f"shot{os.getpid()}_{abs(hash(path))}"
    sender = bus.get_unique_name()[1:].replace(".", "_")
    request = f"/org/freedesktop/portal/desktop/request/{sender}/{token}"
    loop = GLib.MainLoop()
    answer = {}

    def respond(code, results):
        answer.update(code=int(code), results=results)
        loop.quit()

    match = bus.add_signal_receiver(respond, "Response", "org.freedesktop.portal.Request", path=request)
    portal = dbus.Interface(bus.get_object("org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop"),
                            "org.freedesktop.portal.Screenshot")
    portal.Screenshot("", {"handle_token": token, "interactive": False})
    GLib.timeout_add_seconds(20, loop.quit)
    loop.run()
    match.remove()
    if answer.get("code") != 0:
        raise RuntimeError(f"the portal gave no screenshot: {answer}")
    shutil.move(urllib.parse.unquote(str(answer["results"]["uri"])[len("file://"):]), path)


def main():
    desktop = sys.argv[1]
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    if desktop == "gnome":
        bus.request_name("org.gnome.Screenshot")
    take = gnome_shot if desktop == "gnome" else kde_shot
    print("ready", flush=True)
    for line in sys.stdin:
        try:
            take(bus, line.strip())
            print("ok", flush=True)
        except Exception as error:
            print(f"error {error}".replace("\n", " "), flush=True)


if __name__ == "__main__":
    main()
