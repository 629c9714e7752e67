"""Where Config.ini and set.dat live, and the keys set from the command line, end to end:
`glyphwell --where` and `glyphwell --set-keys` beside an unpacked copy of the program, and
as the installed program, which keeps them in the user's folders. The installed program is
the real one run as <configured bin folder>/glyphwell: a private mount namespace binds a
folder holding a copy of it over that bin folder, so nothing of the machine is touched."""

import fcntl
import os
import pty
import re
import select
import shutil
import signal
import stat
import subprocess
import tempfile
import termios
import unittest
from email import message_from_bytes, policy
from pathlib import Path

from PIL import Image

from fixtures import (API_KEY, CAPTURE_LINES, GENERAL, SECRET_KEY, TOKEN, TOKEN_PATH, accuracy,
                      render, token_body)
from fixtures import Session
from harness import BINARY, wait_until
from ocr_service_client import OcrTestService

INSTALL_BINDIR = os.environ.get("GLYPHWELL_INSTALL_BINDIR", "/usr/local/bin")
NEW_API_KEY = "Qw3eRt6yUi9oPa2sDf5gHj8k"
NEW_SECRET_KEY = "Mn1bVc4xZl7kJh0gFd3sAp6oIu9yTr2e"
PROTECTED = re.compile(r"[A-Za-z0-9+/]{40,}={0,2}")  # base64 of the sealed bytes
RESULT = '{"words_result":[{"words":"第一行"},{"words":"two"}]}'


def token_fields(request):
    """The form fields of a recorded token request."""
    head, _, body = request["raw"].partition(b"\r\n\r\n")
    content_type = head.decode("ascii").split("\r\n")[1]
    parts = message_from_bytes(f"{content_type}\r\n\r\n".encode() + body,
                               policy=policy.default).iter_parts()
    return {p.get_param("name", header="content-disposition"): p.get_content() for p in parts}


def mode(path):
    return stat.S_IMODE(path.stat().st_mode)


def in_mount_namespace():
    """The command prefix of a private mount namespace: root needs only its own; anyone
    else maps themselves to root of a new user namespace first."""
    if os.geteuid() == 0:
        return ["unshare", "--mount", "--"]
    return ["unshare", "--user", "--map-root-user", "--mount", "--"]


def namespace_problem():
    """Why no private mount namespace can be had here, or None."""
    probe = subprocess.run([*in_mount_namespace(), "sh", "-c",
                            f'mount --bind /tmp "{INSTALL_BINDIR}"'], capture_output=True)
    return None if probe.returncode == 0 else probe.stderr.decode()


def installed_command(test, folder, *arguments):
    """The program copied into `folder`, run as <configured bin folder>/glyphwell: the folder
    bound over the bin folder, and exec, so that the program keeps the process."""
    if test.namespace_problem:
        test.skipTest(f"no private mount namespace here: {test.namespace_problem}")
    script = 'mount --bind "$1" "$2" && bin="$2" && shift 2 && exec "$bin/glyphwell" "$@"'
    return [*in_mount_namespace(), "sh", "-c", script, "sh", str(folder), INSTALL_BINDIR,
            *arguments]


