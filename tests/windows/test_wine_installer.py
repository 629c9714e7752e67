"""The Windows installer under Wine, each case in a Wine prefix of its own. Per machine: a
silent install into Program Files with its Start-menu entry, its marker and its Apps &
features entry in HKLM; the installed glyphwell.exe answering --version, recognising a
picture with the built-in recogniser and keeping keys set by --set-keys in
%APPDATA%\\Glyphwell\\; then a silent uninstall through the registered QuietUninstallString,
which removes the program and its registration and leaves the user's settings. Per user
(/CurrentUser, what someone who is no administrator gets): the same into the user's own
programs folder, registered in HKCU.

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
UNINSTALL_KEY = r"Software\Microsoft\Windows\CurrentVersion\Uninstall\Glyphwell"
OPEN_WITH_COMMAND_KEY = r"Software\Classes\Applications\glyphwell.exe\shell\open\command"
START_MENU = Path("Microsoft/Windows/Start Menu/Programs")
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
    """Each case in a Wine prefix of its own; inside a case each step needs the one before."""

    def setUp(self):
        self.setup = installer()
        self.folder = Path(tempfile.mkdtemp(prefix="glyphwell-wine-setup-"))
        self.addCleanup(shutil.rmtree, self.folder, True)
        self.prefix = self.folder / "wineprefix"
        self.environment = {key: value for key, value in os.environ.items()
                            if key != "GLYPHWELL_SERVICE_HOST"}
        self.environment["GLYPHWELL_WINEPREFIX"] = str(self.prefix)
        self.environment["WINEPREFIX"] = str(self.prefix)
        self.addCleanup(self.end_wine_server)
        self.drive = self.prefix / "drive_c"
        self.wine("cmd", "/c", "exit")  # the prefix made, with its user's folders

    def end_wine_server(self):
        # The prefix's own Wine server: ended, and waited for (-w) before its folder goes.
        for argument in ("-k", "-w"):
            subprocess.run(["wineserver", argument], env=self.environment, timeout=60,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)

    def wine(self, *arguments, stdin=None, timeout=300):
        return subprocess.run([str(WINE_RUN), "--prefixes", "-", *arguments], env=self.environment,
                              input=stdin, capture_output=True, timeout=timeout)

    def registered(self, root, key=UNINSTALL_KEY):
        """The values of the key (the uninstall key unless another is named) under HKLM or
        HKCU, or None when there is none."""
        result = subprocess.run(["wine", "reg", "query", f"{root}\\{key}"],
                                env=self.environment, capture_output=True, timeout=60)
        if result.returncode != 0:
            return None
        values = {}
        for line in result.stdout.decode("utf-8", "replace").splitlines():
            parts = re.split(r"\s{2,}|\t", line.strip(), maxsplit=2)
            if len(parts) >= 2 and parts[1].startswith("REG_"):
                values[parts[0]] = parts[2] if len(parts) == 3 else ""  # an empty value
        return values

    def user_folder(self, name):
        """The user's AppData folder of that name (Roaming, Local)."""
        users = [folder for folder in sorted((self.drive / "users").glob(f"*/AppData/{name}"))
                 if folder.parts[-3] != "Public"]
        self.assertEqual(len(users), 1, users)
        return users[0]

    def install(self, *arguments, program_folder, root, shortcut):
        """Installs silently and checks the files, the marker, the Start-menu entry and the
        uninstall key; gives the key's values."""
        result = self.wine(str(self.setup), *arguments, "/S")
        self.assertEqual(result.returncode, 0, result.stderr.decode("utf-8", "replace"))
        self.assertTrue((program_folder / "glyphwell.exe").exists(),
                        sorted(p.name for p in program_folder.parent.glob("*")))
        self.assertTrue((program_folder / "Glyphwell.installed").exists())
        self.assertTrue((program_folder / "models" / "ch_PP-OCRv4_rec_infer.onnx").exists())
        self.assertTrue((program_folder / "models" / "NOTICE-PaddleOCR.txt").exists())
        self.assertTrue(shortcut.exists(), shortcut)

        values = self.registered(root)
        self.assertIsNotNone(values, f"no uninstall key in {root}")
        for name in REGISTERED_VALUES:
            self.assertIn(name, values)
        self.assertEqual(values["DisplayName"], "Glyphwell")
        self.assertEqual(values["DisplayVersion"], project_version())
        self.assertEqual(Path(windows_to_linux(self.drive, values["InstallLocation"])),
                         program_folder)
        self.assertGreater(int(values["EstimatedSize"], 16), 10 * 1024)  # KiB
        self.assertIn("/S", values["QuietUninstallString"])
        # Qt's Chinese texts beside the program, and "Open with" for the picture files.
        self.assertTrue((program_folder / "translations" / "qtbase_zh_CN.qm").exists())
        command = self.registered(root, OPEN_WITH_COMMAND_KEY)
        self.assertIsNotNone(command, f"no {OPEN_WITH_COMMAND_KEY} in {root}")
        self.assertTrue(any("glyphwell.exe" in value and '"%1"' in value
                            for value in command.values()), command)
        for extension in (".jpg", ".jpeg", ".png", ".gif", ".bmp", ".webp", ".tif", ".tiff"):
            listed = self.registered(root, rf"Software\Classes\{extension}\OpenWithProgids")
            self.assertIn("Glyphwell.Picture", listed or {}, extension)
        return values

    def uninstall(self, values, *, program_folder, root, shortcut):
        """Uninstalls through the registered QuietUninstallString and checks that the
        program, its entry and its key are gone."""
        quiet = values["QuietUninstallString"]
        uninstall = shlex.split(quiet.replace("\\", "/"))
        self.assertEqual(Path(windows_to_linux(self.drive, uninstall[0])),
                         program_folder / "uninstall.exe", quiet)
        result = self.wine(uninstall[0].replace("/", "\\"), *uninstall[1:])
        self.assertEqual(result.returncode, 0, result.stderr.decode("utf-8", "replace"))
        # The uninstaller runs on from a copy of itself, so that it can delete its own file.
        wait_until(lambda: not program_folder.exists(), 120, interval=0.5,
                   what="the program folder to be removed")
        self.assertFalse(shortcut.exists())
        wait_until(lambda: self.registered(root) is None, 60, interval=0.5,
                   what="the uninstall key to be removed")
        self.assertIsNone(self.registered(root, OPEN_WITH_COMMAND_KEY))
        self.assertNotIn("Glyphwell.Picture",
                         self.registered(root, r"Software\Classes\.png\OpenWithProgids") or {})

    def test_per_machine_install_run_and_uninstall(self):
        program_folder = self.drive / "Program Files" / "Glyphwell"
        program = program_folder / "glyphwell.exe"
        where = dict(program_folder=program_folder, root="HKLM",
                     shortcut=self.drive / "ProgramData" / START_MENU / "Glyphwell.lnk")
        values = self.install(**where)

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

        settings = self.user_folder("Roaming") / "Glyphwell"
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
        (settings / "set.dat").write_bytes(b"token=kept\r\ntime=0\r\n")
        kept = {file.name: file.read_bytes() for file in settings.iterdir()}
        self.uninstall(values, **where)
        self.assertEqual({file.name: file.read_bytes() for file in settings.iterdir()}, kept)

    def test_per_user_install_and_uninstall(self):
        # /CurrentUser: what a user who is no administrator gets (under Wine everyone is one).
        program_folder = self.user_folder("Local") / "Programs" / "Glyphwell"
        where = dict(program_folder=program_folder, root="HKCU",
                     shortcut=self.user_folder("Roaming") / START_MENU / "Glyphwell.lnk")
        values = self.install("/CurrentUser", **where)
        self.assertIsNone(self.registered("HKLM"))
        self.assertFalse((self.drive / "Program Files" / "Glyphwell").exists())
        result = self.wine(str(program_folder / "glyphwell.exe"), "--version", timeout=120)
        self.assertEqual(result.returncode, 0)
        self.uninstall(values, **where)


def windows_to_linux(drive, path):
    """C:\\x\\y (or C:/x/y) in the Wine prefix whose drive_c is `drive`."""
    path = path.strip('"').replace("\\", "/")
    assert path[:3].upper() == "C:/", path
    return str(drive / path[3:])


if __name__ == "__main__":
    unittest.main()
