"""What the recognition press sends for pictures of every size, against the test service
holding it to the cloud service's limits (a 4 MiB form field, sides of 15 to 4096 pixels):
a small capture goes as the 32-bit bitmap file it always was, a full screen as a PNG file
of exactly the screen's pixels, noise as JPEG within the limit, and a picture that fits in
no format is not sent at all."""

import base64
import io
import random
import shutil
import struct
import tempfile
import unittest
import urllib.parse
from pathlib import Path

from PIL import Image

from fixtures import GENERAL, TOKEN_PATH, Session, make_pattern, pattern_color, token_body
from harness import wait_until

FIELD_LIMIT = 4 * 1024 * 1024
TOO_LARGE = "图片太大，请截取较小的区域后再识别。"


class PayloadSession(Session):
    """The program with the keys on a private display showing the pattern as its desktop,
    with the test service enforcing the image limits."""

    def __init__(self, test, screen):
        folder = Path(tempfile.mkdtemp(prefix="glyphwell-payload-"))
        test.addCleanup(shutil.rmtree, folder, ignore_errors=True)
        super().__init__(test, screens=(screen,), desktop=make_pattern(folder / "desktop.png", *screen),
                         image_limits=True)
        self.service.queue_reply(TOKEN_PATH, body=token_body())
        self.service.set_default_reply(GENERAL, body='{"words_result":[{"words":"ok"}]}')
        self.start()

    def recognise(self):
        """Presses the button; returns the recognition request the service received."""
        super().recognise()
        requests = wait_until(lambda: self.requests(GENERAL), 60, what="the recognition request")
        self.test.assertEqual(len(requests), 1)
        return requests[0]

    def sent_file(self, request):
        """The file the request's image field carries, and the field's length."""
        self.test.assertTrue(request["complete"])
        self.test.assertIsNone(request["refused"])
        body = request["raw"].partition(b"\r\n\r\n")[2]
        self.test.assertTrue(body.startswith(b"image="))
        field = body[len(b"image="):]
        self.test.assertLessEqual(len(field), FIELD_LIMIT)
        text = urllib.parse.unquote_to_bytes(field.decode("ascii"))
        lines = text.split(b"\r\n")
        self.test.assertTrue(all(len(line) == 76 for line in lines[:-1]))
        self.test.assertLessEqual(len(lines[-1]), 76)
        return base64.b64decode(b"".join(lines)), len(field)


def bitmap_file_of_pattern(left, top, width, height):
    """The 32-bit bitmap file a capture of the pattern's rectangle has always been sent as."""
    rows = b"".join(bytes(channel for x in range(width)
                          for channel in (*reversed(pattern_color(left + x, top + y)), 0xFF))
                    for y in reversed(range(height)))
    header = struct.pack("<2sIHHIIiiHHIIiiII", b"BM", 54 + len(rows), 0, 0, 54, 40, width, height,
                         1, 32, 0, len(rows), 0, 0, 0, 0)
    return header + rows


def noise(width, height, seed):
    return Image.frombytes("RGB", (width, height), random.Random(seed).randbytes(width * height * 3))