class ProgramCopies(unittest.TestCase):
    """An unpacked copy and an installed copy of the program, a home, the test service."""

    @classmethod
    def setUpClass(cls):
        cls.namespace_problem = namespace_problem()

    def setUp(self):
        self.root = Path(tempfile.mkdtemp(prefix="glyphwell-place-"))
        self.addCleanup(shutil.rmtree, self.root, True)
        self.home = self.root / "home"
        self.home.mkdir()
        self.unpacked = self.root / "unpacked"  # an unpacked copy: settings beside it
        self.bin = self.root / "bin"            # bound over the configured bin folder
        for folder in (self.unpacked, self.bin):
            folder.mkdir()
            shutil.copy2(BINARY, folder / "glyphwell")
        self.service = OcrTestService()
        self.addCleanup(self.service.stop)
        self.picture = self.root / "picture.png"
        Image.new("RGB", (40, 20), (255, 255, 255)).save(self.picture)

    # -- running the program -------------------------------------------------------------

    def environment(self, changes):
        environment = {key: value for key, value in os.environ.items()
                       if key not in ("DISPLAY", "WAYLAND_DISPLAY", "XDG_CONFIG_HOME",
                                      "XDG_CACHE_HOME")}
        environment.update(self.service.environment())
        environment["HOME"] = str(self.home)
        environment["XDG_DATA_HOME"] = str(self.root / "data")  # the per-user key of this test
        environment.update(changes)
        return {key: value for key, value in environment.items() if value is not None}

    def unpacked_command(self, *arguments):
        return [str(self.unpacked / "glyphwell"), *arguments]

    def installed_command(self, *arguments):
        return installed_command(self, self.bin, *arguments)

    def run_program(self, command, stdin=b"", **changes):
        return subprocess.run(command, input=stdin, env=self.environment(changes), cwd=self.root,
                              capture_output=True, timeout=120)

    def assert_done(self, result, stdout):
        self.assertEqual((result.returncode, result.stderr.decode()), (0, ""))
        self.assertEqual(result.stdout.decode(), stdout)

    def set_keys(self, command, keys, **changes):
        return self.run_program(command("--set-keys"), stdin=keys.encode(), **changes)

    def assert_saved(self, settings, api_key, secret_key, before=""):
        """The file holds the keys as the settings page saves them: the AppID as it is, the
        SecretKey protected."""
        text = settings.read_bytes().decode("utf-8")
        match = re.fullmatch(re.escape(before) + r"\[参数\]\r\nAppID=(.*)\r\nSecretKey=(.*)\r\n",
                             text)
        self.assertIsNotNone(match, text)
        self.assertEqual(match.group(1), api_key)
        if secret_key:
            self.assertRegex(match.group(2), PROTECTED.pattern)
            self.assertNotIn(secret_key, text)
        else:
            self.assertEqual(match.group(2), "")

    def assert_recognises_with(self, command, api_key, secret_key, **changes):
        """A press of the command line against the test service fetches its token with
        these keys."""
        self.service.reset()
        self.service.queue_reply(TOKEN_PATH, body=token_body())
        self.service.queue_reply(GENERAL, body=RESULT)
        result = self.run_program(command("--recognize", str(self.picture)), **changes)
        self.assert_done(result, "第一行\ntwo\n")
        token_request, recognition = self.service.requests()
        self.assertEqual(token_fields(token_request), {
            "grant_type": "client_credentials", "client_id": api_key, "client_secret": secret_key})
        self.assertEqual(recognition["target"], f"{GENERAL}?access_token={TOKEN}")


