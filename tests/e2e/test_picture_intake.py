"""Pictures brought in the ways users expect besides the two buttons: dropped from another X
client (our own XDND source, xdnd_source.py, as a file manager or a browser drags), Ctrl+V
with a bitmap and with a file list copied in a file manager, Ctrl+O, `glyphwell FILE` with
and without a running instance; and Qt's own Chinese texts (确定, 打开, 取消) read back
through AT-SPI. The preview is read off the screen."""

import subprocess
import tempfile
import unittest
import urllib.parse
from pathlib import Path

from fixtures import PICTURE_SIZE, make_picture, picture_on_screen
from harness import Accessibility, Clipboard, Program, XvfbDisplay, wait_until

XDND_SOURCE = Path(__file__).with_name("xdnd_source.py")
PYTHON = "/usr/bin/python3"  # the one with python3-xlib
NOT_A_PICTURE = "不是图片文件（可以打开 JPEG、PNG、GIF、BMP、WebP 和 TIFF 图片）."


def uri_of(path):
    return "file://" + urllib.parse.quote(str(path))


class PictureIntake:
    """What the case classes below share: the program on its own display, a folder for the
    pictures, and the ways to look at the preview and the message boxes."""

    def setUp(self):
        self.folder = Path(tempfile.mkdtemp(prefix="glyphwell-intake-"))
        self.addCleanup(subprocess.run, ["rm", "-rf", str(self.folder)])
        self.display = XvfbDisplay().__enter__()
        self.addCleanup(self.display.__exit__, None, None, None)
        self.clipboard = Clipboard(self.display)
        self.addCleanup(self.clipboard.clear)
        self.program = Program(self.display)
        self.addCleanup(self.program.cleanup)
        self.access = Accessibility(self.program)  # before the program starts

    def start(self, *arguments, wait=True):
        self.program.start(wait=wait, arguments=arguments)

    def shown(self):
        return picture_on_screen(self.display, self.folder)

    def wait_for_picture(self, flipped=False, what="the picture in the preview"):
        """The two-colour picture whole in the preview, in the order `flipped` says."""

        def whole():
            left, right = self.shown()
            if left is None or right is None:
                return None
            if (left[0] > right[0]) != flipped:
                return None
            return left, right

        left, right = wait_until(whole, 15, interval=0.2, what=what)
        width, height = PICTURE_SIZE
        first = right if flipped else left
        self.assertEqual(first[2] - first[0] + 1, width // 2)
        self.assertEqual(first[3] - first[1] + 1, height)
        self.assertEqual(first[4], width // 2 * height)  # a solid block at the picture's size
        return left, right

    def assert_report(self, text):
        """A message box with this text (or a text ending in it), closed with its 确定."""
        title, labels = self.access.wait_for_dialog()
        self.assertEqual(title, "Glyphwell")
        self.assertTrue(any(label.endswith(text) for label in labels), labels)
        self.access.close_dialog("确定")
        wait_until(lambda: not self.access.dialogs(), 10, what="the box to close")

    def middle_of(self, role, name):
        node = self.access.find(role, name)
        extents = node.queryComponent().getExtents(self.access.pyatspi.DESKTOP_COORDS)
        return extents.x + extents.width // 2, extents.y + extents.height // 2

    def key(self, keys):
        """A key pressed in the main window, as a user presses it."""
        window = self.program.main_window()
        self.display.xdotool("windowactivate", "--sync", window, check=False)
        self.display.xdotool("windowfocus", "--sync", window)
        self.display.xdotool("key", "--window", window, "--clearmodifiers", keys)


class DropFromAnotherClient(PictureIntake, unittest.TestCase):
    def drop(self, point, mime, data):
        """Drags `data` of type `mime` from our own XDND source onto the point; the source's
        lines: the target's answer, then "finished" after the drop."""
        payload = self.folder / "drag-data"
        payload.write_bytes(data)
        result = subprocess.run([PYTHON, str(XDND_SOURCE), str(point[0]), str(point[1]),
                                 mime, str(payload)], env=self.display.env(), capture_output=True,
                                timeout=60)
        self.assertEqual(result.returncode, 0, result.stderr)
        return result.stdout.decode().split()

    def test_a_dropped_file_or_picture_data_replaces_the_preview_wherever_it_lands(self):
        self.start()
        first = make_picture(self.folder / "图 one.png")
        second = make_picture(self.folder / "second.webp", flipped=True, lossless=True)
        preview = self.middle_of("panel", "图像预览")
        result_box = self.middle_of("text", "识别结果")

        # A file from a file manager onto the preview; a WebP one onto the result box.
        self.assertEqual(self.drop(preview, "text/uri-list", f"{uri_of(first)}\r\n".encode()),
                         ["accepted", "finished"])
        self.wait_for_picture()
        self.assertEqual(self.drop(result_box, "text/uri-list", f"{uri_of(second)}\r\n".encode()),
                         ["accepted", "finished"])
        self.wait_for_picture(flipped=True)
        self.assertEqual(self.access.text(self.access.find("text", "识别结果")), "")
        # Picture data, as a browser drags an image.
        self.assertEqual(self.drop(preview, "image/png", first.read_bytes()), ["accepted", "finished"])
        self.wait_for_picture()
        self.assertEqual(self.access.dialogs(), [])

    def test_dropping_anything_else_says_so_and_keeps_the_picture(self):
        self.start()
        picture = make_picture(self.folder / "picture.png")
        notes = self.folder / "notes.png"
        notes.write_text("no picture here", encoding="ascii")
        preview = self.middle_of("panel", "图像预览")
        self.drop(preview, "text/uri-list", f"{uri_of(picture)}\n".encode())
        before = self.wait_for_picture()
        cases = [
            ("text", "text/plain", b"just some words", "拖放的内容中没有图片或图片文件"),
            ("a web address", "text/uri-list", b"https://example.com/a.png\r\n",
             "拖放的内容中没有图片或图片文件"),
            ("a file that is no picture", "text/uri-list", f"{uri_of(notes)}\r\n".encode(),
             f"无法打开图片“{notes}”：{NOT_A_PICTURE}"),
            ("a device", "text/uri-list", b"file:///dev/zero\r\n",
             "无法打开图片“/dev/zero”：不是普通文件（设备、管道或套接字），不能作为图片读取."),
        ]
        for name, mime, data, message in cases:
            with self.subTest(name):
                self.drop(preview, mime, data)
                self.assert_report(message)
                self.assertEqual(self.shown(), before)

    def test_while_a_message_box_is_open_a_drop_is_refused_and_a_handed_file_waits(self):
        self.start()
        picture = make_picture(self.folder / "picture.png")
        preview = self.middle_of("panel", "图像预览")
        self.clipboard.offer(b"text")
        self.access.press("粘贴图片")
        self.access.wait_for_dialog()
        self.assertEqual(self.drop(preview, "text/uri-list", f"{uri_of(picture)}\r\n".encode()),
                         ["refused"])
        # Handed over meanwhile, the picture comes once the box is closed.
        self.assertEqual(self.program.run_again(picture).returncode, 0)
        self.assertEqual(self.shown(), (None, None))
        self.access.close_dialog("确定")
        self.wait_for_picture()

    def test_a_file_list_opens_its_first_picture(self):
        self.start()
        notes = self.folder / "notes.txt"
        notes.write_text("first, but no picture", encoding="ascii")
        picture = make_picture(self.folder / "scan.tif", flipped=True)
        listed = f"{uri_of(notes)}\r\n{uri_of(self.folder / 'gone.png')}\r\n{uri_of(picture)}\r\n"
        self.drop(self.middle_of("panel", "图像预览"), "text/uri-list", listed.encode())
        self.wait_for_picture(flipped=True)
        self.assertEqual(self.access.dialogs(), [])


class PasteKey(PictureIntake, unittest.TestCase):
    def test_ctrl_v_pastes_a_bitmap_and_opens_the_first_picture_of_a_copied_file_list(self):
        self.start()
        first = make_picture(self.folder / "first.png")
        second = make_picture(self.folder / "副本 two.bmp", flipped=True)
        self.clipboard.offer(first.read_bytes(), "image/png")
        self.key("ctrl+v")
        self.wait_for_picture()
        # As a file manager copies files: GNOME's list, then a plain URI list (Qt's, KDE's).
        self.clipboard.offer(f"copy\n{uri_of(second)}".encode(), "x-special/gnome-copied-files")
        self.key("ctrl+v")
        self.wait_for_picture(flipped=True, what="the copied BMP")
        self.clipboard.offer(f"{uri_of(first)}\r\n".encode(), "text/uri-list")
        self.key("ctrl+v")
        self.wait_for_picture(what="the copied PNG")
        self.assertEqual(self.access.dialogs(), [])

    def test_ctrl_v_in_the_result_box_takes_text_as_a_text_box_does_and_pictures_for_the_preview(self):
        self.start()
        picture = make_picture(self.folder / "picture.png")
        result_box = self.access.find("text", "识别结果")
        self.access.click(result_box, self.display)
        self.clipboard.offer("粘贴的文字".encode())
        self.display.xdotool("key", "--clearmodifiers", "ctrl+v")
        wait_until(lambda: self.access.text(result_box) == "粘贴的文字", 10, what="the pasted text")
        self.assertEqual(self.shown(), (None, None))
        self.clipboard.offer(f"{uri_of(picture)}\r\n".encode(), "text/uri-list")
        self.display.xdotool("key", "--clearmodifiers", "ctrl+v")
        self.wait_for_picture()
        self.assertEqual(self.access.text(result_box), "粘贴的文字")

    def test_ctrl_v_with_nothing_of_a_picture_gives_the_buttons_message(self):
        self.start()
        self.clipboard.offer(b"only text")
        self.key("ctrl+v")
        self.assert_report("剪贴板中没有图片!")
        self.assertEqual(self.shown(), (None, None))


class OpenWith(PictureIntake, unittest.TestCase):
    def test_the_program_started_with_a_file_shows_it(self):
        picture = make_picture(self.folder / "打开方式.tiff", compression="tiff_lzw")
        self.start(str(picture))
        self.wait_for_picture()

    def test_a_second_start_with_a_file_hands_it_to_the_running_window(self):
        self.start()
        first = make_picture(self.folder / "first.bmp")
        self.assertEqual(self.program.run_again(first).returncode, 0)
        self.wait_for_picture()
        # A relative name is the second process's own: it hands over the whole path.
        make_picture(self.folder / "second.gif", flipped=True)
        answer = subprocess.run([*self.program.command(), "second.gif"], env=self.program.env(),
                                cwd=self.folder, capture_output=True, timeout=20)
        self.assertEqual((answer.returncode, answer.stderr), (0, b""))
        self.wait_for_picture(flipped=True, what="the handed-over GIF")
        # A file that is no picture is said by the running window, naming it.
        notes = self.folder / "notes.webp"
        notes.write_text("no picture", encoding="ascii")
        self.assertEqual(self.program.run_again(notes).returncode, 0)
        self.assert_report(f"无法打开图片“{notes}”：{NOT_A_PICTURE}")
        self.wait_for_picture(flipped=True)
        self.assertEqual(len(self.program.windows("^Glyphwell1")), 1)  # still one window


class ChineseStandardTexts(PictureIntake, unittest.TestCase):
    # The result box's menu is a popup, which Qt does not put on the accessibility bus; its
    # 复制 is read in tests/ui/QtChineseTextsTest.cpp.
    def test_message_boxes_and_the_file_dialog_read_chinese(self):
        self.start()
        # A message box: its button.
        self.clipboard.offer(b"text")
        self.access.press("粘贴图片")
        self.access.wait_for_dialog()
        buttons = [node.name for node in self.access.find_all("push button")
                   if node.getState().contains(self.access.pyatspi.STATE_SHOWING)]
        self.assertIn("确定", [name.replace("&", "") for name in buttons])
        self.access.close_dialog("确定")
        wait_until(lambda: not self.access.dialogs(), 10, what="the box to close")

        # The file dialog, opened with Ctrl+O.
        self.key("ctrl+o")
        names = wait_until(lambda: {n.name.replace("&", "") for n in self.access.find_all("push button")}
                           if self.access.find_all("dialog") else None, 15, what="the file dialog")
        self.assertIn("取消", names)
        self.assertIn("打开(O)", names)  # with its access key, as Qt's translation has it
        self.access.close_dialog("取消")
        wait_until(lambda: not self.access.find_all("dialog"), 10, what="the dialog to close")


if __name__ == "__main__":
    unittest.main()