class Payload(unittest.TestCase):
    def test_a_small_capture_goes_as_the_bitmap_file_byte_for_byte(self):
        session = PayloadSession(self, (800, 600))
        session.capture((100, 100), (300, 250))
        sent, _ = session.sent_file(session.recognise())
        self.assertEqual(sent, bitmap_file_of_pattern(100, 100, 200, 150))

    def test_a_full_screen_capture_goes_as_png_of_exactly_the_screen(self):
        session = PayloadSession(self, (1920, 1080))
        session.capture((0, 0), (1919, 1079))
        sent, field = session.sent_file(session.recognise())
        with Image.open(io.BytesIO(sent)) as picture:
            self.assertEqual((picture.format, picture.mode), ("PNG", "RGB"))
            width, height = picture.size
            self.assertGreaterEqual((width, height), (1919, 1079))
            expected = [pattern_color(x, y) for y in range(height) for x in range(width)]
            self.assertEqual(list(picture.getdata()), expected)
        # The bitmap of the same picture would have been far over the limit.
        self.assertGreater(4 * (54 + 4 * width * height) // 3, FIELD_LIMIT)
        self.assertLess(field, FIELD_LIMIT)

    def test_noise_goes_as_jpeg_within_the_limit(self):
        session = PayloadSession(self, (800, 600))
        session.paste(noise(1200, 900, 1))
        sent, field = session.sent_file(session.recognise())
        with Image.open(io.BytesIO(sent)) as picture:
            self.assertEqual((picture.format, picture.size), ("JPEG", (1200, 900)))
        self.assertLessEqual(field, FIELD_LIMIT)

    def test_a_picture_too_large_for_every_format_is_not_sent(self):
        session = PayloadSession(self, (800, 600))
        session.paste(noise(4000, 3000, 2))
        session.access.press("开始识别")
        title, labels = session.access.wait_for_dialog(timeout=60)
        self.assertIn(TOO_LARGE, labels)
        session.access.close_dialog("确定")
        self.assertEqual([r["path"] for r in session.service.requests()], [TOKEN_PATH])


def bitmap_header(sent):
    """(bits per pixel, compression, colour-table entries, offset of the pixels)."""
    bits, compression = struct.unpack_from("<HI", sent, 28)
    colours = struct.unpack_from("<I", sent, 46)[0]
    offset = struct.unpack_from("<I", sent, 10)[0]
    return bits, compression, colours, offset


class NewFormatsPayload(unittest.TestCase):
    """A WebP and a TIFF handed to the window by `glyphwell FILE` reach the service in the
    pixel format a PNG of the same kind would: a palette as its indices and table, alpha as
    32 bits with straight colours."""

    def hand_over(self, session, picture_path, top_row):
        self.assertEqual(session.program.run_again(picture_path).returncode, 0)
        wait_until(lambda: session.shows(top_row), 10, interval=0.1, what="the handed picture")

    def test_a_palette_tiff_goes_as_an_8_bit_bitmap_with_its_table(self):
        session = PayloadSession(self, (800, 600))
        folder = session.program.folder
        picture = noise(40, 30, 3).quantize(colors=50)
        picture.save(folder / "scan.tif")
        self.hand_over(session, folder / "scan.tif", picture.convert("RGB"))
        sent, _ = session.sent_file(session.recognise())
        bits, compression, colours, offset = bitmap_header(sent)
        self.assertEqual((bits, compression, colours, offset), (8, 0, 256, 54 + 4 * 256))
        with Image.open(io.BytesIO(sent)) as bitmap:
            self.assertEqual(list(bitmap.convert("RGB").getdata()),
                             list(picture.convert("RGB").getdata()))

    def test_a_webp_with_alpha_goes_as_32_bits_with_straight_colours(self):
        session = PayloadSession(self, (800, 600))
        folder = session.program.folder
        width, height = 40, 30
        picture = noise(width, height, 4).convert("RGBA")
        # Opaque in its top row, which is looked for on the screen; see-through below.
        picture.putalpha(Image.frombytes("L", (width, height),
                                         bytes([255] * width + [200, 128, 60, 0] * (width * (height - 1) // 4))))
        picture.save(folder / "web.webp", lossless=True)
        self.hand_over(session, folder / "web.webp", picture.convert("RGB").crop((0, 0, width, 1)))
        sent, _ = session.sent_file(session.recognise())
        self.assertEqual(bitmap_header(sent), (32, 0, 0, 54))
        rows = [sent[54 + (height - 1 - y) * width * 4:][:width * 4] for y in range(height)]
        for y in range(height):
            for x in range(width):
                blue, green, red, alpha = rows[y][4 * x:4 * x + 4]
                expected = picture.getpixel((x, y))
                self.assertEqual(alpha, expected[3], (x, y))
                if alpha >= 128:  # straight colours back from the premultiplied ones
                    for got, want in zip((red, green, blue), expected[:3]):
                        self.assertLessEqual(abs(got - want), 1, (x, y))
                elif alpha == 0:
                    self.assertEqual((red, green, blue), (0, 0, 0), (x, y))


if __name__ == "__main__":
    unittest.main()
