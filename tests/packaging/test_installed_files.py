"""The program installed by `cmake --install` into a temporary prefix: the files a desktop,
the software centre and man read, where they read them, checked by their own validators."""

import os
import re
import shutil
import subprocess
import tempfile
import unittest
from pathlib import Path

from PIL import Image

BUILD = Path(os.environ["GLYPHWELL_BUILD_DIR"])
ROOT = Path(__file__).resolve().parents[2]
APPSTREAM_ID = os.environ["GLYPHWELL_APPSTREAM_ID"]
BINDIR = os.environ["GLYPHWELL_INSTALL_BINDIR"]
LIBDIR = os.environ["GLYPHWELL_INSTALL_LIBDIR"]
DATADIR = os.environ["GLYPHWELL_INSTALL_DATADIR"]
MANDIR = os.environ["GLYPHWELL_INSTALL_MANDIR"]
ICON_SIZES = (16, 24, 32, 48, 64, 128, 256)


def project_version():
    text = (ROOT / "CMakeLists.txt").read_text(encoding="utf-8")
    return re.search(r"^project\(Glyphwell VERSION ([0-9.]+)", text, re.M).group(1)


class InstalledFiles(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = Path(tempfile.mkdtemp(prefix="glyphwell-install-"))
        cls.prefix = cls.folder / "prefix"
        subprocess.run(["cmake", "--install", str(BUILD), "--prefix", str(cls.prefix)],
                       check=True, capture_output=True)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder, True)

    def installed(self, relative):
        return self.prefix / relative

    def run_tool(self, *command):
        return subprocess.run(command, capture_output=True, text=True,
                              env={**os.environ, "LC_ALL": "C.UTF-8"})

    def test_every_file_in_its_place_and_nothing_else(self):
        expected = {
            f"{BINDIR}/glyphwell",
            f"{LIBDIR}/glyphwell/libglyphwell_ppocr.so",
            f"{DATADIR}/applications/glyphwell.desktop",
            f"{DATADIR}/metainfo/{APPSTREAM_ID}.metainfo.xml",
            f"{MANDIR}/man1/glyphwell.1",
        }
        expected |= {f"{DATADIR}/glyphwell/models/{name}" for name in (
            "ch_PP-OCRv4_det_infer.onnx", "ch_PP-OCRv4_rec_infer.onnx", "ppocr_keys_v1.txt",
            "NOTICE-PaddleOCR.txt")}
        expected |= {f"{DATADIR}/icons/hicolor/{n}x{n}/apps/glyphwell.png" for n in ICON_SIZES}
        found = {path.relative_to(self.prefix).as_posix()
                 for path in self.prefix.rglob("*") if not path.is_dir()}
        self.assertEqual(found, expected)

    def test_icons_have_the_size_of_their_folder(self):
        for size in ICON_SIZES:
            with self.subTest(size=size):
                with Image.open(self.installed(
                        f"{DATADIR}/icons/hicolor/{size}x{size}/apps/glyphwell.png")) as picture:
                    self.assertEqual((picture.size, picture.mode), ((size, size), "RGBA"))

    def test_program_and_module_carry_no_search_path(self):
        # An installed program must not look for libraries in the build tree.
        for relative in (f"{BINDIR}/glyphwell", f"{LIBDIR}/glyphwell/libglyphwell_ppocr.so"):
            with self.subTest(file=relative):
                dynamic = self.run_tool("readelf", "-d", str(self.installed(relative)))
                self.assertEqual(dynamic.returncode, 0, dynamic.stderr)
                self.assertNotRegex(dynamic.stdout, r"\((RPATH|RUNPATH)\)")

    def test_desktop_entry_validates_without_a_remark(self):
        result = self.run_tool("desktop-file-validate",
                               str(self.installed(f"{DATADIR}/applications/glyphwell.desktop")))
        self.assertEqual((result.returncode, result.stdout + result.stderr), (0, ""))

    def test_desktop_entry_offers_the_region_recognition_action(self):
        text = self.installed(f"{DATADIR}/applications/glyphwell.desktop").read_text("utf-8")
        groups = {}
        for block in re.split(r"(?m)^(?=\[)", text):
            lines = block.strip().splitlines()
            if lines:
                groups[lines[0]] = dict(line.split("=", 1) for line in lines[1:] if "=" in line)
        actions = [a for a in groups["[Desktop Entry]"]["Actions"].split(";") if a]
        found = {(groups[f"[Desktop Action {a}]"]["Name"], groups[f"[Desktop Action {a}]"]["Exec"])
                 for a in actions}
        self.assertEqual(found, {("区域识别", "glyphwell --capture")})

    def test_appstream_entry_validates_and_names_what_is_installed(self):
        metainfo = self.installed(f"{DATADIR}/metainfo/{APPSTREAM_ID}.metainfo.xml")
        result = self.run_tool("appstreamcli", "validate", "--no-net", str(metainfo))
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertNotRegex(result.stdout, r"(?m)^\s*[EW]:", result.stdout)
        # The whole tree as a software centre's indexer reads it: the entry, its desktop file
        # and its icons together.
        tree = self.run_tool("appstreamcli", "validate-tree", "--no-net", str(self.prefix))
        self.assertEqual(tree.returncode, 0, tree.stdout + tree.stderr)
        self.assertNotRegex(tree.stdout, r"(?m)^\s*[EW]:", tree.stdout)
        text = metainfo.read_text("utf-8")
        self.assertIn(f"<id>{APPSTREAM_ID}</id>", text)
        self.assertIn('<launchable type="desktop-id">glyphwell.desktop</launchable>', text)
        self.assertIn(f'<release version="{project_version()}"', text)
        for language in ("", ' xml:lang="zh-CN"'):
            with self.subTest(language=language):
                self.assertRegex(text, rf"<summary{language}>[^<]+</summary>")

    def test_manual_page_renders_without_warnings(self):
        page = self.installed(f"{MANDIR}/man1/glyphwell.1")
        result = subprocess.run(["man", "--warnings", "-E", "UTF-8", "-l", "-Tutf8", "-Z",
                                 str(page)], capture_output=True, text=True,
                                env={**os.environ, "LC_ALL": "C.UTF-8", "MANROFFSEQ": "",
                                     "MANWIDTH": "80"})
        self.assertEqual((result.returncode, result.stderr), (0, ""))
        self.assertIn(f'"Glyphwell {project_version()}"', page.read_text("utf-8"))

    def test_manual_page_documents_every_option_of_the_help_text(self):
        help_text = self.run_tool(str(self.installed(f"{BINDIR}/glyphwell")), "--help")
        self.assertEqual(help_text.returncode, 0, help_text.stderr)
        options = set(re.findall(r"(?<![\w-])(--[a-z][a-z-]*|-[a-z])\b", help_text.stdout))
        self.assertIn("--recognize", options)
        page = self.installed(f"{MANDIR}/man1/glyphwell.1").read_text("utf-8").replace("\\-", "-")
        for option in sorted(options):
            with self.subTest(option=option):
                self.assertRegex(page, rf"(?m)^\.(B|BR|BI|RB)\b.*(?<![\w-]){option}\b")

    def test_installed_program_tells_the_project_version(self):
        result = self.run_tool(str(self.installed(f"{BINDIR}/glyphwell")), "--version")
        self.assertEqual((result.returncode, result.stdout),
                         (0, f"Glyphwell {project_version()}\n"))


if __name__ == "__main__":
    unittest.main()
