"""Region capture on a real display: a known picture as the desktop, the button pressed
through the accessibility bus, the rectangle dragged with real pointer events, and the
preview read back from a screenshot, the way a person would look at it."""

import shutil
import tempfile
import time
import unittest
from pathlib import Path

from PIL import Image

from harness import Accessibility, Program, XvfbDisplay, _wait_until

SCREEN = (800, 600)
BUTTON = "区域截图"
# A point every overlay covers, away from any selection the tests drag.
VEIL_PROBE = (700, 500)


def pattern_color(x, y):
    """A colour that no other pixel of the picture has: its place can be read back."""
    return (x & 0xFF, y & 0xFF, 0x40 | ((x >> 8) << 3) | (y >> 8))


def make_pattern(path, width, height):
    picture = Image.new("RGB", (width, height))
    picture.putdata([pattern_color(x, y) for y in range(height) for x in range(width)])
    picture.save(path)
    return path


def veiled(color):
    """A colour seen through the overlay's black veil of 150/255."""
    return tuple((channel * 105 + 127) // 255 for channel in color)


def block_at(screenshot, left, top, width, height):
    return [screenshot.getpixel((left + x, top + y)) for y in range(height) for x in range(width)]


def pattern_block(left, top, width, height):
    return [pattern_color(left + x, top + y) for y in range(height) for x in range(width)]


class CaptureSession:
    """The program on a private display showing the pattern as its desktop."""

    def __init__(self, test, screens=(SCREEN,)):
        self.test = test
        self.folder = Path(tempfile.mkdtemp(prefix="glyphwell-capture-"))
        self.display = XvfbDisplay(screens=screens)
        self.program = None
        self.viewer = None

    def __enter__(self):
        self.display.__enter__()
        self.display.run("xset", "r", "off")  # a held key must not repeat into the overlay
        width, height = self.display_size()
        self.viewer = self.display.show_picture(make_pattern(self.folder / "desktop.png", width, height))
        self.program = Program(self.display)
        self.access = Accessibility(self.program)
        self.program.start()
        self.main = self.program.main_window()
        self.main_geometry = self.program.geometry(self.main)
        return self

    def __exit__(self, *exc):
        if self.program:
            self.program.cleanup()
        if self.viewer:
            self.viewer.terminate()
            self.viewer.wait(5)
        self.display.__exit__(*exc)
        shutil.rmtree(self.folder, ignore_errors=True)

    def display_size(self):
        width, height = self.display.xdotool("getdisplaygeometry").split()
        return int(width), int(height)

    def open_overlay(self):
        """Presses the button; returns the overlay window once it is on the screen."""
        self.access.press(BUTTON)
        overlay = self.program.wait_for_window("^LayeredWindow$", timeout=15)
        _wait_until(lambda: not self.program.windows("^Glyphwell"), 5, what="the main window to go")
        self.wait_for_veil()
        return overlay

    def wait_for_veil(self):
        """Until the overlay's darkened desktop is on the screen, not just its window."""
        _wait_until(lambda: self.display.pixels([VEIL_PROBE]) == [veiled(pattern_color(*VEIL_PROBE))],
                    10, interval=0.1, what="the veiled desktop")

    def screenshot_when(self, shows, timeout=10):
        """The first screenshot for which shows(screenshot) is true."""
        def shot_that_shows():
            shot = self.screenshot()
            return shot if shows(shot) else None

        return _wait_until(shot_that_shows, timeout, interval=0.1, what="the expected picture on the screen")

    def drag(self, start, end, steps=6, while_held=None):
        # --sync: each move returns once the pointer is there.
        xdotool = self.display.xdotool
        xdotool("mousemove", "--sync", *start)
        xdotool("mousedown", 1)
        for step in range(1, steps + 1):
            x = start[0] + (end[0] - start[0]) * step // steps
            y = start[1] + (end[1] - start[1]) * step // steps
            xdotool("mousemove", "--sync", x, y)
        if while_held:
            while_held()
        xdotool("mouseup", 1)

    def wait_until_back(self):
        """The overlay is gone and the main window is back where it was."""
        _wait_until(lambda: not self.program.windows("^LayeredWindow$"), 10, what="the overlay to close")
        window = self.program.main_window(timeout=10)
        self.test.assertEqual(window, self.main)
        self.test.assertEqual(self.program.geometry(window), self.main_geometry)
        self.test.assertIsNone(self.program.process.poll())

    def screenshot(self):
        return Image.open(self.display.screenshot(self.folder / f"shot-{time.monotonic_ns()}.png")).convert("RGB")

    def find_preview(self, left, top, width, height):
        """Where the picture of the pattern's rectangle is shown inside the main window,
        waiting up to 10 s for the window, back after the overlay, to paint it. The place is
        None when it never shows."""
        deadline = time.monotonic() + 10
        while True:
            shot, place = self.search_preview(left, top, width, height)
            if place or time.monotonic() >= deadline:
                return shot, place
            time.sleep(0.2)

    def search_preview(self, left, top, width, height):
        shot = self.screenshot()
        x0, y0, w0, h0 = self.main_geometry
        wanted = pattern_color(left, top)
        expected = pattern_block(left, top, width, height)
        for y in range(y0, min(y0 + h0, shot.height) - height + 1):
            for x in range(x0, min(x0 + w0, shot.width) - width + 1):
                if shot.getpixel((x, y)) == wanted and block_at(shot, x, y, width, height) == expected:
                    return shot, (x, y)
        return shot, None


class RegionCapture(unittest.TestCase):
    def assert_preview_is(self, session, left, top, width, height):
        shot, place = session.find_preview(left, top, width, height)
        self.assertIsNotNone(place, f"no preview of the {width}×{height} rectangle at ({left}, {top})")
        x, y = place
        # Exactly that size: the pixels just right of and below it are not the pattern's.
        right = [shot.getpixel((x + width, y + row)) for row in range(height)]
        below = [shot.getpixel((x + column, y + height)) for column in range(width)]
        self.assertNotEqual(right, [pattern_color(left + width, top + row) for row in range(height)])
        self.assertNotEqual(below, [pattern_color(left + column, top + height) for column in range(width)])
        return place

    def test_drag_captures_exactly_the_rectangle_without_veil_or_frame(self):
        with CaptureSession(self) as session:
            overlay = session.open_overlay()
            self.assertEqual(session.program.geometry(overlay), (0, 0) + SCREEN)
            seen = {}
            white = (255, 255, 255)

            def framed(shot):  # the frame has reached the last corner the pointer moved to
                return shot.getpixel((301, 251)) == white and shot.getpixel((300, 150)) == white

            session.drag((100, 100), (300, 250),
                         while_held=lambda: seen.update(shot=session.screenshot_when(framed)))
            session.wait_until_back()
            self.assert_preview_is(session, 100, 100, 200, 150)

            # While the button was held: the selection clear inside a white frame two pixels
            # wide just outside it, and the rest of the screen darkened.
            white = (255, 255, 255)
            for (x, y), expected in {
                    (100, 100): pattern_color(100, 100), (299, 249): pattern_color(299, 249),
                    (200, 175): pattern_color(200, 175),
                    (99, 150): white, (98, 150): white, (300, 150): white, (301, 150): white,
                    (200, 99): white, (200, 98): white, (200, 250): white, (200, 251): white,
                    (98, 98): white, (301, 251): white,
                    (97, 150): veiled(pattern_color(97, 150)),
                    (302, 150): veiled(pattern_color(302, 150)),
                    (200, 97): veiled(pattern_color(200, 97)),
                    (200, 252): veiled(pattern_color(200, 252)),
                    (700, 500): veiled(pattern_color(700, 500))}.items():
                self.assertEqual(seen["shot"].getpixel((x, y)), expected, f"at ({x}, {y})")

    def test_drag_from_bottom_right_to_top_left_gives_the_same_picture(self):
        with CaptureSession(self) as session:
            session.open_overlay()
            session.drag((300, 250), (100, 100))
            session.wait_until_back()
            self.assert_preview_is(session, 100, 100, 200, 150)

    def test_escape_click_and_line_capture_nothing(self):
        with CaptureSession(self) as session:
            session.open_overlay()
            session.drag((40, 30), (120, 90))
            session.wait_until_back()
            place = self.assert_preview_is(session, 40, 30, 80, 60)

            session.open_overlay()
            session.display.xdotool("key", "Escape")
            session.wait_until_back()
            self.assertEqual(self.assert_preview_is(session, 40, 30, 80, 60), place)

            for start, end in (((200, 200), (200, 200)),    # a click
                               ((200, 200), (350, 200)),    # a horizontal line
                               ((200, 200), (200, 320))):   # a vertical line
                session.open_overlay()
                session.drag(start, end)
                session.wait_until_back()
                self.assertEqual(self.assert_preview_is(session, 40, 30, 80, 60), place)
            self.assertEqual(session.access.dialogs(), [])

    def test_escape_held_at_the_release_says_esc_and_captures_nothing(self):
        with CaptureSession(self) as session:
            session.open_overlay()
            session.drag((40, 30), (120, 90))
            session.wait_until_back()
            place = self.assert_preview_is(session, 40, 30, 80, 60)

            # Esc goes down before the overlay appears, so the overlay never sees it typed.
            session.access.press(BUTTON)
            session.display.xdotool("keydown", "Escape")
            try:
                session.program.wait_for_window("^LayeredWindow$", timeout=15)
                session.wait_for_veil()
                session.drag((100, 100), (300, 250))
                # The overlay is a dialog too: wait for the message box by its title.
                boxes = _wait_until(
                    lambda: [d for d in session.access.dialogs() if d[0] == "Glyphwell"], 10,
                    what="the message box")
            finally:
                session.display.xdotool("keyup", "Escape")
            self.assertEqual([(title, [text for text in labels if text]) for title, labels in boxes],
                             [("Glyphwell", ["esc"])])  # no icon: its label is empty
            self.assertTrue(session.program.windows("^LayeredWindow$"))  # open until the box is closed
            session.access.close_dialog("OK")
            session.wait_until_back()
            self.assertEqual(self.assert_preview_is(session, 40, 30, 80, 60), place)

    def test_two_screens_give_an_overlay_of_the_summed_width_and_the_larger_height(self):
        with CaptureSession(self, screens=((800, 600), (640, 480))) as session:
            overlay = session.open_overlay()
            self.assertEqual(session.program.geometry(overlay), (0, 0, 1440, 600))
            session.display.xdotool("key", "Escape")
            session.wait_until_back()


if __name__ == "__main__":
    unittest.main()
