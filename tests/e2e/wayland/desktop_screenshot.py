"""The screen as the compositor shows it, through the desktop's own screenshot interface, run
as the session's user: `desktop_screenshot.py gnome|kde` reads one output path a line on
standard input and answers "ok" once that PNG is written (or an error).

GNOME Shell answers only callers that own a trusted bus name (this one owns
org.gnome.Screenshot); KWin answers only executables named in a desktop file's
X-KDE-DBUS-Restricted-Interfaces, which the harness writes for this interpreter.
"""

import os
import sys

import dbus


def gnome_shot(bus, path):
    shell = dbus.Interface(bus.get_object("org.gnome.Shell.Screenshot", "/org/gnome/Shell/Screenshot"),
                           "org.gnome.Shell.Screenshot")
    done, _ = shell.Screenshot(False, False, path)  # no pointer, no flash
    if not done:
        raise RuntimeError("GNOME Shell took no screenshot")


def kde_shot(bus, path):
    from PIL import Image

    kwin = dbus.Interface(bus.get_object("org.kde.KWin", "/org/kde/KWin/ScreenShot2"), "org.kde.KWin.ScreenShot2")
    read_end, write_end = os.pipe()
    reply = kwin.CaptureWorkspace({"include-cursor": False, "native-resolution": True}, dbus.types.UnixFd(write_end))
    os.close(write_end)
    data = b""
    with os.fdopen(read_end, "rb") as pipe:
        while chunk := pipe.read(1 << 20):
            data += chunk
    width, height, stride = int(reply["width"]), int(reply["height"]), int(reply["stride"])
    # QImage::Format_ARGB32 / RGB32 (5, 4 ...): little-endian BGRA.
    image = Image.frombuffer("RGBA", (width, height), data, "raw", "BGRA", stride, 1)
    image.convert("RGB").save(path)


def main():
    desktop = sys.argv[1]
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
