"""Region capture on a real display: a known picture as the desktop, the button pressed
through the accessibility bus, the rectangle dragged with real pointer events, and the
preview read back from a screenshot, the way a person would look at it."""

import shutil
import tempfile
import time
import unittest
from pathlib import Path

from PIL import Image, ImageChops

from fixtures import Session, find_pattern_block, make_pattern, pattern_color, veiled
from harness import needs_window_manager, wait_until

SCREEN = (800, 600)
BUTTON = "区域截图"


class CaptureSession(Session):
    """The program, without keys or service, on a private display whose first screen (or,
    with `whole_desktop`, every screen) shows the pattern as its desktop. `empty_screen` is
    the screen before the program started: the desktop and any panels."""

    def __init__(self, test, screens=(SCREEN,), panel="top", whole_desktop=False):
        self.folder = Path(tempfile.mkdtemp(prefix="glyphwell-capture-"))
        test.addCleanup(shutil.rmtree, self.folder, ignore_errors=True)
        width, height = screens[0]  # the viewer shows it on the first screen
        if whole_desktop:
            width, height = sum(w for w, _ in screens), max(h for _, h in screens)
        super().__init__(test, screens=screens, service=False, panel=panel,
                         desktop=make_pattern(self.folder / "desktop.png", width, height))
        self.empty_screen = self.screenshot()
        self.start()
        self.main = self.window
        self.main_geometry = self.program.geometry(self.main)

    def screenshot_when(self, shows, timeout=20):
        """The first screenshot for which shows(screenshot) is true."""
        def shot_that_shows():
            shot = self.screenshot()
            return shot if shows(shot) else None

        return wait_until(shot_that_shows, timeout, interval=0.1, what="the expected picture on the screen")

    def wait_until_back(self):
        """The overlay is gone and the main window is back where it was."""
        window = super().wait_until_back()
        self.test.assertEqual(window, self.main)
        self.test.assertEqual(self.program.geometry(window), self.main_geometry)
        self.test.assertIsNone(self.program.process.poll())

    def screenshot(self):
        return Image.open(self.display.screenshot(self.folder / f"shot-{time.monotonic_ns()}.png")).convert("RGB")

    def find_preview(self, left, top, width, height):
        """Where the picture of the pattern's rectangle is shown inside the main window,
        waiting up to 20 s for the window, back after the overlay, to paint it. The place is
        None when it never shows."""
        last = {}

        def shown():
            last["shot"], place = self.search_preview(left, top, width, height)
            return place

        try:
            place = wait_until(shown, 20, interval=0.2, what="the preview")
        except TimeoutError:
            place = None
        return last["shot"], place

    def search_preview(self, left, top, width, height):
        shot = self.screenshot()
        return shot, find_pattern_block(shot, left, top, width, height, within=self.main_geometry)


    def find_picture(self, expected, timeout=20):
        """Where the picture (an RGB image) is shown inside the main window, pixel for
        pixel, waiting for the window to paint it; None when it never shows."""
        rows = [expected.crop((0, y, expected.width, y + 1)).tobytes() for y in range(expected.height)]

        def shown():
            shot = self.screenshot()
            x0, y0, w0, h0 = self.main_geometry
            data, stride = shot.tobytes(), shot.width * 3
            start = data.find(rows[0], y0 * stride)
            while start >= 0 and start < (y0 + h0) * stride:
                y, x = divmod(start // 3, shot.width)
                if start % 3 == 0 and x0 <= x <= x0 + w0 - expected.width and all(
                        data[(y + row) * stride + x * 3:(y + row) * stride + (x + expected.width) * 3]
                        == rows[row] for row in range(1, expected.height)):
                    return (x, y)
                start = data.find(rows[0], start + 1)
            return None

        try:
            return wait_until(shown, timeout, interval=0.2, what="the picture in the preview")
        except TimeoutError:
            return None


def veiled_picture(picture):
    """The picture as the overlay shows it, under its veil."""
    return picture.point(lambda channel: (channel * 105 + 127) // 255)


# The screens, and where a window manager's panel lies (without one, no panel).
COVERED_LAYOUTS = {
    "one screen, panel at the top": (((800, 600),), "top"),
    "one screen, panel at the bottom": (((800, 600),), "bottom"),
    "two screens, panels at the top": (((800, 600), (640, 480)), "top"),
    "two screens, panels at the bottom": (((800, 600), (640, 480)), "bottom"),
}
CORNER = (120, 60)  # the size of the selections dragged from the screens' corners


class OverlayCoversTheScreens(unittest.TestCase):
    """The overlay lies over every screen exactly, whatever a window manager and its panels
    would do with a window: every pixel is the screen as it was, at its own place, under the
    veil (panels included), and a drag from each corner pixel of each screen, under a panel
    too, captures the screen's own pixels there."""

    def check_covered(self, screens, panel):
        session = CaptureSession(self, screens=screens, panel=panel, whole_desktop=True)
        width, height = session.display.root_size()
        overlay = session.open_overlay()
        self.assertEqual(session.program.geometry(overlay), (0, 0, width, height))
        expected = veiled_picture(session.empty_screen)
        try:
            session.screenshot_when(lambda shot: shot.tobytes() == expected.tobytes())
        except TimeoutError:
            shot = session.screenshot()
            self.fail(f"the overlay differs from the veiled screen within "
                      f"{ImageChops.difference(shot, expected).getbbox()}")
        session.display.xdotool("key", "Escape")
        session.wait_until_back()

        left = 0
        for screen_width, screen_height in screens:
            right, bottom = left + screen_width - 1, screen_height - 1  # the last pixels
            for start, end in (((left, 0), (left + CORNER[0], CORNER[1])),
                               ((right, bottom), (right - CORNER[0], bottom - CORNER[1]))):
                session.open_overlay()
                session.display.drag(start, end)
                session.wait_until_back()
                box = (min(start[0], end[0]), min(start[1], end[1]),
                       max(start[0], end[0]), max(start[1], end[1]))
                self.assertIsNotNone(session.find_picture(session.empty_screen.crop(box)),
                                     f"no preview of the screen's pixels in {box} (dragged from {start})")
            left += screen_width

    def test_one_screen_panel_at_the_top(self):
        self.check_covered(*COVERED_LAYOUTS["one screen, panel at the top"])

    @needs_window_manager
    def test_one_screen_panel_at_the_bottom(self):
        self.check_covered(*COVERED_LAYOUTS["one screen, panel at the bottom"])

    def test_two_screens_panels_at_the_top(self):
        self.check_covered(*COVERED_LAYOUTS["two screens, panels at the top"])

    @needs_window_manager
    def test_two_screens_panels_at_the_bottom(self):
        self.check_covered(*COVERED_LAYOUTS["two screens, panels at the bottom"])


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
        session = CaptureSession(self)
        overlay = session.open_overlay()
        self.assertEqual(session.program.geometry(overlay), (0, 0) + SCREEN)
        seen = {}
        white = (255, 255, 255)

        def framed(shot):  # the frame has reached the last corner the pointer moved to
            return shot.getpixel((301, 251)) == white and shot.getpixel((300, 150)) == white

        session.display.drag((100, 100), (300, 250),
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
        session = CaptureSession(self)
        session.open_overlay()
        session.display.drag((300, 250), (100, 100))
        session.wait_until_back()
        self.assert_preview_is(session, 100, 100, 200, 150)

    def test_escape_click_and_line_capture_nothing(self):
        session = CaptureSession(self)
        session.open_overlay()
        session.display.drag((40, 30), (120, 90))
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
            session.display.drag(start, end)
            session.wait_until_back()
            self.assertEqual(self.assert_preview_is(session, 40, 30, 80, 60), place)
        self.assertEqual(session.access.dialogs(), [])

    def test_escape_held_at_the_release_says_esc_and_captures_nothing(self):
        session = CaptureSession(self)
        session.open_overlay()
        session.display.drag((40, 30), (120, 90))
        session.wait_until_back()
        place = self.assert_preview_is(session, 40, 30, 80, 60)

        # Esc goes down before the overlay appears, so the overlay never sees it typed.
        session.access.press(BUTTON)
        session.display.xdotool("keydown", "Escape")
        try:
            session.program.wait_for_window("^LayeredWindow$", timeout=15)
            session.wait_for_veil()
            session.display.drag((100, 100), (300, 250))
            # The overlay is a dialog too: wait for the message box by its title.
            boxes = wait_until(
                lambda: [d for d in session.access.dialogs() if d[0] == "Glyphwell"], 10,
                what="the message box")
        finally:
            session.display.xdotool("keyup", "Escape")
        self.assertEqual([(title, [text for text in labels if text]) for title, labels in boxes],
                         [("Glyphwell", ["esc"])])  # no icon: its label is empty
        self.assertTrue(session.program.windows("^LayeredWindow$"))  # open until the box is closed
        # Above the overlay, where a window manager stacks it beneath, and with the keyboard.
        self.assert_box_on_screen(session)
        session.display.xdotool("key", "Return")
        session.wait_until_back()
        self.assertEqual(self.assert_preview_is(session, 40, 30, 80, 60), place)

    def assert_box_on_screen(self, session):
        """The message box titled Glyphwell is seen on the screen: its pixels are not the
        overlay's."""
        access = session.access
        box = wait_until(lambda: next((node for role in ("dialog", "alert") for node in access.find_all(role)
                                       if node.name == "Glyphwell"), None), 10, what="the message box")
        extents = box.queryComponent().getExtents(access.pyatspi.DESKTOP_COORDS)
        place = (extents.x, extents.y, extents.x + extents.width, extents.y + extents.height)
        overlay_look = veiled_picture(session.empty_screen).crop(place).tobytes()
        try:
            wait_until(lambda: session.screenshot().crop(place).tobytes() != overlay_look, 10, interval=0.2,
                       what="the message box on the screen")
        except TimeoutError:
            self.fail(f"the message box at {place} is hidden beneath the overlay")

    def test_two_screens_give_an_overlay_of_the_summed_width_and_the_larger_height(self):
        session = CaptureSession(self, screens=((800, 600), (640, 480)))
        overlay = session.open_overlay()
        self.assertEqual(session.program.geometry(overlay), (0, 0, 1440, 600))
        session.display.xdotool("key", "Escape")
        session.wait_until_back()


if __name__ == "__main__":
    unittest.main()