class SettingsPlace(ProgramCopies):
    # For CTest (list_cases.py): the installed program reads with the built-in recogniser.
    CTEST_PROPERTIES = {"PROCESSORS": 2}
    # -- beside the program ----------------------------------------------------------------

    def test_beside_an_unpacked_copy_keys_piped_in_are_saved_and_used(self):
        settings, cache = self.unpacked / "Config.ini", self.unpacked / "set.dat"
        where = self.run_program(self.unpacked_command("--where"))
        self.assert_done(where, f"{settings}\n{cache}\n")
        self.assertEqual(sorted(p.name for p in self.unpacked.iterdir()), ["glyphwell"])

        # A file written by hand keeps its other lines; a cached token of the old keys goes.
        by_hand = "; keys of the office account\r\n[其他]\r\nkeep=this\r\n"
        settings.write_bytes(f"{by_hand}[参数]\r\nAppID=old\r\nSecretKey=old-secret\r\n".encode())
        cache.write_bytes(f"token=24.old-token\r\ntime={99999999999}\r\n".encode())
        result = self.set_keys(self.unpacked_command, f"{API_KEY}\r\n  {SECRET_KEY} \r\n")
        self.assert_done(result, f"{settings}\n")  # piped: no prompts
        self.assert_saved(settings, API_KEY, SECRET_KEY, before=by_hand)
        forgotten = re.fullmatch(rb"time=(\d+)\r\n", cache.read_bytes())
        self.assertIsNotNone(forgotten, cache.read_bytes())
        self.assertEqual(sorted(p.name for p in self.unpacked.iterdir()),
                         ["Config.ini", "glyphwell", "set.dat"])

        self.assert_recognises_with(self.unpacked_command, API_KEY, SECRET_KEY)
        self.assertIn(b"token=", cache.read_bytes())
        # New keys: the token of the old ones is not used again.
        self.assert_done(self.set_keys(self.unpacked_command, f"{NEW_API_KEY}\n{NEW_SECRET_KEY}"),
                         f"{settings}\n")
        self.assert_recognises_with(self.unpacked_command, NEW_API_KEY, NEW_SECRET_KEY)

    def test_an_empty_app_id_goes_back_to_the_built_in_recogniser(self):
        settings, cache = self.unpacked / "Config.ini", self.unpacked / "set.dat"
        self.assert_done(self.set_keys(self.unpacked_command, f"{API_KEY}\n{SECRET_KEY}\n"),
                         f"{settings}\n")
        cache.write_bytes(f"token={TOKEN}\r\ntime={99999999999}\r\n".encode())  # still valid
        self.assert_done(self.set_keys(self.unpacked_command, "\n"), f"{settings}\n")
        self.assert_saved(settings, "", "")

        render(CAPTURE_LINES, 14, "light", 600, 200).save(self.root / "text.png")
        result = self.run_program(self.unpacked_command("--recognize", str(self.root / "text.png"),
                                                        "--verbose"))
        self.assertEqual(result.returncode, 0, result.stderr.decode())
        self.assertEqual(result.stderr.decode(), f'engine: built-in recogniser (no AppID in '
                         f'"{settings}" and no token in "{cache}")\n')
        lines = result.stdout.decode().splitlines()
        self.assertGreaterEqual(accuracy(lines, CAPTURE_LINES), 0.95, lines)
        self.assertEqual(self.service.requests(), [], "nothing is sent")

    def test_input_that_ends_too_soon_changes_nothing(self):
        settings = self.unpacked / "Config.ini"
        kept = "[参数]\r\nAppID=kept\r\n".encode()
        settings.write_bytes(kept)
        for keys, missing in (("", "AppID"), (f"{API_KEY}\n", "SecretKey")):
            with self.subTest(missing=missing):
                result = self.set_keys(self.unpacked_command, keys)
                self.assertEqual((result.returncode, result.stdout), (1, b""))
                self.assertEqual(result.stderr.decode(), "--set-keys 从标准输入依次读取 AppID 和 "
                                 f"SecretKey，各占一行：输入在 {missing} 那一行之前就结束了.\n")
                self.assertEqual(settings.read_bytes(), kept)
        self.assertFalse((self.root / "data").exists(), "no key was made for nothing")

    def test_a_config_ini_that_cannot_be_written_gives_the_message_and_loses_nothing(self):
        # Folders stop even root: a folder in the file's place, a file in the folder's place.
        settings, cache = self.unpacked / "Config.ini", self.unpacked / "set.dat"
        settings.mkdir()
        cache_bytes = f"token={TOKEN}\r\ntime={99999999999}\r\n".encode()
        cache.write_bytes(cache_bytes)
        result = self.set_keys(self.unpacked_command, f"{API_KEY}\n{SECRET_KEY}\n")
        self.assertEqual((result.returncode, result.stdout), (1, b""))
        self.assertEqual(result.stderr.decode(), f"Unable to write to {settings}.\n")
        self.assertTrue(settings.is_dir())
        self.assertEqual(cache.read_bytes(), cache_bytes, "the cached token stays with the keys")

        (self.root / "plain").write_text("a file", encoding="ascii")
        config_home = self.root / "plain" / "config"
        result = self.set_keys(self.installed_command, f"{API_KEY}\n{SECRET_KEY}\n",
                               XDG_CONFIG_HOME=str(config_home))
        self.assertEqual((result.returncode, result.stdout), (1, b""))
        self.assertEqual(result.stderr.decode(),
                         f"Unable to write to {config_home / 'Glyphwell' / 'Config.ini'}.\n")
        self.assertFalse((self.root / "data").exists(), "the secret was never protected")

    def test_a_terminal_asks_for_the_keys_and_never_shows_the_secret(self):
        settings = self.unpacked / "Config.ini"
        cases = {"typed": f"{SECRET_KEY}\n", "interrupted": "\x03"}
        for case, secret_typed in cases.items():
            with self.subTest(case):
                controller, terminal = pty.openpty()
                self.addCleanup(os.close, controller)
                self.addCleanup(os.close, terminal)
                # The terminal is the program's controlling one, as in a shell: Ctrl+C there
                # interrupts it.
                program = subprocess.Popen(
                    self.unpacked_command("--set-keys"), stdin=terminal, stderr=terminal,
                    stdout=subprocess.PIPE, env=self.environment({}), cwd=self.root,
                    start_new_session=True,
                    preexec_fn=lambda: fcntl.ioctl(0, termios.TIOCSCTTY, 0))
                self.addCleanup(program.stdout.close)
                shown = bytearray()

                def read_until(text):
                    def arrived():
                        if select.select([controller], [], [], 0.05)[0]:
                            shown.extend(os.read(controller, 4096))
                        return text in shown
                    wait_until(arrived, 30, interval=0, what=f"{text!r} on the terminal")

                read_until(b"AppID: ")
                os.write(controller, f"{API_KEY}\n".encode())
                read_until(b"SecretKey: ")
                self.assertFalse(termios.tcgetattr(terminal)[3] & termios.ECHO,
                                 "typing is hidden before the prompt shows")
                os.write(controller, secret_typed.encode())
                returncode = program.wait(timeout=30)
                while select.select([controller], [], [], 0)[0]:
                    shown.extend(os.read(controller, 4096))
                self.assertTrue(termios.tcgetattr(terminal)[3] & termios.ECHO,
                                "the terminal shows typing again")
                self.assertIn(f"AppID: {API_KEY}\r\n".encode(), shown, "the AppID is shown")
                self.assertNotIn(SECRET_KEY.encode(), shown)
                if case == "typed":
                    self.assertEqual(returncode, 0)
                    self.assertTrue(shown.endswith(b"SecretKey: \r\n"), bytes(shown))
                    self.assertEqual(program.stdout.read().decode(), f"{settings}\n")
                    self.assert_saved(settings, API_KEY, SECRET_KEY)
                else:
                    self.assertEqual(returncode, -signal.SIGINT)
                    self.assertEqual(program.stdout.read(), b"")
                    self.assert_saved(settings, API_KEY, SECRET_KEY)  # the typed run's

    # -- the installed program -------------------------------------------------------------

    def test_the_installed_program_keeps_its_settings_in_the_users_folders(self):
        config, cache = self.home / ".config" / "Glyphwell", self.home / ".cache" / "Glyphwell"
        where = self.run_program(self.installed_command("--where"))
        self.assert_done(where, f"{config / 'Config.ini'}\n{cache / 'set.dat'}\n")
        self.assertEqual(list(self.home.iterdir()), [], "--where makes nothing")

        result = self.set_keys(self.installed_command, f"{API_KEY}\n{SECRET_KEY}\n")
        self.assert_done(result, f"{config / 'Config.ini'}\n")
        self.assert_saved(config / "Config.ini", API_KEY, SECRET_KEY)
        self.assertEqual((mode(config.parent), mode(config)), (0o700, 0o700))
        self.assertEqual(sorted(p.name for p in self.bin.iterdir()), ["glyphwell"],
                         "nothing beside the installed program")

        self.assert_recognises_with(self.installed_command, API_KEY, SECRET_KEY)
        self.assertIn(b"token=", (cache / "set.dat").read_bytes())
        self.assertEqual((mode(cache.parent), mode(cache)), (0o700, 0o700))
        # New keys: the token of the old ones is forgotten, a new one fetched with them.
        result = self.set_keys(self.installed_command, f"{NEW_API_KEY}\n{NEW_SECRET_KEY}\n")
        self.assert_done(result, f"{config / 'Config.ini'}\n")
        self.assertRegex((cache / "set.dat").read_bytes(), rb"\Atime=\d+\r\n\Z")
        self.assert_recognises_with(self.installed_command, NEW_API_KEY, NEW_SECRET_KEY)

    def test_the_installed_program_follows_the_xdg_rules_and_never_uses_a_system_folder(self):
        config_home, cache_home = self.root / "xdg config", self.root / "xdg-cache"
        defaults = (f"{self.home}/.config/Glyphwell/Config.ini\n"
                    f"{self.home}/.cache/Glyphwell/set.dat\n")
        cases = [
            ({"XDG_CONFIG_HOME": str(config_home), "XDG_CACHE_HOME": str(cache_home)},
             f"{config_home}/Glyphwell/Config.ini\n{cache_home}/Glyphwell/set.dat\n"),
            ({"XDG_CONFIG_HOME": "relative/config", "XDG_CACHE_HOME": ""}, defaults),
            ({"XDG_CONFIG_HOME": "/", "XDG_CACHE_HOME": "/"}, defaults),
        ]
        for changes, paths in cases:
            with self.subTest(**changes):
                self.assert_done(self.run_program(self.installed_command("--where"), **changes),
                                 paths)
        self.assert_done(self.set_keys(self.installed_command, f"{API_KEY}\n{SECRET_KEY}\n",
                                       XDG_CONFIG_HOME=str(config_home)),
                         f"{config_home}/Glyphwell/Config.ini\n")
        self.assert_recognises_with(self.installed_command, API_KEY, SECRET_KEY,
                                    XDG_CONFIG_HOME=str(config_home),
                                    XDG_CACHE_HOME=str(cache_home))
        self.assertTrue((cache_home / "Glyphwell" / "set.dat").is_file())

        # Without a home (none, the root folder or a relative one) there is no place, and it
        # says so.
        message = ("没有存放“Config.ini”的文件夹：请把 HOME 设为你的主文件夹，或把 "
                   "XDG_CONFIG_HOME 设为一个绝对路径的文件夹.\n")
        for home in (None, "/", "home"):
            for arguments in (["--where"], ["--set-keys"]):
                with self.subTest(home=home, arguments=arguments):
                    result = self.run_program(self.installed_command(*arguments),
                                              stdin=f"{API_KEY}\n{SECRET_KEY}\n".encode(),
                                              HOME=home)
                    self.assertEqual((result.returncode, result.stdout), (1, b""))
                    self.assertEqual(result.stderr.decode(), message)
        self.assertFalse(Path("/.config/Glyphwell").exists())
        self.assertFalse(Path("/.cache/Glyphwell").exists())

    def test_a_config_ini_beside_the_installed_program_keeps_both_files_there(self):
        (self.bin / "Config.ini").write_text("[参数]\r\n", encoding="utf-8")
        self.assert_done(self.run_program(self.installed_command("--where")),
                         f"{INSTALL_BINDIR}/Config.ini\n{INSTALL_BINDIR}/set.dat\n")
        self.assert_done(self.set_keys(self.installed_command, f"{API_KEY}\n{SECRET_KEY}\n"),
                         f"{INSTALL_BINDIR}/Config.ini\n")
        self.assert_saved(self.bin / "Config.ini", API_KEY, SECRET_KEY)
        self.assertEqual(list(self.home.iterdir()), [])


