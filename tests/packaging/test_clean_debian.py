"""The .deb on a clean Debian 12: a base system made by mmdebstrap (--variant=apt, nothing
else), the package installed into it with apt-get (only its Depends: what it pulls must be
enough), then the program run there as an ordinary user: --version, --recognize with the
built-in recogniser, --set-keys, and the window on this test's own Xvfb, whose socket is
shared into the system. Run by tools/test-deb.sh (as root) with GLYPHWELL_DEB naming the
package.

The base system is kept as a tarball in ~/.cache/glyphwell-debian/ (GLYPHWELL_DEBIAN_CACHE
moves it) for the rest of the day, keyed by the options that choose its packages; the
packages apt downloads are kept beside it for that day too."""

import base64
import datetime
import hashlib
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "tests" / "e2e"))
sys.path.insert(0, str(ROOT / "tests" / "localocr"))
from harness import XvfbDisplay, wait_until  # noqa: E402
from make_corpus import CAPTURE_LINES, accuracy, render  # noqa: E402

PACKAGE = Path(os.environ["GLYPHWELL_DEB"]).resolve()
CACHE = Path(os.environ.get("GLYPHWELL_DEBIAN_CACHE",
                            Path.home() / ".cache" / "glyphwell-debian"))
# What chooses the base system's packages: the suite, the variant and nothing included.
BASE_OPTIONS = ["--variant=apt", "bookworm"]
USER = "tester"
HOME = f"/home/{USER}"
CAPTION = "Glyphwell1.04.20191101"
API_KEY = "Ab3dEf6hIj9kLm2nOp5qRs8t"
SECRET_KEY = "Zy1xWv4uTs7rQp0oNm3lKj6iHg9fEd2c"

# Runs a command inside the system, in a mount namespace of its own, so that /proc, the kept
# downloads and the X socket are unmounted whatever happens to the command.
ENTER = r"""
set -e
system=$1; archives=$2; sockets=$3; shift 3
mount -t proc proc "$system/proc"
mount --bind "$archives" "$system/var/cache/apt/archives"
if [ -n "$sockets" ]; then
    mkdir -p "$system/tmp/.X11-unix"
    mount --bind "$sockets" "$system/tmp/.X11-unix"
fi
exec chroot "$system" "$@"
"""


def say(text):
    print(f"test_clean_debian: {text}", file=sys.stderr, flush=True)


def base_system():
    """The base system's tarball, made by mmdebstrap unless today's is kept already."""
    today = datetime.date.today().isoformat()
    key = hashlib.sha256(" ".join(BASE_OPTIONS).encode()).hexdigest()[:12]
    tarball = CACHE / f"bookworm-{today}-{key}.tar"
    if tarball.is_file():
        say(f"base system: {tarball} (kept from today)")
        return tarball
    CACHE.mkdir(parents=True, exist_ok=True)
    for old in CACHE.glob("bookworm-*.tar"):
        old.unlink()
    started = time.monotonic()
    partial = tarball.with_suffix(".partial.tar")
    subprocess.run(["mmdebstrap", "--quiet", *BASE_OPTIONS, str(partial)], check=True,
                   stdin=subprocess.DEVNULL)
    partial.rename(tarball)
    say(f"base system: made by mmdebstrap in {time.monotonic() - started:.0f} s")
    return tarball


def downloads_folder():
    """The packages apt fetched today, kept for the next run of the same day."""
    today = datetime.date.today().isoformat()
    folder = CACHE / f"archives-{today}"
    for old in CACHE.glob("archives-*"):
        if old != folder:
            shutil.rmtree(old, True)
    (folder / "partial").mkdir(parents=True, exist_ok=True)
    return folder


