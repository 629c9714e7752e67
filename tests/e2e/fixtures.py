"""What the end-to-end tests share: the test service's paths and the token it hands out,
the keys and the Config.ini that holds them, the pattern desktop, the recogniser's text
corpus, and `Session`: the real program on a private display with the test service
standing in for the cloud service."""

import io
import json
import re
import sys
import tempfile
from pathlib import Path

from PIL import Image, ImageChops

from harness import Accessibility, Clipboard, Program, XvfbDisplay, wait_until
from ocr_service_client import OcrTestService

ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "tests" / "localocr"))
import make_corpus  # noqa: E402

# The recogniser's text corpus: lines to render as a picture, and how well a reading matches.
CAPTURE_LINES = make_corpus.CAPTURE_LINES
accuracy = make_corpus.accuracy
render = make_corpus.render
dense_page = make_corpus.dense_page  # a page of small text too dense to read within the limit

# The test service's paths, as the cloud service names them.
TOKEN_PATH = "/oauth/2.0/token"
GENERAL = "/rest/2.0/ocr/v1/general_basic"
HANDWRITING = "/rest/2.0/ocr/v1/handwriting"

API_KEY = "Ab3dEf6hIj9kLm2nOp5qRs8t"
SECRET_KEY = "Zy1xWv4uTs7rQp0oNm3lKj6iHg9fEd2c"
# The settings file beside the program, as a user writes it: with keys the cloud service
# reads the pictures, without it the built-in recogniser does.
CONFIG = f"[参数]\r\nAppID={API_KEY}\r\nSecretKey={SECRET_KEY}\r\n"
TOKEN = "24.6d5a1bTokenForTests.2592000.1572580800.282335-17000000"
NEW_TOKEN = "24.93c7e2RenewedToken.2592000.1575172800.282335-17000000"


def token_body(token=TOKEN, **fields):
    """The token reply's body: {"access_token": token} and any further fields."""
    return json.dumps({"access_token": token, **fields}, separators=(",", ":"))


def project_version():
    """The program's version as project(VERSION) in the top CMakeLists.txt types it."""
    text = (ROOT / "CMakeLists.txt").read_text(encoding="utf-8")
    return re.search(r"^project\(Glyphwell VERSION ([0-9.]+)", text, re.M).group(1)


# -- the pattern desktop -------------------------------------------------------------------

def pattern_color(x, y):
    """A colour that no other pixel of the pattern has: its place can be read back."""
    return (x & 0xFF, y & 0xFF, 0x40 | ((x >> 8) << 3) | (y >> 8))


