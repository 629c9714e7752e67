"""The command line end to end: `glyphwell --recognize PICTURE [--kind N]` run as a script
would run it, with no display, beside the settings files of its own folder; the built-in
recogniser when no keys are set (and nothing sent), the test service when they are."""

import os
import pty
import re
import select
import shutil
import subprocess
import tempfile
import unittest
from pathlib import Path

from PIL import Image

from fixtures import (CAPTURE_LINES, CONFIG, GENERAL, HANDWRITING, TOKEN, TOKEN_PATH, accuracy,
                      dense_page, project_version, render, token_body)
from harness import BINARY
from ocr_service_client import OcrTestService


class CommandLine(unittest.TestCase):
    # For CTest (list_cases.py): the built-in recogniser keeps several cores busy.
    CTEST_PROPERTIES = {"PROCESSORS": 4}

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
        environment["XDG_DATA_HOME"] = str(self.folder / "data")  # the per-user key of this test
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

    def test_paragraph_joins_the_lines_of_either_engine(self):
        # The built-in recogniser: these lines end and start in Chinese, so nothing goes
        # between them, and the paragraph is the lines run together.
        lines = self.run_program("--recognize", str(self.folder / "text.png")).stdout.decode("utf-8")
        result = self.run_program("--recognize", str(self.folder / "text.png"), "--paragraph")
        self.assertEqual(result.returncode, 0, result.stderr.decode())
        self.assertEqual(len(lines.splitlines()), len(CAPTURE_LINES), lines)
        self.assertEqual(result.stdout.decode("utf-8"),
                         "".join(line.strip() for line in lines.splitlines()) + "\n")
        self.assertGreaterEqual(accuracy([result.stdout.decode("utf-8")], CAPTURE_LINES), 0.95)
        # The cloud service's lines: Chinese, English with a hyphenated word, a blank line.
        (self.folder / "Config.ini").write_text(CONFIG, encoding="utf-8")
        (self.folder / "set.dat").write_bytes(b"token=" + TOKEN.encode() + b"\r\ntime=99999999999\r\n")
        words = ["识别结果的", "第一段，", "and the second line is hyphen-", "ated here.", "",
                 "  下一段  ", "ends."]
        self.service.queue_reply(GENERAL, body='{"words_result":[%s]}' % ",".join(
            '{"words":"%s"}' % word for word in words))
        result = self.run_program("--paragraph", "--recognize", str(self.folder / "text.png"))
        self.assertEqual((result.returncode, result.stderr), (0, b""))
        self.assertEqual(result.stdout.decode("utf-8"),
                         "识别结果的第一段，and the second line is hyphenated here.\n下一段ends.\n")
        self.assertEqual([r["path"] for r in self.service.requests()], [GENERAL])

    def test_a_protected_secret_whose_key_is_lost_or_damaged_is_never_sent(self):
        # A run with the secret in the clear leaves a protected token in set.dat; that
        # protected value then stands in Config.ini as the stored secret key.
        (self.folder / "Config.ini").write_text(CONFIG, encoding="utf-8")
        self.service.queue_reply(TOKEN_PATH, body=f'{{"access_token":"{TOKEN}"}}')
        self.service.queue_reply(GENERAL, body='{"words_result":[{"words":"x"}]}')
        self.assertEqual(self.run_program("--recognize", str(self.folder / "text.png")).returncode, 0)
        cache = (self.folder / "set.dat").read_bytes()
        protected = re.search(rb"token=([A-Za-z0-9+/=]+)\r\n", cache).group(1).decode()
        (self.folder / "Config.ini").write_text(
            CONFIG.replace("Zy1xWv4uTs7rQp0oNm3lKj6iHg9fEd2c", protected), encoding="utf-8")
        key = self.folder / "data" / "Glyphwell" / "user.key"

        def fifo(path):
            os.mkfifo(path, 0o600)

        damages = {
            "deleted": lambda path: None,
            "truncated": lambda path: path.write_bytes(b"short"),
            "folder": lambda path: path.mkdir(),
            "symlink": lambda path: path.symlink_to(self.folder / "Config.ini"),
            "fifo": fifo,
        }
        for name, damage in damages.items():
            with self.subTest(key=name):
                if key.is_dir() and not key.is_symlink():
                    key.rmdir()
                else:
                    key.unlink(missing_ok=True)
                damage(key)
                (self.folder / "set.dat").write_bytes(cache)  # its token unreadable, too
                self.service.reset()
                result = self.run_program("--recognize", str(self.folder / "text.png"))
                self.assertEqual(result.returncode, 1)
                message = result.stderr.decode("utf-8")
                self.assertIn(f'“{self.folder / "Config.ini"}”中保存的 SecretKey 在这个账户下已无法读取',
                              message)
                self.assertIn("[参数] 节中以明文重新写入 SecretKey=<密钥>", message)
                self.assertEqual(self.service.requests(), [], "nothing is sent")

    def test_an_over_long_token_is_no_token_and_nothing_is_saved(self):
        (self.folder / "Config.ini").write_text(CONFIG, encoding="utf-8")
        for length in (240, 1 << 20):
            with self.subTest(length=length):
                self.service.reset()
                self.service.queue_reply(TOKEN_PATH, generated_token=length)
                result = self.run_program("--recognize", str(self.folder / "text.png"))
                self.assertEqual((result.returncode, result.stdout), (1, b""))
                # The message of the window's box, with the period the error report adds.
                self.assertEqual(result.stderr.decode("utf-8"), "取得的token为空.\n")
                self.assertEqual([r["path"] for r in self.service.requests()], [TOKEN_PATH])
                self.assertFalse((self.folder / "set.dat").exists())
        # The longest token read whole is used and cached.
        self.service.reset()
        self.service.queue_reply(TOKEN_PATH, generated_token=239)
        self.service.queue_reply(GENERAL, body='{"words_result":[{"words":"ok"}]}')
        result = self.run_program("--recognize", str(self.folder / "text.png"))
        self.assertEqual((result.returncode, result.stdout), (0, b"ok\n"), result.stderr)
        token = self.service.requests()[1]["target"].split("access_token=", 1)[1]
        self.assertEqual(len(token), 239)
        self.assertTrue((self.folder / "set.dat").exists())

    def test_control_characters_are_shown_on_a_terminal_and_kept_in_a_pipe(self):
        (self.folder / "Config.ini").write_text(CONFIG, encoding="utf-8")
        (self.folder / "set.dat").write_bytes(b"token=" + TOKEN.encode() + b"\r\ntime=99999999999\r\n")
        words = "\x1b]0;owned\x07\x1b[2Jplain \u202etxt.exe\x00end\u0085"
        reply = '{"words_result":[{"words":"%s"}]}' % words
        self.service.set_default_reply(GENERAL, body=reply.encode("utf-8"))

        piped = self.run_program("--recognize", str(self.folder / "text.png"))
        self.assertEqual(piped.returncode, 0, piped.stderr)
        self.assertEqual(piped.stdout, (words.replace("\x00", "") + "\n").encode("utf-8"))

        controller, terminal = pty.openpty()
        self.addCleanup(os.close, controller)
        environment = {key: value for key, value in os.environ.items()
                       if key not in ("DISPLAY", "WAYLAND_DISPLAY")}
        environment.update(self.service.environment())
        program = subprocess.Popen([str(self.binary), "--recognize", str(self.folder / "text.png")],
                                   cwd=self.folder, env=environment, stdout=terminal,
                                   stderr=subprocess.PIPE)
        os.close(terminal)
        shown = b""
        while True:  # until the program has closed its end of the terminal
            ready, _, _ = select.select([controller], [], [], 60)
            self.assertTrue(ready, "no output within 60 s")
            try:
                piece = os.read(controller, 65536)
            except OSError:  # EIO: the other end is closed
                break
            if not piece:
                break
            shown += piece
        self.assertEqual(program.wait(timeout=60), 0, program.stderr.read())
        program.stderr.close()
        # The terminal's own line discipline turns the line feed into CR LF.
        self.assertEqual(shown.decode("utf-8"),
                         "\\x1b]0;owned\\x07\\x1b[2Jplain \\u202etxt.exe\\x00end\\u0085\r\n")

    def test_a_damaged_token_cache_is_skipped_by_the_built_in_recogniser_and_named_otherwise(self):
        cache = self.folder / "set.dat"
        damaged = {
            "time not digits": (b"token=24.x\r\ntime=12abc\r\n", "'12abc' is not a valid integer value."),
            "time missing": (b"token=24.x\r\n", "'' is not a valid integer value."),
            "time past 2^63-1": (b"time=9223372036854775808\r\n",
                                 "'9223372036854775808' is not a valid integer value."),
            "over 64 KiB": (b"time=1\r\n" + b"x" * 65536, f'Cannot open file "{cache}". '
                            "The file is larger than 64 KiB."),
        }
        for name, (content, reason) in damaged.items():
            with self.subTest(damage=name, engine="built-in"):
                (self.folder / "Config.ini").unlink(missing_ok=True)
                cache.write_bytes(content)
                self.assert_reads_the_text(self.folder / "text.png")
            with self.subTest(damage=name, engine="cloud"):
                (self.folder / "Config.ini").write_text(CONFIG, encoding="utf-8")
                result = self.run_program("--recognize", str(self.folder / "text.png"))
                self.assertEqual((result.returncode, result.stdout), (1, b""))
                self.assertEqual(result.stderr.decode("utf-8"),
                                 f'{reason} The token cache "{cache}" cannot be used: delete it '
                                 "and a new token is fetched.\n")
            self.assertEqual(cache.read_bytes(), content, "the file is left as it was")
        self.assertEqual(self.service.requests(), [])
        # Deleting it, as the message says, fetches a new token.
        cache.unlink()
        self.service.queue_reply(TOKEN_PATH, body=f'{{"access_token":"{TOKEN}"}}')
        self.service.queue_reply(GENERAL, body='{"words_result":[{"words":"fresh"}]}')
        result = self.run_program("--recognize", str(self.folder / "text.png"))
        self.assertEqual((result.returncode, result.stdout), (0, b"fresh\n"), result.stderr)

    def test_a_token_reply_trickled_byte_by_byte_ends_at_its_deadline(self):
        # One byte every 2 s (a margin that holds on any machine) never trips the 15 s read
        # time-out, and the whole reply would take minutes; the 30 s deadline of the whole
        # token request ends it, and nothing else is sent.
        (self.folder / "Config.ini").write_text(CONFIG, encoding="utf-8")
        self.service.queue_reply(TOKEN_PATH, body=f'{{"access_token":"{TOKEN}"}}',
                                 trickle_bytes=1, trickle_ms=2000)
        result = self.run_program("--recognize", str(self.folder / "text.png"))
        self.assertEqual((result.returncode, result.stdout), (1, b""))
        self.assertIn("获取token出错,请联系客服", result.stderr.decode("utf-8"))
        self.assertEqual([r["path"] for r in self.service.requests()], [TOKEN_PATH])
        self.assertFalse((self.folder / "set.dat").exists())

    def test_failures_give_the_message_and_a_failure_status(self):
        damaged = self.folder / "damaged.png"
        damaged.write_bytes((self.folder / "text.png").read_bytes()[:200])
        missing = self.folder / "missing.png"
        not_a_picture = self.folder / "notes.png"
        not_a_picture.write_text("hello", encoding="ascii")
        stripe = self.folder / "stripe.png"
        Image.new("1", (50000, 1000), 1).save(stripe)
        cases = [
            (damaged, f"无法打开图片“{damaged}”：图片文件不完整（PNG 数据在文件结束前中断）"),
            (missing, f"无法打开图片“{missing}”：文件不存在"),
            (not_a_picture, f"无法打开图片“{not_a_picture}”：不是图片文件"),
            (Path("/dev/zero"), "无法打开图片“/dev/zero”：不是普通文件（设备、管道或套接字）"),
            (stripe, "图片过长（50000×1000），本地识别每边最多处理 32000 像素"),
        ]
        for picture, message in cases:
            with self.subTest(picture=picture.name):
                result = self.run_program("--recognize", str(picture))
                self.assertEqual(result.returncode, 1)
                self.assertEqual(result.stdout, b"")
                self.assertIn(message, result.stderr.decode("utf-8"))
        self.assertEqual(self.service.requests(), [])

    def test_the_time_limit_setting_ends_a_dense_page_and_a_bad_value_is_named(self):
        dense_page(1500).save(self.folder / "dense.png")  # many seconds of work on any machine
        limit = "GLYPHWELL_LOCAL_TIME_LIMIT_MS"
        result = self.run_program("--recognize", str(self.folder / "dense.png"), env={limit: "1000"})
        self.assertEqual((result.returncode, result.stdout), (1, b""))
        self.assertIn("本地识别超时，请截取较小的区域再试。", result.stderr.decode("utf-8"))
        for value in ("0", "1.5", "2s", "3600001"):
            with self.subTest(value=value):
                result = self.run_program("--recognize", str(self.folder / "text.png"), env={limit: value})
                self.assertEqual((result.returncode, result.stdout), (1, b""))
                self.assertIn(f'{limit} is not a number of milliseconds from 1 to 3600000: "{value}"',
                              result.stderr.decode("utf-8"))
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

    def test_verbose_names_the_engine_and_why(self):
        settings, cache = self.folder / "Config.ini", self.folder / "set.dat"
        built_in = (f'engine: built-in recogniser (no AppID in "{settings}" and no token in '
                    f'"{cache}")\n')
        result = self.run_program("--recognize", str(self.folder / "text.png"), "--verbose")
        self.assertEqual((result.returncode, result.stderr.decode("utf-8")), (0, built_in))
        self.assertTrue(result.stdout)
        # A Config.ini saved as UTF-16 is not read here: the note shows why no cloud was used.
        settings.write_text(CONFIG, encoding="utf-16")
        result = self.run_program("--recognize", str(self.folder / "text.png"), "-v")
        self.assertEqual((result.returncode, result.stderr.decode("utf-8")), (0, built_in))
        settings.write_text(CONFIG, encoding="utf-8")
        self.service.queue_reply(GENERAL, body='{"words_result":[{"words":"x"}]}')
        self.service.queue_reply(GENERAL, body='{"words_result":[{"words":"x"}]}')
        host = self.service.environment()["GLYPHWELL_SERVICE_HOST"]
        for cloud in (f'(AppID from "{settings}")', f'(token from "{cache}")'):
            result = self.run_program("--verbose", "--recognize", str(self.folder / "text.png"))
            self.assertEqual((result.returncode, result.stderr.decode("utf-8")),
                             (0, f"engine: cloud service at {host} {cloud}\n"))
        # Without it, nothing on standard error.
        result = self.run_program("--recognize", str(self.folder / "text.png"))
        self.assertEqual((result.returncode, result.stderr), (0, b""))

    def test_help_version_and_bad_arguments(self):
        result = self.run_program("--help")
        self.assertEqual(result.returncode, 0)
        self.assertIn("--recognize PICTURE [--kind N]", result.stdout.decode("utf-8"))
        self.assertIn("--paragraph", result.stdout.decode("utf-8"))
        # The version of project(VERSION), not the window's caption text.
        result = self.run_program("--version")
        self.assertEqual((result.returncode, result.stdout.decode("ascii")),
                         (0, f"Glyphwell {project_version()}\n"))
        for arguments in (["--kind", "4", "--recognize", "x.png"], ["--recognize"], ["--frobnicate"],
                          ["--kind", "1"], ["--verbose"], ["--paragraph"]):
            with self.subTest(arguments=arguments):
                result = self.run_program(*arguments)
                self.assertEqual(result.returncode, 2)
                self.assertIn("--help", result.stderr.decode("utf-8"))


if __name__ == "__main__":
    unittest.main()
