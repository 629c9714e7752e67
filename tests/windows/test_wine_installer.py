"""The Windows installer under Wine, in a Wine prefix of its own: a silent install into
Program Files with its Start-menu entry, its marker and its Apps & features entry; the
installed glyphwell.exe answering --version, recognising a picture with the built-in
recogniser and keeping keys set by --set-keys in %APPDATA%\\Glyphwell\\; then a silent
uninstall through the registered QuietUninstallString, which removes the program and its
registration and leaves the user's settings.

Run by tools/windows/test.sh after tools/windows/build.sh has made
dist/Glyphwell-<version>-win64-setup.exe.
"""

import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "tests" / "e2e"))
from fixtures import API_KEY, CAPTURE_LINES, SECRET_KEY, accuracy, render  # noqa: E402
from harness import wait_until  # noqa: E402

WINE_RUN = ROOT / "tools" / "windows" / "wine-run.sh"
UNINSTALL_KEY = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Glyphwell"
REGISTERED_VALUES = ("DisplayName", "DisplayVersion", "Publisher", "UninstallString",
                     "QuietUninstallString", "InstallLocation", "EstimatedSize")


def project_version():
    text = (ROOT / "CMakeLists.txt").read_text(encoding="utf-8")
    return re.search(r"^project\(Glyphwell VERSION ([0-9.]+)", text, re.M).group(1)


def installer():
    found = ROOT / "dist" / f"Glyphwell-{project_version()}-win64-setup.exe"
    if not found.exists():
        raise unittest.SkipTest(f"no {found.name}: run tools/windows/build.sh")
    return found


def windows_path(path):
    return "Z:" + str(path).replace("/", "\\")


