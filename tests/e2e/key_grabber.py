#!/usr/bin/python3
"""Another X client holding a key combination on the root window, as a program that got it
first does: `key_grabber.py KEYSYM MODIFIER...` (modifiers: control, shift, mod1, mod4) grabs
it on $DISPLAY, prints "grabbed" (or "taken" when a client already holds it) and keeps it
until its standard input closes, printing "pressed" each time the combination reaches it."""

import ctypes
import os
import select
import sys

MASKS = {"shift": 1 << 0, "lock": 1 << 1, "control": 1 << 2, "mod1": 1 << 3, "mod2": 1 << 4,
         "mod4": 1 << 6}
BAD_ACCESS = 10

xlib = ctypes.cdll.LoadLibrary("libX11.so.6")
xlib.XOpenDisplay.restype = ctypes.c_void_p
xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
xlib.XDefaultRootWindow.restype = ctypes.c_ulong
xlib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
xlib.XStringToKeysym.restype = ctypes.c_ulong
xlib.XStringToKeysym.argtypes = [ctypes.c_char_p]
xlib.XKeysymToKeycode.restype = ctypes.c_ubyte
xlib.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
xlib.XGrabKey.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_uint, ctypes.c_ulong,
                          ctypes.c_int, ctypes.c_int, ctypes.c_int]
xlib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
xlib.XConnectionNumber.argtypes = [ctypes.c_void_p]
xlib.XPending.argtypes = [ctypes.c_void_p]
xlib.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
KEY_PRESS = 2


class XErrorEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("display", ctypes.c_void_p),
                ("resourceid", ctypes.c_ulong), ("serial", ctypes.c_ulong),
                ("error_code", ctypes.c_ubyte), ("request_code", ctypes.c_ubyte),
                ("minor_code", ctypes.c_ubyte)]


errors = []
HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.POINTER(XErrorEvent))(
    lambda display, event: errors.append(event.contents.error_code) or 0)
xlib.XSetErrorHandler.argtypes = [ctypes.c_void_p]


def main():
    keysym, modifiers = sys.argv[1], sys.argv[2:]
    display = xlib.XOpenDisplay(None)
    if not display:
        sys.exit("cannot open the display")
    xlib.XSetErrorHandler(ctypes.cast(HANDLER, ctypes.c_void_p))
    code = xlib.XKeysymToKeycode(display, xlib.XStringToKeysym(keysym.encode()))
    mask = 0
    for name in modifiers:
        mask |= MASKS[name]
    xlib.XGrabKey(display, code, mask, xlib.XDefaultRootWindow(display), 1, 1, 1)
    xlib.XSync(display, 0)
    print("taken" if BAD_ACCESS in errors else "grabbed", flush=True)
    event = (ctypes.c_long * 24)()  # an XEvent: its first member is the type
    connection = xlib.XConnectionNumber(display)
    while True:
        while xlib.XPending(display):
            xlib.XNextEvent(display, event)
            if ctypes.cast(event, ctypes.POINTER(ctypes.c_int))[0] == KEY_PRESS:
                print("pressed", flush=True)
        readable, _, _ = select.select([connection, sys.stdin.fileno()], [], [])
        if sys.stdin.fileno() in readable and not os.read(sys.stdin.fileno(), 4096):
            return


if __name__ == "__main__":
    main()