def without_proc(test, program, *arguments, installed_copy=None):
    """The program run in a private mount namespace with an empty /proc, so that it cannot
    read /proc/self/exe. The configured bin folder holds `installed_copy`'s folder bound over
    it, or nothing at all (an empty folder bound over it)."""
    if test.namespace_problem:
        test.skipTest(f"no private mount namespace here: {test.namespace_problem}")
    script = ('set -e; if [ -n "$1" ]; then mount --bind "$1" "$2"; '
              'else mount -t tmpfs none "$2"; fi; mount -t tmpfs none /proc; shift 2; '
              'exec "$@"')
    return [*in_mount_namespace(), "sh", "-c", script, "sh", str(installed_copy or ""),
            INSTALL_BINDIR, str(program), *arguments]


class HostileRuns(ProgramCopies):
    """Runs at the same time, a stopped prompt, files that cannot be written, a program that
    cannot see where it is, and FIFOs in the engine's places: each gives its result or its
    message, and nothing is lost."""

    def keys_of(self, settings):
        """The AppID of a saved Config.ini and the SecretKey the service receives with it."""
        self.service.reset()
        self.service.queue_reply(TOKEN_PATH, body=token_body())
        self.service.queue_reply(GENERAL, body=RESULT)
        cache = settings.parent / "set.dat"
        cache.unlink(missing_ok=True)
        result = self.run_program(self.unpacked_command("--recognize", str(self.picture)))
        self.assert_done(result, "第一行\ntwo\n")
        fields = token_fields(self.service.requests()[0])
        return fields["client_id"], fields["client_secret"]

    def leftovers(self, folder):
        return sorted(p.name for p in folder.iterdir() if p.name.endswith(".tmp"))

    def test_twenty_key_changes_at_once_all_succeed_and_leave_one_runs_two_keys(self):
        settings = self.unpacked / "Config.ini"
        for round_number in range(2):
            with self.subTest(round=round_number):
                runs = []
                for i in range(20):
                    keys = self.root / f"keys-{i}"
                    keys.write_text(f"app-{round_number}-{i}\nsecret-{round_number}-{i}\n",
                                    encoding="ascii")
                    with keys.open("rb") as stdin:
                        runs.append(subprocess.Popen(
                            self.unpacked_command("--set-keys"), stdin=stdin,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            env=self.environment({}), cwd=self.root))
                for run in runs:
                    out, err = run.communicate(timeout=120)
                    self.assertEqual((run.returncode, err.decode(), out.decode()),
                                     (0, "", f"{settings}\n"))
                app_id, secret = self.keys_of(settings)
                self.assertRegex(app_id, rf"\Aapp-{round_number}-\d+\Z")
                self.assertEqual(secret, app_id.replace("app-", "secret-"), "one run's pair")
                self.assertEqual(self.leftovers(self.unpacked), [])

    def test_ten_cloud_recognitions_at_once_all_succeed_and_leave_a_whole_token_cache(self):
        cache = self.unpacked / "set.dat"
        self.assert_done(self.set_keys(self.unpacked_command, f"{API_KEY}\n{SECRET_KEY}\n"),
                         f"{self.unpacked / 'Config.ini'}\n")
        self.service.set_default_reply(TOKEN_PATH, body=token_body())
        self.service.set_default_reply(GENERAL, body=RESULT)
        for round_number in range(3):
            with self.subTest(round=round_number):
                cache.unlink(missing_ok=True)  # each run fetches and saves a token
                runs = [subprocess.Popen(self.unpacked_command("--recognize", str(self.picture)),
                                         stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                         env=self.environment({}), cwd=self.root)
                        for _ in range(10)]
                for run in runs:
                    out, err = run.communicate(timeout=120)
                    self.assertEqual((run.returncode, err.decode(), out.decode()),
                                     (0, "", "第一行\ntwo\n"))
                self.assertRegex(cache.read_bytes(), rb"\Atoken=[A-Za-z0-9+/]{40,}={0,2}\r\n"
                                                     rb"time=\d+\r\n\Z")
                self.assertEqual(self.leftovers(self.unpacked), [])

    def test_a_read_only_config_ini_is_left_as_it_is(self):
        settings = self.unpacked / "Config.ini"
        kept = "[参数]\r\nAppID=kept\r\n".encode()
        settings.write_bytes(kept)
        settings.chmod(0o444)
        result = self.set_keys(self.unpacked_command, f"{API_KEY}\n{SECRET_KEY}\n")
        self.assertEqual((result.returncode, result.stdout, result.stderr.decode()),
                         (1, b"", f"Unable to write to {settings}.\n"))
        self.assertEqual((settings.read_bytes(), mode(settings)), (kept, 0o444))
        self.assertFalse((self.root / "data").exists(), "the secret was never protected")

    def test_a_token_cache_with_no_place_serves_each_run_and_says_so_once(self):
        self.assert_done(self.set_keys(self.unpacked_command, f"{API_KEY}\n{SECRET_KEY}\n"),
                         f"{self.unpacked / 'Config.ini'}\n")
        # The unpacked copy's set.dat would go beside it: a folder of that name stops even
        # root from writing it.
        cache = self.unpacked / "set.dat"
        (cache / "inside").mkdir(parents=True)
        self.service.set_default_reply(TOKEN_PATH, body=token_body())
        self.service.set_default_reply(GENERAL, body=RESULT)
        for run in range(2):
            with self.subTest(run=run):
                result = self.run_program(self.unpacked_command("--recognize", str(self.picture)))
                self.assertEqual(result.returncode, 0, result.stderr.decode())
                self.assertEqual(result.stdout.decode(), "第一行\ntwo\n")
                self.assertRegex(result.stderr.decode(),
                                 rf'\ACannot create file "{re.escape(str(cache))}"\. [^\n]+\. '
                                 r"这个 token 只用于本次运行，下次运行会重新获取。\n\Z")
        self.assertEqual([r["target"].split("?")[0] for r in self.service.requests()],
                         [TOKEN_PATH, GENERAL, TOKEN_PATH, GENERAL])

    def test_a_stop_and_resume_at_the_secret_prompt_never_shows_the_secret(self):
        settings = self.unpacked / "Config.ini"
        controller, terminal = pty.openpty()
        self.addCleanup(os.close, controller)
        self.addCleanup(os.close, terminal)
        # A real shell with job control runs the program, as a user's does.
        environment = self.environment({"PS1": "READY$ ", "TERM": "dumb"})
        shell = subprocess.Popen(["bash", "--norc", "--noprofile", "-i"], stdin=terminal,
                                 stdout=terminal, stderr=terminal, env=environment, cwd=self.root,
                                 start_new_session=True,
                                 preexec_fn=lambda: fcntl.ioctl(0, termios.TIOCSCTTY, 0))
        self.addCleanup(lambda: shell.poll() is None and shell.kill())
        shown = bytearray()

        def read_until(text):
            def arrived():
                if select.select([controller], [], [], 0.05)[0]:
                    shown.extend(os.read(controller, 4096))
                return text in shown
            wait_until(arrived, 30, interval=0, what=f"{text!r} on the terminal")

        def program_reads_unseen():
            # The program's own mode: lines, no echo (the shell's line editor reads with
            # neither).
            lflag = termios.tcgetattr(terminal)[3]
            return not lflag & termios.ECHO and lflag & termios.ICANON

        read_until(b"READY$ ")
        os.write(controller, f"{self.unpacked / 'glyphwell'} --set-keys\n".encode())
        read_until(b"AppID: ")
        os.write(controller, f"{API_KEY}\n".encode())
        read_until(b"SecretKey: ")
        os.write(controller, b"\x1a")  # Ctrl+Z
        read_until(b"Stopped")
        read_until(b"READY$ ")
        os.write(controller, b"fg\n")
        wait_until(program_reads_unseen, 30, what="the typing hidden again after fg")
        os.write(controller, f"{SECRET_KEY}\n".encode())
        read_until(f"{settings}\r\n".encode())
        read_until(b"READY$ ")
        os.write(controller, b"exit\n")
        shell.wait(timeout=30)
        self.assertNotIn(SECRET_KEY.encode(), shown)
        self.assert_saved(settings, API_KEY, SECRET_KEY)

    def test_without_proc_nothing_is_taken_from_the_working_folder(self):
        # The working folder offers settings, an engine module and models of its own.
        work = self.root / "work"
        (work / "models").mkdir(parents=True)
        (work / "Config.ini").write_text(f"[参数]\r\nAppID={API_KEY}\r\n", encoding="utf-8")
        (work / "libglyphwell_ppocr.so").write_bytes(b"not the engine")
        for name in ("ch_PP-OCRv4_det_infer.onnx", "ch_PP-OCRv4_rec_infer.onnx",
                     "ppocr_keys_v1.txt"):
            (work / "models" / name).write_bytes(b"not a model")
        run = lambda command: subprocess.run(command, env=self.environment({}), cwd=work,
                                             capture_output=True, timeout=120)
        # Not installed: it cannot tell where it is, and says so.
        result = run(without_proc(self, self.unpacked / "glyphwell", "--where"))
        self.assertEqual((result.returncode, result.stdout), (1, b""))
        self.assertEqual(result.stderr.decode(),
                         "Glyphwell 无法确定自己所在的位置：无法读取 /proc/self/exe，而且"
                         f"“{INSTALL_BINDIR}/glyphwell”处没有安装 Glyphwell。请在挂载了 /proc 的环境中"
                         "运行.\n")
        # Installed: the user's folders, and the built-in recogniser of the installed paths.
        installed = [self.bin, f"{INSTALL_BINDIR}/glyphwell"]
        result = run(without_proc(self, installed[1], "--where", installed_copy=installed[0]))
        self.assert_done(result, f"{self.home}/.config/Glyphwell/Config.ini\n"
                                 f"{self.home}/.cache/Glyphwell/set.dat\n")
        render(CAPTURE_LINES, 14, "light", 600, 200).save(work / "text.png")
        result = run(without_proc(self, installed[1], "--recognize", str(work / "text.png"),
                                  "--verbose", installed_copy=installed[0]))
        self.assertEqual(result.returncode, 0, result.stderr.decode())
        self.assertTrue(result.stderr.decode().startswith("engine: built-in recogniser"),
                        result.stderr.decode())
        self.assertGreaterEqual(accuracy(result.stdout.decode().splitlines(), CAPTURE_LINES), 0.95)
        self.assertEqual(self.service.requests(), [], "no AppID was taken from the working folder")

    def test_fifos_in_the_engines_places_are_passed_over_without_waiting(self):
        os.mkfifo(self.unpacked / "libglyphwell_ppocr.so")
        (self.unpacked / "models").mkdir()
        for name in ("ch_PP-OCRv4_det_infer.onnx", "ch_PP-OCRv4_rec_infer.onnx",
                     "ppocr_keys_v1.txt"):
            os.mkfifo(self.unpacked / "models" / name)
        render(CAPTURE_LINES, 14, "light", 600, 200).save(self.root / "text.png")
        # Neither is opened: the module and the models of the build are used instead.
        result = self.run_program(self.unpacked_command("--recognize", str(self.root / "text.png")))
        self.assertEqual(result.returncode, 0, result.stderr.decode())
        self.assertGreaterEqual(accuracy(result.stdout.decode().splitlines(), CAPTURE_LINES), 0.95)


