"""The command line end to end: `glyphwell --recognize PICTURE [--kind N]` run as a script
would run it, with no display, beside the settings files of its own folder; the built-in
recogniser when no keys are set (and nothing sent), the test service when they are."""

import os
import shutil
import subprocess
import tempfile
import unittest
from pathlib import Path

from PIL import Image

from fixtures import (CAPTURE_LINES, CONFIG, GENERAL, HANDWRITING, TOKEN, TOKEN_PATH, accuracy, render,
                      token_body)
from harness import BINARY
from ocr_service_client import OcrTestService


class CommandLine(unittest.TestCase):
    def setUp(self):
        self.folder = Path(tempfile.mkdtemp(prefix="glyphwell-cli-"))
        self.addCleanup(shutil.rmtree, self.folder, True)
        self.binary = self.folder / "glyphwell"
        shutil.copy2(BINARY, self.binary)
        self.service = OcrTestService()
        self.addCleanup(self.service.stop)
        render(CAPTURE_LINES, 14, "light", 600, 200).save(self.folder / "text.png")

    def run_program(self, *arguments, env=None):
        environment = {key: value for key, value in os.environ.items()
                       if key not in ("DISPLAY", "WAYLAND_DISPLAY")}  # no display needed
        environment.update(self.service.environment())
        environment.update(env or {})
        return subprocess.run([str(self.binary), *arguments], cwd=self.folder, env=environment,
                              capture_output=True, timeout=120)

    def assert_reads_the_text(self, picture):
        result = self.run_program("--recognize", str(picture))
        self.assertEqual(result.returncode, 0, result.stderr.decode())
        lines = result.stdout.decode("utf-8").splitlines()
        self.assertEqual(len(lines), len(CAPTURE_LINES), lines)
        self.assertGreaterEqual(accuracy(lines, CAPTURE_LINES), 0.95, lines)
        self.assertEqual(result.stderr, b"")

    def test_without_keys_the_built_in_recogniser_reads_every_picture_kind(self):
        self.assert_reads_the_text(self.folder / "text.png")
        with Image.open(self.folder / "text.png") as picture:
            picture.save(self.folder / "text.bmp")
            picture.save(self.folder / "text.jpg", quality=95)
            picture.convert("P", palette=Image.ADAPTIVE).save(self.folder / "picture.gif")
        # Named as it is not: the content decides.
        shutil.move(self.folder / "text.bmp", self.folder / "text-bitmap.png")
        for picture in ("text-bitmap.png", "text.jpg", "picture.gif"):
            with self.subTest(picture=picture):
                self.assert_reads_the_text(self.folder / picture)
        self.assertEqual(self.service.requests(), [])
        self.assertFalse((self.folder / "set.dat").exists())

    def test_with_keys_the_cloud_service_reads_it_and_the_token_is_cached(self):
        (self.folder / "Config.ini").write_text(CONFIG, encoding="utf-8")
        self.service.queue_reply(TOKEN_PATH, body=token_body())
        self.service.queue_reply(HANDWRITING, body='{"words_result":[{"words":"第一行"},{"words":"two"}]}')
        result = self.run_program("--recognize", str(self.folder / "text.png"), "--kind", "3")
        self.assertEqual(result.returncode, 0, result.stderr.decode())
        self.assertEqual(result.stdout.decode("utf-8"), "第一行\ntwo\n")
        self.assertEqual([r["path"] for r in self.service.requests()], [TOKEN_PATH, HANDWRITING])
        self.assertTrue((self.folder / "set.dat").exists())
        # The cached token is used by the next run: no token request.
        self.service.queue_reply(GENERAL, body='{"words_result":[{"words":"again"}]}')
        result = self.run_program("--recognize", str(self.folder / "text.png"))
        self.assertEqual(result.stdout.decode("utf-8"), "again\n")
        self.assertEqual([r["path"] for r in self.service.requests()], [TOKEN_PATH, HANDWRITING, GENERAL])
        # A token the service no longer accepts is renewed once, as in the window.
        self.service.reset()
        self.service.revoke_token(TOKEN)
        self.service.queue_reply(TOKEN_PATH, body='{"access_token":"24.renewed"}')
        self.service.queue_reply(GENERAL, body='{"words_result":[{"words":"renewed"}]}')
        result = self.run_program("--recognize", str(self.folder / "text.png"))
        self.assertEqual((result.returncode, result.stdout.decode("utf-8")), (0, "renewed\n"))
        self.assertEqual([r["target"] for r in self.service.requests()], [
            f"{GENERAL}?access_token={TOKEN}", TOKEN_PATH, f"{GENERAL}?access_token=24.renewed"])

    def test_failures_give_the_message_and_a_failure_status(self):
        damaged = self.folder / "damaged.png"
        damaged.write_bytes((self.folder / "text.png").read_bytes()[:200])
        missing = self.folder / "missing.png"
        not_a_picture = self.folder / "notes.png"
        not_a_picture.write_text("hello", encoding="ascii")
        cases = [
            (damaged, "PNG"),
            (missing, f'Cannot open file "{missing}"'),
            (not_a_picture, "Not a JPEG, PNG, GIF or BMP file: starts with 0x68 0x65"),
        ]
        for picture, message in cases:
            with self.subTest(picture=picture.name):
                result = self.run_program("--recognize", str(picture))
                self.assertEqual(result.returncode, 1)
                self.assertEqual(result.stdout, b"")
                self.assertIn(message, result.stderr.decode("utf-8"))
        self.assertEqual(self.service.requests(), [])

    def test_damaged_models_beside_the_program_name_the_command_that_brings_them(self):
        # Models beside the program come before the build tree's.
        models = self.folder / "models"
        models.mkdir()
        for name in ("ch_PP-OCRv4_det_infer.onnx", "ch_PP-OCRv4_rec_infer.onnx",
                     "ppocr_keys_v1.txt"):
            (models / name).write_text("not a model", encoding="ascii")
        result = self.run_program("--recognize", str(self.folder / "text.png"))
        self.assertEqual((result.returncode, result.stdout), (1, b""))
        self.assertIn(f"本地识别引擎无法读取模型（{models}），请运行 tools/fetch-models.sh 并重新构建。",
                      result.stderr.decode("utf-8"))

    def test_help_version_and_bad_arguments(self):
        result = self.run_program("--help")
        self.assertEqual(result.returncode, 0)
        self.assertIn("--recognize PICTURE [--kind N]", result.stdout.decode("utf-8"))
        result = self.run_program("--version")
        self.assertEqual((result.returncode, result.stdout), (0, b"Glyphwell 1.04.20191101\n"))
        for arguments in (["--kind", "4", "--recognize", "x.png"], ["--recognize"], ["--frobnicate"],
                          ["--kind", "1"]):
            with self.subTest(arguments=arguments):
                result = self.run_program(*arguments)
                self.assertEqual(result.returncode, 2)
                self.assertIn("--help", result.stderr.decode("utf-8"))


if __name__ == "__main__":
    unittest.main()