class WineInstaller(unittest.TestCase):
    """One installation, checked step by step in order: each step needs the one before."""

    @classmethod
    def setUpClass(cls):
        cls.setup = installer()
        cls.folder = Path(tempfile.mkdtemp(prefix="glyphwell-wine-setup-"))
        cls.prefix = cls.folder / "wineprefix"
        cls.environment = {key: value for key, value in os.environ.items()
                           if key != "GLYPHWELL_SERVICE_HOST"}
        cls.environment["GLYPHWELL_WINEPREFIX"] = str(cls.prefix)
        cls.environment["WINEPREFIX"] = str(cls.prefix)
        cls.drive = cls.prefix / "drive_c"

    @classmethod
    def tearDownClass(cls):
        # The prefix's own Wine server: ended, and waited for (-w) before its folder goes.
        for argument in ("-k", "-w"):
            subprocess.run(["wineserver", argument], env=cls.environment, timeout=60,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
        shutil.rmtree(cls.folder, True)

    def wine(self, *arguments, stdin=None, timeout=300):
        return subprocess.run([str(WINE_RUN), "--prefixes", "-", *arguments], env=self.environment,
                              input=stdin, capture_output=True, timeout=timeout)

    def registered(self):
        """The values of the uninstall key, or None when there is no such key."""
        result = subprocess.run(["wine", "reg", "query", UNINSTALL_KEY], env=self.environment,
                                capture_output=True, timeout=60)
        if result.returncode != 0:
            return None
        values = {}
        for line in result.stdout.decode("utf-8", "replace").splitlines():
            parts = re.split(r"\s{2,}|\t", line.strip(), maxsplit=2)
            if len(parts) == 3 and parts[1].startswith("REG_"):
                values[parts[0]] = parts[2]
        return values

    def user_folder(self):
        users = sorted((self.drive / "users").glob("*/AppData/Roaming"))
        users = [folder for folder in users if folder.parts[-3] != "Public"]
        self.assertEqual(len(users), 1, users)
        return users[0] / "Glyphwell"

    def test_install_run_and_uninstall(self):
        result = self.wine(str(self.setup), "/S")
        self.assertEqual(result.returncode, 0, result.stderr.decode("utf-8", "replace"))
        program_folder = self.drive / "Program Files" / "Glyphwell"
        program = program_folder / "glyphwell.exe"
        self.assertTrue(program.exists(), sorted(p.name for p in self.drive.glob("Program Files/*")))
        self.assertTrue((program_folder / "Glyphwell.installed").exists())
        self.assertTrue((program_folder / "models" / "ch_PP-OCRv4_rec_infer.onnx").exists())
        self.assertTrue((program_folder / "models" / "NOTICE-PaddleOCR.txt").exists())
        shortcut = self.drive / "ProgramData/Microsoft/Windows/Start Menu/Programs/Glyphwell.lnk"
        self.assertTrue(shortcut.exists())

        values = self.registered()
        self.assertIsNotNone(values, "no uninstall key in HKLM")
        for name in REGISTERED_VALUES:
            self.assertIn(name, values)
        self.assertEqual(values["DisplayName"], "Glyphwell")
        self.assertEqual(values["DisplayVersion"], project_version())
        self.assertEqual(values["InstallLocation"], r"C:\Program Files\Glyphwell")
        self.assertGreater(int(values["EstimatedSize"], 16), 10 * 1024)  # KiB
        self.assertIn("/S", values["QuietUninstallString"])

        with self.subTest("--version"):
            result = self.wine(str(program), "--version", timeout=120)
            self.assertEqual(result.returncode, 0)
            self.assertRegex(result.stdout.decode("utf-8"), r"^Glyphwell \S+\r?\n$")

        with self.subTest("--recognize"):
            picture = self.folder / "截图.png"
            render(CAPTURE_LINES, 14, "light", 600, 200).save(picture)
            result = self.wine(str(program), "--recognize", windows_path(picture), timeout=180)
            self.assertEqual(result.returncode, 0, result.stderr.decode("utf-8", "replace"))
            lines = result.stdout.decode("utf-8").replace("\r\n", "\n").splitlines()
            self.assertEqual(len(lines), len(CAPTURE_LINES), lines)
            self.assertGreaterEqual(accuracy(lines, CAPTURE_LINES), 0.95, lines)

        settings = self.user_folder()
        with self.subTest("--set-keys"):
            usage = self.wine(str(program), "--help", timeout=120).stdout.decode("utf-8", "replace")
            if "--set-keys" not in usage:
                self.skipTest("this build's command line has no --set-keys yet (it comes with "
                              "the settings-place change); the check stays written for it")
            result = self.wine(str(program), "--set-keys",
                               stdin=f"{API_KEY}\n{SECRET_KEY}\n".encode("ascii"), timeout=120)
            self.assertEqual(result.returncode, 0, result.stderr.decode("utf-8", "replace"))
            config = settings / "Config.ini"
            self.assertTrue(config.exists(), list(self.drive.glob("users/*/AppData/Roaming/*")))
            text = config.read_bytes()
            text = text.decode("utf-16") if text.startswith(b"\xff\xfe") else text.decode("utf-8")
            self.assertIn(f"AppID={API_KEY}", text)
            self.assertNotIn(SECRET_KEY, text)
            self.assertFalse((program_folder / "Config.ini").exists())

        # The user's settings, which the uninstaller must leave, whether or not --set-keys
        # wrote them.
        settings.mkdir(parents=True, exist_ok=True)
        kept = settings / "set.dat"
        kept.write_bytes(b"token=kept\r\ntime=0\r\n")

        quiet = values["QuietUninstallString"]
        uninstall = shlex.split(quiet.replace("\\", "/"))
        self.assertEqual(uninstall[0], "C:/Program Files/Glyphwell/uninstall.exe", quiet)
        result = self.wine(uninstall[0].replace("/", "\\"), *uninstall[1:])
        self.assertEqual(result.returncode, 0, result.stderr.decode("utf-8", "replace"))
        # The uninstaller runs on from a copy of itself, so that it can delete its own file.
        wait_until(lambda: not program_folder.exists(), 120, interval=0.5,
                   what="the program folder to be removed")
        self.assertFalse(shortcut.exists())
        wait_until(lambda: self.registered() is None, 60, interval=0.5,
                   what="the uninstall key to be removed")
        self.assertTrue(kept.exists())
        self.assertEqual(kept.read_bytes(), b"token=kept\r\ntime=0\r\n")


if __name__ == "__main__":
    unittest.main()