class InstalledWindow(unittest.TestCase):
    """The window of the installed program reads the keys --set-keys saved in the user's
    folder, and caches its token in the user's cache folder."""

    @classmethod
    def setUpClass(cls):
        cls.namespace_problem = namespace_problem()

    def test_keys_set_on_the_command_line_are_the_windows(self):
        session = Session(self, files={})  # nothing beside the program
        home = session.program.folder / "home"
        home.mkdir()
        session.program.extra_env.update(HOME=str(home), XDG_CONFIG_HOME=None,
                                         XDG_CACHE_HOME=None)
        session.program.command = lambda: installed_command(self, session.program.folder)
        keys = subprocess.run(installed_command(self, session.program.folder, "--set-keys"),
                              input=f"{API_KEY}\n{SECRET_KEY}\n".encode(),
                              env=session.program.env(), capture_output=True, timeout=60)
        settings = home / ".config" / "Glyphwell" / "Config.ini"
        self.assertEqual((keys.returncode, keys.stdout, keys.stderr),
                         (0, f"{settings}\n".encode(), b""))

        session.service.queue_reply(TOKEN_PATH, body=token_body())
        session.service.queue_reply(GENERAL, body=RESULT)
        session.start()
        session.paste_pattern()
        session.recognise()
        session.wait_idle()
        self.assertEqual(session.result_text(), "第一行\ntwo")
        token_request, recognition = session.requests()
        self.assertEqual(token_fields(token_request), {
            "grant_type": "client_credentials", "client_id": API_KEY, "client_secret": SECRET_KEY})
        self.assertEqual(recognition["target"], f"{GENERAL}?access_token={TOKEN}")
        cache = home / ".cache" / "Glyphwell" / "set.dat"
        self.assertRegex(cache.read_bytes(), rb"\Atoken=[A-Za-z0-9+/]{40,}={0,2}\r\ntime=\d+\r\n\Z")
        self.assertEqual(mode(cache.parent), 0o700)
        self.assertEqual(sorted(p.name for p in session.program.folder.iterdir()),
                         ["data", "glyphwell", "home", "runtime"], "nothing beside the program")


