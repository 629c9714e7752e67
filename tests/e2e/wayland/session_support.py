"""What the private Wayland session scripts (session.py, desktop_session.py) share: waiting
on a condition, asking the session bus, and the processes a session starts and stops.

Copied next to those scripts into the desktop's shared folder, with the end-to-end
tools' waiting.py, so a plain import finds both.
"""

import os
import subprocess

import waiting

PORTAL_BUS = "org.freedesktop.portal.Desktop"


def wait_until(predicate, timeout, what, poll=0.05):
    return waiting.wait_until(predicate, timeout, interval=poll, what=what)


def bus_has(name):
    result = subprocess.run(
        ["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
         "org.freedesktop.DBus.NameHasOwner", f"string:{name}"], capture_output=True, text=True)
    return "boolean true" in result.stdout


def portal_has_screenshot():
    result = subprocess.run(
        ["dbus-send", "--session", "--print-reply", f"--dest={PORTAL_BUS}", "/org/freedesktop/portal/desktop",
         "org.freedesktop.DBus.Properties.Get", "string:org.freedesktop.portal.Screenshot", "string:version"],
        capture_output=True, text=True)
    return result.returncode == 0


class Session:
    """The processes a session started, each logging to LOGS/NAME.log; stopped last first."""

    def __init__(self, logs):
        self.logs = logs
        self.started = []

    def start(self, name, command, env=None):
        log = open(os.path.join(self.logs, f"{name}.log"), "wb")
        process = subprocess.Popen(command, env=env or os.environ, stdin=subprocess.DEVNULL, stdout=log,
                                   stderr=subprocess.STDOUT)
        self.started.append(process)
        return process

    def start_on_bus(self, name, command, bus_name, timeout=30):
        process = self.start(name, command)
        wait_until(lambda: process.poll() is None and bus_has(bus_name) or process.poll() is not None, timeout,
                   bus_name)
        if process.poll() is not None:
            raise RuntimeError(f"{name} exited")
        return process

    def stop(self, grace=5):
        for process in reversed(self.started):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(grace)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
