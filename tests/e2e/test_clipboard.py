"""Pasting from the real X clipboard: a PNG placed by xclip, text, a file list, nothing, and a
picture that does not decode. The preview is read off the screen."""

import tempfile
import unittest
from pathlib import Path

from PIL import Image

from fixtures import PICTURE_SIZE, make_picture, picture_on_screen
from harness import Accessibility, Clipboard, Program, XvfbDisplay, wait_until

NO_PICTURE = "剪贴板中没有图片!"


class Paste(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory(prefix="glyphwell-clip-")
        self.addCleanup(self.folder.cleanup)
        self.picture = make_picture(Path(self.folder.name) / "picture.png")
        self.display = XvfbDisplay().__enter__()
        self.addCleanup(self.display.__exit__, None, None, None)
        self.clipboard = Clipboard(self.display)
        self.addCleanup(self.clipboard.clear)
        self.program = Program(self.display)
        self.addCleanup(self.program.cleanup)
        self.access = Accessibility(self.program)
        self.program.start()

    def shown_picture(self):
        return picture_on_screen(self.display, self.folder.name)

    def paste_and_wait_for_picture(self):
        self.access.press("粘贴图片")

        def whole_block():
            shown = self.shown_picture()
            return shown if None not in shown else None

        return wait_until(whole_block, 10, interval=0.2, what="the pasted picture")

    def assert_whole_picture(self, shown):
        width, height = PICTURE_SIZE
        left, right = shown
        self.assertEqual(left[2] - left[0] + 1, width // 2)
        self.assertEqual(left[3] - left[1] + 1, height)
        self.assertEqual(left[4], width // 2 * height)  # a solid block, nothing else that colour
        self.assertEqual((right[0], right[1]), (left[2] + 1, left[1]))
        self.assertEqual(right[4], (width - width // 2) * height)

    def test_png_pastes_twice_alike_and_stays_on_the_clipboard(self):
        self.clipboard.offer(self.picture.read_bytes(), "image/png")
        self.assertEqual(self.shown_picture(), (None, None))  # nothing before the paste
        first = self.paste_and_wait_for_picture()
        self.assert_whole_picture(first)

        self.access.press_handled("粘贴图片")  # the paste has run, or its message box is open
        self.assertEqual(self.access.dialogs(), [])
        self.assertEqual(self.shown_picture(), first)

        self.assertIn("image/png", self.clipboard.targets())
        out = self.clipboard.read("image/png")
        self.assertEqual(out, self.picture.read_bytes())

    def test_no_picture_on_the_clipboard_says_so_and_keeps_the_preview(self):
        self.clipboard.offer(self.picture.read_bytes(), "image/png")
        before = self.paste_and_wait_for_picture()
        cases = [
            ("text only", "some text".encode(), None),
            ("a file list", f"file://{self.picture}\r\n".encode(), "text/uri-list"),
            ("nothing at all", None, None),
        ]
        for name, data, target in cases:
            with self.subTest(name):
                if data is None:
                    self.clipboard.clear()
                    wait_until(lambda: not self.clipboard.targets(), 10, what="an empty clipboard")
                else:
                    self.clipboard.offer(data, target)
                self.access.press("粘贴图片")
                title, labels = self.access.wait_for_dialog()
                self.assertEqual(title, "Glyphwell")
                self.assertIn(NO_PICTURE, labels)
                self.access.close_dialog("确定")
                wait_until(lambda: not self.access.dialogs(), 10, what="the box to close")
                self.assertEqual(self.shown_picture(), before)

    def test_picture_that_does_not_decode_is_reported(self):
        self.clipboard.offer(self.picture.read_bytes(), "image/png")
        before = self.paste_and_wait_for_picture()
        self.clipboard.offer(b"\x89PNG\r\n\x1a\n not really a picture", "image/png")
        self.access.press("粘贴图片")
        title, labels = self.access.wait_for_dialog()
        self.assertEqual(title, "Glyphwell")
        self.assertIn("Unsupported clipboard format.", labels)
        self.access.close_dialog("确定")
        wait_until(lambda: not self.access.dialogs(), 10, what="the report to close")
        self.assertEqual(self.shown_picture(), before)
        self.assertIsNone(self.program.process.poll())

    def test_picture_beyond_the_pixel_bound_is_reported_as_too_large(self):
        self.clipboard.offer(self.picture.read_bytes(), "image/png")
        before = self.paste_and_wait_for_picture()
        huge = Path(self.folder.name) / "huge.png"
        Image.new("1", (10000, 10000), 1).save(huge)  # 10^8 pixels in a few kilobytes
        self.clipboard.offer(huge.read_bytes(), "image/png")
        self.access.press("粘贴图片")
        title, labels = self.access.wait_for_dialog()
        self.assertEqual(title, "Glyphwell")
        # As a file says it.
        self.assertIn("图片太大（10000 × 10000 像素），最多可打开 67108864 像素、每边 1000000 像素.",
                      labels)
        self.access.close_dialog("确定")
        wait_until(lambda: not self.access.dialogs(), 10, what="the report to close")
        self.assertEqual(self.shown_picture(), before)
        self.assertIsNone(self.program.process.poll())


if __name__ == "__main__":
    unittest.main()