class KeyChangeReachesTheWindow(unittest.TestCase):
    """--set-keys while a window runs: the window takes the new keys and drops the token of
    the old ones, and nothing of the old account is sent or kept afterwards."""

    def test_a_running_window_uses_the_new_keys_and_the_command_line_their_token(self):
        old_token = "24.old-account-token"
        session = Session(self)  # the window starts with the old keys
        session.start()
        # The window first holds a token of the old keys, as after a press.
        session.service.queue_reply(TOKEN_PATH, body=token_body(old_token))
        session.service.queue_reply(GENERAL, body=RESULT)
        session.paste_pattern()
        session.recognise()
        session.wait_idle()
        session.service.reset()

        def field_texts():
            texts = []
            for node in session.access.find_all("text"):
                node.clear_cache()
                text = node.queryText()
                texts.append(text.getText(0, text.characterCount))
            return texts

        self.assertIn(old_token, field_texts())
        keys = subprocess.run([*session.program.command(), "--set-keys"],
                              input=f"{NEW_API_KEY}\n{NEW_SECRET_KEY}\n".encode(),
                              env=session.program.env(), cwd=session.program.folder,
                              capture_output=True, timeout=60)
        settings = session.program.folder / "Config.ini"
        self.assertEqual((keys.returncode, keys.stderr.decode(), keys.stdout.decode()),
                         (0, "", f"{settings}\n"), "the window took the change")
        # The window reads the keys again on its own thread, once the request is confirmed:
        # the old token leaving its field shows it has.

        wait_until(lambda: old_token not in field_texts(), 30, what="the old token to go")

        session.service.queue_reply(TOKEN_PATH, body=token_body())
        session.service.queue_reply(GENERAL, body=RESULT)
        session.recognise()
        session.wait_idle()
        self.assertEqual(session.result_text(), "第一行\ntwo")
        token_request, recognition = session.requests()
        self.assertEqual(token_fields(token_request)["client_id"], NEW_API_KEY)
        self.assertEqual(token_fields(token_request)["client_secret"], NEW_SECRET_KEY)
        self.assertEqual(recognition["target"], f"{GENERAL}?access_token={TOKEN}")

        # The command line takes the token the window kept: the new account's.
        session.service.reset()
        session.service.queue_reply(GENERAL, body=RESULT)
        picture = session.program.folder / "picture.png"
        Image.new("RGB", (40, 20), (255, 255, 255)).save(picture)
        result = session.program.run_again("--recognize", picture, timeout=60)
        self.assertEqual((result.returncode, result.stderr.decode()), (0, ""))
        self.assertEqual([r["target"] for r in session.requests()],
                         [f"{GENERAL}?access_token={TOKEN}"])


if __name__ == "__main__":
    unittest.main()