class CleanDebian(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = Path(tempfile.mkdtemp(prefix="glyphwell-debian-"))
        cls.system = cls.folder / "system"
        cls.system.mkdir()
        try:
            cls.prepare()
        except BaseException:
            cls.tearDownClass()
            raise

    @classmethod
    def prepare(cls):
        cls.archives = downloads_folder()
        subprocess.run(["tar", "-xf", str(base_system()), "-C", str(cls.system),
                        "--same-owner", "--preserve-permissions"], check=True)
        shutil.copy2("/etc/resolv.conf", cls.system / "etc" / "resolv.conf")
        shutil.copy2(PACKAGE, cls.system / "tmp" / PACKAGE.name)
        os.chmod(cls.system / "tmp" / PACKAGE.name, 0o644)
        started = time.monotonic()
        apt = ["apt-get", "-q", "-y", "-o", "APT::Keep-Downloaded-Packages=true",
               "-o", "Dpkg::Use-Pty=0"]
        cls.run_as_root([*apt, "update"])
        # Only what the package depends on: that alone must let the program run.
        cls.run_as_root([*apt, "install", "--no-install-recommends", f"/tmp/{PACKAGE.name}"],
                        env={"DEBIAN_FRONTEND": "noninteractive"})
        say(f"apt-get install ./{PACKAGE.name}: {time.monotonic() - started:.0f} s")
        cls.run_as_root(["useradd", "--create-home", "--shell", "/bin/sh", USER])
        cls.uid = int(cls.run_as_root(["id", "-u", USER]).stdout)

    @classmethod
    def tearDownClass(cls):
        # No mount outlives the commands (each ran in its own mount namespace); stay on this
        # file system all the same.
        subprocess.run(["rm", "-rf", "--one-file-system", str(cls.folder)], check=False)

    @classmethod
    def enter(cls, command, sockets=""):
        return ["unshare", "--mount", "--propagation", "private", "--", "sh", "-c", ENTER, "sh",
                str(cls.system), str(cls.archives), sockets, *command]

    @classmethod
    def run_as_root(cls, command, env=None):
        environment = {"PATH": "/usr/sbin:/usr/bin:/sbin:/bin", "LANG": "C.UTF-8", **(env or {})}
        result = subprocess.run(cls.enter(["env", "-i", *(f"{k}={v}" for k, v in
                                                           environment.items()), *command]),
                                capture_output=True, text=True, stdin=subprocess.DEVNULL)
        if result.returncode != 0:
            raise AssertionError(f"{' '.join(command)} failed ({result.returncode}):\n"
                                 f"{result.stdout}\n{result.stderr}")
        return result

    @classmethod
    def user_command(cls, command, env=None):
        """The command as the ordinary user, with a login's plain environment and nothing of
        this machine's."""
        environment = {"HOME": HOME, "USER": USER, "LOGNAME": USER, "PATH": "/usr/bin:/bin",
                       "LANG": "C.UTF-8", **(env or {})}
        return ["runuser", "-u", USER, "--", "env", "-i",
                *(f"{key}={value}" for key, value in environment.items()), *command]

    def run_as_user(self, command, input=None, env=None):
        return subprocess.run(self.enter(self.user_command(command, env)), input=input,
                              capture_output=True, timeout=300)

    def user_file(self, relative):
        return self.system / HOME.lstrip("/") / relative

    def test_version(self):
        version = subprocess.run(["dpkg-deb", "-f", str(PACKAGE), "Version"], check=True,
                                 capture_output=True, text=True).stdout.strip()
        result = self.run_as_user(["glyphwell", "--version"])
        self.assertEqual((result.returncode, result.stdout.decode(), result.stderr.decode()),
                         (0, f"Glyphwell {version}\n", ""))

    def test_recognize_reads_a_picture_with_the_built_in_recogniser(self):
        picture = self.user_file("text.png")
        render(CAPTURE_LINES, 14, "light", 600, 200).save(picture)
        os.chown(picture, self.uid, self.uid)
        result = self.run_as_user(["glyphwell", "--recognize", f"{HOME}/text.png", "--verbose"])
        self.assertEqual(result.returncode, 0, result.stderr.decode())
        self.assertIn("engine: built-in recogniser", result.stderr.decode())
        lines = result.stdout.decode().splitlines()
        self.assertGreaterEqual(accuracy(lines, CAPTURE_LINES), 0.9, lines)

    def test_installed_files_hold_no_path_of_the_build_tree(self):
        listed = self.run_as_root(["dpkg", "-L", "glyphwell"]).stdout.split()
        files = [self.system / name.lstrip("/") for name in listed]
        files = [path for path in files if path.is_file() and not path.is_symlink()]
        self.assertTrue(any(path.name == "glyphwell" for path in files))
        for path in files:
            with self.subTest(file=path.name):
                self.assertNotIn(str(ROOT).encode(), path.read_bytes())

    def test_set_keys_writes_the_users_settings_with_the_secret_protected(self):
        result = self.run_as_user(["glyphwell", "--set-keys"],
                                  input=f"{API_KEY}\n{SECRET_KEY}\n".encode())
        settings = self.user_file(".config/Glyphwell/Config.ini")
        self.assertEqual(result.returncode, 0, result.stderr.decode())
        self.assertIn(f"{HOME}/.config/Glyphwell/Config.ini", result.stdout.decode())
        text = settings.read_text(encoding="utf-8")
        values = dict(line.split("=", 1) for line in text.splitlines() if "=" in line)
        self.assertEqual(values.get("AppID"), API_KEY)
        # The protected form: one line of base64, longer than the clear secret's 24 bytes.
        self.assertNotIn(SECRET_KEY, text)
        self.assertGreater(len(base64.b64decode(values.get("SecretKey", ""), validate=True)), 24)
        self.assertEqual(settings.stat().st_uid, self.uid)
        self.assertEqual(settings.parent.stat().st_mode & 0o777, 0o700)
        # The installed program keeps its token cache in the user's cache folder.
        where = self.run_as_user(["glyphwell", "--where"])
        self.assertEqual(where.returncode, 0, where.stderr.decode())
        for path in (f"{HOME}/.config/Glyphwell/Config.ini", f"{HOME}/.cache/Glyphwell/set.dat"):
            self.assertIn(path, where.stdout.decode())

    def test_window_shows_its_caption(self):
        with XvfbDisplay() as display:
            environment = display.env()
            number = display.display.lstrip(":")
            program = subprocess.Popen(
                self.enter(self.user_command(["glyphwell"], {"DISPLAY": display.display}),
                           sockets="/tmp/.X11-unix"),
                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
            self.addCleanup(self.end, program)

            def caption_window():
                found = subprocess.run(["xdotool", "search", "--name", f"^{CAPTION}$"],
                                       env=environment, capture_output=True, text=True)
                return found.stdout.split()[0] if found.stdout.split() else None

            self.assertTrue(os.path.exists(f"/tmp/.X11-unix/X{number}"))
            window = wait_until(caption_window, 120, what="the window's caption")
            title = subprocess.run(["xprop", "-id", window, "_NET_WM_NAME"], env=environment,
                                   capture_output=True, text=True, check=True).stdout
            self.assertEqual(title.strip(), f'_NET_WM_NAME(UTF8_STRING) = "{CAPTION}"')

    def end(self, program):
        """Ends the program started in the system: it runs as the user under runuser, which
        ends it on SIGTERM."""
        if program.poll() is None:
            program.terminate()
            try:
                program.wait(30)
            except subprocess.TimeoutExpired:
                program.kill()
                program.wait()
        program.stderr.close()


if __name__ == "__main__":
    unittest.main()
