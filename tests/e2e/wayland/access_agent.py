"""Presses and reads the program's widgets through AT-SPI inside the Wayland desktop: run
by wayland_desktop.py as the session's user (the accessibility bus is the session's), one
JSON command a line on standard input, one JSON answer a line on standard output.

    {"press": NAME, "pid": PID}   presses the showing push button of that text
    {"dialogs": true, "pid": PID} [[title, [label texts]], ...] of the showing message boxes
    {"close": BUTTON, "pid": PID} presses that button of the message box
    {"find": NAME, "pid": PID}    finds the push button and keeps it ...
    {"click": true}               ... and presses it: no search between the order and the press
    {"windows": true, "pid": PID} [[role, name], ...] of the program's showing top-level windows
    {"status": true, "pid": PID}  the status bar's text
    {"shell_find": NAME}          [x, y, width, height] on the screen of the showing push button
                                  of that text in GNOME Shell's own dialogs (the permission
                                  dialog), for the pointer to click: its buttons take no action
"""

import json
import re
import sys
import time

import pyatspi


def application(pid, timeout=15):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        for app in pyatspi.Registry.getDesktop(0):
            try:
                if app is not None and app.get_process_id() == pid:
                    return app
            except Exception:  # an application that just went away
                continue
        time.sleep(0.1)
    raise TimeoutError("the program is not on the accessibility bus")


def walk(node, depth=0):
    if node is None or depth > 30:
        return
    yield node
    for index in range(node.childCount):
        try:
            child = node.getChildAtIndex(index)
        except Exception:
            continue
        yield from walk(child, depth + 1)


def showing(node):
    return node.getState().contains(pyatspi.STATE_SHOWING)


def dialogs(pid):
    found = []
    for node in walk(application(pid)):
        try:
            if node.getRoleName() in ("dialog", "alert") and showing(node):
                labels = [n.name for n in walk(node) if n.getRoleName() == "label" and n.name]
                found.append([node.name, labels])
        except Exception:
            continue
    return found


def plain_text(caption):
    """A button's caption without its mnemonic: "&OK" and "确定(&O)" (GNOME's theme adds the
    letter to a translated caption) both read as the caption itself."""
    return re.sub(r"\(&?[A-Za-z]\)$", "", caption).replace("&", "")


def find_button(pid, name, timeout=10):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        for node in walk(application(pid)):
            try:
                if node.getRoleName() == "push button" and node.name == name and showing(node):
                    return node
            except Exception:
                continue
        time.sleep(0.1)
    raise TimeoutError(f"no push button {name!r}")


def press(pid, name, within_dialog=False, timeout=10):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        for node in walk(application(pid)):
            try:
                inside = not within_dialog or node.getRoleName() in ("dialog", "alert")
                if not inside:
                    continue
                for button in walk(node) if within_dialog else [node]:
                    if (button.getRoleName() == "push button" and plain_text(button.name) == name
                            and showing(button)):
                        button.queryAction().doAction(0)
                        return True
            except Exception:
                continue
        time.sleep(0.1)
    seen = []
    for node in walk(application(pid)):
        try:
            if node.getRoleName() == "push button":
                seen.append(node.name)
        except Exception:
            continue
    raise TimeoutError(f"no push button {name!r} (buttons: {seen})")


def windows(pid):
    found = []
    app = application(pid)
    for index in range(app.childCount):
        try:
            window = app.getChildAtIndex(index)
            if window is not None and showing(window):
                found.append([window.getRoleName(), window.name])
        except Exception:
            continue
    return found


def status(pid):
    for node in walk(application(pid)):
        try:
            if node.getRoleName() == "status bar":
                labels = [n.name for n in walk(node) if n.getRoleName() == "label"]
                return labels[0] if labels else ""
        except Exception:
            continue
    return None


def shell_find(name, timeout=20):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        for app in pyatspi.Registry.getDesktop(0):
            try:
                if app is None or app.name != "gnome-shell":
                    continue
                for node in walk(app):
                    if node.getRoleName() == "push button" and node.name == name and showing(node):
                        extents = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
                        if extents.width > 0:
                            return [extents.x, extents.y, extents.width, extents.height]
            except Exception:
                continue
        time.sleep(0.1)
    raise TimeoutError(f"no push button {name!r} in GNOME Shell")


def main():
    kept = None
    print(json.dumps({"ready": True}), flush=True)
    for line in sys.stdin:
        command = json.loads(line)
        try:
            if "press" in command:
                answer = press(command["pid"], command["press"])
            elif "dialogs" in command:
                answer = dialogs(command["pid"])
            elif "find" in command:
                kept = find_button(command["pid"], command["find"])
                answer = True
            elif "click" in command:
                kept.queryAction().doAction(0)
                answer = True
            elif "windows" in command:
                answer = windows(command["pid"])
            elif "status" in command:
                answer = status(command["pid"])
            elif "shell_find" in command:
                answer = shell_find(command["shell_find"])
            elif "close" in command:
                answer = press(command["pid"], command["close"], within_dialog=True)
            else:
                raise ValueError(f"unknown command {command}")
            print(json.dumps({"ok": answer}), flush=True)
        except Exception as error:
            print(json.dumps({"error": str(error)}), flush=True)


if __name__ == "__main__":
    main()