def make_pattern(path, width, height):
    """The pattern as a PNG file: every pixel in its pattern_color, made row by row."""
    red = bytes(x & 0xFF for x in range(width)) * height
    green = b"".join(bytes([y & 0xFF]) * width for y in range(height))
    blue_rows = {high: bytes(0x40 | ((x >> 8) << 3) | high for x in range(width))
                 for high in range(height // 256 + 1)}
    blue = b"".join(blue_rows[y >> 8] for y in range(height))
    channels = [Image.frombytes("L", (width, height), data) for data in (red, green, blue)]
    Image.merge("RGB", channels).save(path)
    return path


def pattern_block(left, top, width, height):
    """The pattern's pixels in a rectangle, row by row."""
    return [pattern_color(left + x, top + y) for y in range(height) for x in range(width)]


def find_pattern_block(shot, left, top, width, height, within=None, skip=None):
    """Where the pattern's rectangle (left, top, width, height) shows in the RGB screenshot,
    exactly: the first (x, y), row by row, with the block lying inside `within` ((x, y,
    width, height), the whole shot by default), other than `skip`; None when it shows
    nowhere. Byte searches, not a loop over pixels: a screenshot is read in milliseconds
    even on a loaded machine, so a wait for the preview is not spent in the search."""
    x0, y0, w0, h0 = within or (0, 0, shot.width, shot.height)
    right, bottom = min(x0 + w0, shot.width), min(y0 + h0, shot.height)
    data, stride = shot.tobytes(), 3 * shot.width
    rows = [bytes(channel for color in pattern_block(left, top + row, width, 1) for channel in color)
            for row in range(height)]
    for y in range(y0, bottom - height + 1):
        line = data[y * stride + 3 * x0:y * stride + 3 * right]
        at = line.find(rows[0])
        while at != -1:
            x = x0 + at // 3
            if at % 3 == 0 and (x, y) != skip and all(
                    data[(y + row) * stride + 3 * x:(y + row) * stride + 3 * (x + width)] == rows[row]
                    for row in range(1, height)):
                return x, y
            at = line.find(rows[0], at + 1)
    return None


def veiled(color):
    """A colour seen through the capture overlay's black veil of 150/255."""
    return tuple((channel * 105 + 127) // 255 for channel in color)


# A point every overlay covers, away from any selection the tests drag.
VEIL_PROBE = (700, 500)


# -- a session of the program --------------------------------------------------------------

def pattern_png():
    """A 7×5 picture whose every pixel differs, so that any shift or flip shows; and its
    PNG file."""
    picture = Image.new("RGB", (7, 5))
    for y in range(5):
        for x in range(7):
            picture.putpixel((x, y), (30 * x + 10, 40 * y + 20, (x * 5 + y * 11) % 256))
    data = io.BytesIO()
    picture.save(data, "PNG")
    return picture, data.getvalue()


class Session:
    """One private display, the test service, the program with the keys' Config.ini (or
    the given files) pointed at the service, the clipboard and the accessibility bus.
    Everything it starts is stopped by the test's clean-ups.

    screens: the display's screens, (width, height) each, side by side; desktop: a picture file shown beneath the
    program before it starts, for captures; service=False: no test service (and no keys
    unless files are given); image_limits: the service refuses pictures as the cloud does;
    panel: the edge of the window manager's panel, where one runs (window_managers.py).
    """

    def __init__(self, test, files=None, screens=((1280, 800),), desktop=None, service=True,
                 image_limits=False, panel="top"):
        self.test = test
        self.display = XvfbDisplay(screens=screens, panel=panel).__enter__()
        test.addCleanup(self.display.__exit__)
        self.desktop = None
        if desktop:
            self.display.run("xset", "r", "off")  # a held key must not repeat into the overlay
            viewer = self.display.show_picture(desktop)
            test.addCleanup(viewer.wait, 5)
            test.addCleanup(viewer.terminate)
            with Image.open(desktop) as picture:
                self.desktop = picture.convert("RGB")
        self.service = None
        environment = {}
        if service:
            self.service = OcrTestService(image_limits=image_limits)
            test.addCleanup(self.service.stop)
            environment = self.service.environment()
        if files is None:
            files = {"Config.ini": CONFIG} if service else {}
        self.program = Program(self.display, files=files, extra_env=environment)
        test.addCleanup(self.program.cleanup)
        self.access = Accessibility(self.program)
        self.clipboard = Clipboard(self.display)
        test.addCleanup(self.clipboard.clear)
        self.window = None

    def start(self):
        self.program.start()
        self.window = self.program.main_window()
        return self

    # -- pictures in --------------------------------------------------------------------

    def paste_pattern(self):
        """Pastes pattern_png() from the clipboard; returns the picture once it shows."""
        picture, png = pattern_png()
        self.clipboard.offer(png, "image/png")
        self.access.press("粘贴图片")
        wait_until(lambda: self.shows(picture), 10, interval=0.1, what="the pasted picture")
        return picture

    def paste(self, picture):
        """Offers the picture as a PNG file on the clipboard and presses paste."""
        data = io.BytesIO()
        picture.save(data, "PNG", compress_level=1)
        self.clipboard.offer(data.getvalue(), "image/png")
        self.access.press("粘贴图片")

    def shows(self, picture):
        """The picture's top row is somewhere on the screen, pixel for pixel."""
        row = b"".join(bytes(picture.getpixel((x, 0))) for x in range(picture.width))
        with tempfile.TemporaryDirectory(prefix="glyphwell-shot-") as folder:
            with Image.open(self.display.screenshot(f"{folder}/screen.png")) as shot:
                return row in shot.convert("RGB").tobytes()

    def open_overlay(self):
        """Presses the capture button; returns the overlay window once its veiled desktop
        is on the screen (and the main window is gone)."""
        self.access.press("区域截图")
        overlay = self.program.wait_for_window("^LayeredWindow$", timeout=15)
        wait_until(lambda: not self.program.windows("^Glyphwell"), 10, what="the main window to go")
        self.wait_for_veil()
        return overlay

    def wait_for_veil(self):
        """Until the overlay's darkened desktop is on the screen, not just its window."""
        expected = [veiled(self.desktop.getpixel(VEIL_PROBE))]
        wait_until(lambda: self.display.pixels([VEIL_PROBE]) == expected, 15, interval=0.1,
                   what="the veiled desktop")

    def wait_until_back(self):
        """The overlay is gone and the main window is back."""
        wait_until(lambda: not self.program.windows("^LayeredWindow$"), 20, what="the overlay to close")
        return self.program.main_window(timeout=20)

    def capture(self, start, end):
        """Drags a rectangle on the desktop from start to end with the capture overlay; the
        picture is the preview's once the main window is back."""
        self.open_overlay()
        self.display.drag(start, end)
        self.wait_until_back()

    # -- recognition and its result ---------------------------------------------------------

    def recognise(self):
        """Presses "开始识别" and returns once its click has run: a wait for the end that
        follows then cannot see the status of the press before."""
        self.access.press_handled("开始识别")

    def status(self):
        """The status bar's text."""
        bar = self.access.find("status bar")
        labels = [node for node in self.access.walk(bar) if node.getRoleName() == "label"]
        return labels[0].name if labels else ""

    def wait_for_status(self, text, timeout=30):
        """Until the recognition button is enabled again and the status bar reads text."""
        def reached():
            button = self.access.find("push button", "开始识别")
            enabled = button.getState().contains(self.access.pyatspi.STATE_ENABLED)
            return enabled and self.status() == text
        wait_until(reached, timeout, interval=0.1, what=f"the status {text!r}")

    def wait_idle(self, timeout=30):
        """Until the recognition has ended: the button enabled, the status "..."."""
        self.wait_for_status("...", timeout)

    def result_text(self):
        """Selects everything in the result box, copies it, and reads the X clipboard."""
        self.clipboard.clear()
        memo = self.access.find("text", "识别结果")
        memo.queryComponent().grabFocus()

        def copied():
            # Pressed again until the copy arrives: the keys reach the box only once it
            # has the focus, which the accessibility bus does not report.
            self.display.xdotool("key", "--clearmodifiers", "ctrl+a")
            self.display.xdotool("key", "--clearmodifiers", "ctrl+c")
            return "UTF8_STRING" in self.clipboard.targets()

        # An empty result copies nothing, and the clipboard stays without an owner.
        if self.access.text(memo):
            wait_until(copied, 10, interval=0.2, what="the copied result on the clipboard")
        return self.clipboard.read(check=False).decode()

    def requests(self, path=None):
        """The requests the test service received (for path only, if given), oldest first."""
        return [r for r in self.service.requests() if path is None or r["path"] == path]


# ---------------------------------------------------------------- a picture to find on the screen

# Two colours that nothing else on the window uses, side by side: the preview must show
# exactly this block, at the picture's own size.
LEFT_COLOUR = (255, 0, 128)
RIGHT_COLOUR = (17, 201, 59)
PICTURE_SIZE = (120, 80)


def make_picture(path, flipped=False, **options):
    """The picture in the format its name says; `flipped`: the two colours swapped, so that
    a new picture is told from the old one on the screen. WebP should be saved lossless."""
    width, height = PICTURE_SIZE
    picture = Image.new("RGB", PICTURE_SIZE, LEFT_COLOUR if flipped else RIGHT_COLOUR)
    picture.paste(RIGHT_COLOUR if flipped else LEFT_COLOUR, (0, 0, width // 2, height))
    picture.save(path, **options)
    return path


def picture_on_screen(display, folder):
    """(left box, right box) of the two colours on the screen: (x0, y0, x1, y1, count) each,
    with inclusive corners, or None for a colour that is not shown."""
    with Image.open(display.screenshot(Path(folder) / "screen.png")) as screen:
        shot = screen.convert("RGB")
    boxes = []
    for colour in (LEFT_COLOUR, RIGHT_COLOUR):
        red, green, blue = ImageChops.difference(shot, Image.new("RGB", shot.size, colour)).split()
        largest = ImageChops.lighter(ImageChops.lighter(red, green), blue)
        mask = largest.point(lambda value: 255 if value == 0 else 0)
        box = mask.getbbox()
        boxes.append((box[0], box[1], box[2] - 1, box[3] - 1, mask.histogram()[255]) if box else None)
    return tuple(boxes)
