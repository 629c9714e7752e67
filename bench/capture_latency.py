#!/usr/bin/python3
"""Click to overlay on the screen, X11 against Wayland, in one run at 1280×800; and
`glyphwell --capture` handed to the running instance to overlay, on both.

X11: a private Xvfb, the program on Qt's xcb platform (the screen read directly).
Wayland: a private headless sway with the desktop portal, the program on Qt's Wayland
platform (the screen through the portal). In both the button is pressed through AT-SPI
and the clock stops when the overlay window is mapped (the X server's map state; sway's
window tree); the program's 500 ms wait is inside both. The goal is Wayland / X11 ≤ 1.3
(medians). The handover is measured with the window on the screen, so the program's 500 ms
wait is inside it too (a hidden window skips it: bench_quick_capture measures that on X11;
Wayland tells a program nothing of minimising). Run from the build folder's environment,
inside a session bus:

    GLYPHWELL_BINARY=build/glyphwell \\
    GLYPHWELL_VIRTUAL_INPUT=build/tests/e2e/wayland/glyphwell_virtual_input \\
    dbus-run-session -- python3 bench/capture_latency.py [ROUNDS]
"""

import os
import statistics
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "tests" / "e2e"))

from harness import Accessibility, Program, XvfbDisplay, wait_until  # noqa: E402
from wayland_desktop import WaylandDesktop, WaylandProgram  # noqa: E402

BUTTON = "区域截图"
SIZE = (1280, 800)
POLL = 0.005


def poll_until(predicate, timeout=15):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if predicate():
            return time.monotonic()
        time.sleep(POLL)
    raise TimeoutError("no overlay")


def x11_rounds(rounds):
    times = []
    handovers = []
    with XvfbDisplay(screens=(SIZE,)) as display:
        program = Program(display)
        access = Accessibility(program)
        with program:
            program.start()
            button = access.find("push button", BUTTON)
            for _ in range(rounds):
                start = time.monotonic()
                button.queryAction().doAction(0)
                shown = poll_until(lambda: program.windows("^LayeredWindow$"))
                times.append(shown - start)
                display.xdotool("key", "Escape")
                wait_until(lambda: not program.windows("^LayeredWindow$") and program.windows("^Glyphwell"),
                            10, what="the main window")
                time.sleep(0.5)
            for _ in range(rounds):
                start = time.monotonic()
                program.run_again("--capture")
                shown = poll_until(lambda: program.windows("^LayeredWindow$"))
                handovers.append(shown - start)
                display.xdotool("key", "Escape")
                wait_until(lambda: not program.windows("^LayeredWindow$") and program.windows("^Glyphwell"),
                            10, what="the main window")
                time.sleep(0.5)
    return times, handovers


def wayland_rounds(rounds):
    times = []
    handovers = []
    with WaylandDesktop(outputs=(SIZE + (1,),)) as desktop:
        keys = desktop.virtual_input()
        with WaylandProgram(desktop) as program:
            program.start()
            program.find_button(BUTTON)
            for _ in range(rounds):
                start = time.monotonic()
                program.click_found_button()
                shown = poll_until(program.overlays)
                times.append(shown - start)
                keys.key(1)  # Esc
                wait_until(lambda: not program.overlays() and program.main_window(), 10,
                            what="the main window")
                time.sleep(0.5)
            for _ in range(rounds):
                start = time.monotonic()
                answer = program.run_again("--capture")
                if answer[0] != 0:
                    raise RuntimeError(f"--capture was not handed over: {answer}")
                shown = poll_until(program.overlays)
                handovers.append(shown - start)
                keys.key(1)  # Esc
                wait_until(lambda: not program.overlays() and program.main_window(), 10,
                            what="the main window")
                time.sleep(0.5)
    return times, handovers


def main():
    rounds = int(sys.argv[1]) if len(sys.argv) > 1 else 5
    os.environ.setdefault("GLYPHWELL_BINARY", str(Path(__file__).resolve().parents[1] / "build" / "glyphwell"))
    x11, x11_handovers = x11_rounds(rounds)
    wayland, wayland_handovers = wayland_rounds(rounds)
    for name, times in (("X11", x11), ("Wayland", wayland), ("X11 --capture", x11_handovers),
                        ("Wayland --capture", wayland_handovers)):
        print(f"{name:18} median {statistics.median(times) * 1000:6.0f} ms   "
              + " ".join(f"{t * 1000:.0f}" for t in times))
    print(f"Wayland / X11: {statistics.median(wayland) / statistics.median(x11):.2f} (goal ≤ 1.3)")


if __name__ == "__main__":
    main()
