"""The program's resources, read the way Windows, Qt and the desktop read them."""

import io
import os
import re
import shutil
import struct
import subprocess
import unittest
import xml.etree.ElementTree as ElementTree
from pathlib import Path

from PIL import Image

ROOT = Path(os.environ.get("GLYPHWELL_SOURCE_DIR", Path(__file__).resolve().parents[2]))
RESOURCES = ROOT / "app" / "resources"
STYLE = ROOT / "ui" / "styles" / "SapphireKamri.qss"

PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"
EXPECTED_IMAGES = [  # (size, bits per pixel) in file order
    (48, 4), (32, 4), (16, 4),
    (48, 8), (32, 8), (16, 8),
    (256, 32), (128, 32), (64, 32), (48, 32), (32, 32), (24, 32), (16, 32),
]


def RowBytes(width, bits):
    return ((width * bits + 31) // 32) * 4


class IconFile(unittest.TestCase):
    def setUp(self):
        self.data = (RESOURCES / "glyphwell.ico").read_bytes()

    def entries(self):
        reserved, kind, count = struct.unpack_from("<HHH", self.data, 0)
        self.assertEqual((reserved, kind), (0, 1))
        result = []
        for i in range(count):
            result.append(struct.unpack_from("<BBBBHHII", self.data, 6 + 16 * i))
        return result

    def test_thirteen_images_of_the_required_sizes_and_depths(self):
        found = [(width or 256, bits) for width, _, _, _, _, bits, _, _ in self.entries()]
        self.assertEqual(found, EXPECTED_IMAGES)

    def test_each_image_lies_inside_the_file_without_overlap(self):
        spans = sorted((offset, offset + length) for *_, length, offset in self.entries())
        self.assertGreaterEqual(spans[0][0], 6 + 16 * len(spans))
        for (_, end), (start, _) in zip(spans, spans[1:]):
            self.assertLessEqual(end, start)
        self.assertLessEqual(spans[-1][1], len(self.data))

    def test_directory_entries_match_the_images(self):
        for width, height, colours, reserved, planes, bits, length, offset in self.entries():
            size = width or 256
            with self.subTest(size=size, bits=bits):
                self.assertEqual(width, height)
                self.assertEqual(reserved, 0)
                self.assertEqual(planes, 1)
                self.assertEqual(colours, 16 if bits == 4 else 0)
                image = self.data[offset:offset + length]
                if size == 256:
                    self.assertTrue(image.startswith(PNG_SIGNATURE))
                    picture = Image.open(io.BytesIO(image))
                    self.assertEqual((picture.size, picture.mode), ((256, 256), "RGBA"))
                    continue
                header = struct.unpack_from("<IiiHHIIiiII", image, 0)
                self.assertEqual(header[0], 40)
                self.assertEqual((header[1], header[2]), (size, 2 * size))
                self.assertEqual((header[3], header[4], header[5]), (1, bits, 0))
                palette = 4 * (1 << bits) if bits <= 8 else 0
                expected = 40 + palette + (RowBytes(size, bits) + RowBytes(size, 1)) * size
                self.assertEqual(length, expected)

    def test_palette_images_are_transparent_where_the_mask_says_so(self):
        # A masked-out pixel must hold index 0, which is black, so the screen shows through.
        for width, _, _, _, _, bits, length, offset in self.entries():
            if bits > 8:
                continue
            with self.subTest(size=width, bits=bits):
                image = self.data[offset:offset + length]
                self.assertEqual(image[40:44], b"\x00\x00\x00\x00")
                stride = RowBytes(width, bits)
                pixels = 40 + 4 * (1 << bits)
                mask = pixels + stride * width
                mask_stride = RowBytes(width, 1)
                transparent = 0
                for y in range(width):
                    for x in range(width):
                        if image[mask + y * mask_stride + x // 8] & (0x80 >> (x % 8)):
                            transparent += 1
                            byte = image[pixels + y * stride + x * bits // 8]
                            index = byte if bits == 8 else (byte >> 4 if x % 2 == 0 else byte & 15)
                            self.assertEqual(index, 0)
                self.assertGreater(transparent, 0)  # the rounded corners
                self.assertLess(transparent, width * width // 4)


class LinuxIcons(unittest.TestCase):
    def test_pngs_have_their_sizes(self):
        self.assertEqual(Image.open(RESOURCES / "icons" / "glyphwell.png").size, (256, 256))
        for size in (16, 24, 32, 48, 64, 128):
            with self.subTest(size=size):
                picture = Image.open(RESOURCES / "icons" / f"glyphwell-{size}.png")
                self.assertEqual(picture.size, (size, size))
                self.assertEqual(picture.mode, "RGBA")

    def test_generated_files_stay_small(self):
        for path in (RESOURCES / "icons").iterdir():
            with self.subTest(path=path.name):
                self.assertLess(path.stat().st_size, 8 * 1024)


class QtResources(unittest.TestCase):
    def setUp(self):
        tree = ElementTree.parse(RESOURCES / "glyphwell.qrc")
        self.files = {}
        for resource in tree.getroot().iter("qresource"):
            prefix = resource.get("prefix", "/").rstrip("/")
            for entry in resource.iter("file"):
                name = entry.get("alias") or entry.text
                self.files[f":{prefix}/{name}"] = RESOURCES / entry.text

    def test_program_icon_path(self):
        # The window icon. At 256 x 256 pixels Qt would set no icon on X11 (the property
        # exceeds the basic X request size), so this path holds a smaller drawing.
        self.assertIn(":/icons/glyphwell.png", self.files)
        size = Image.open(self.files[":/icons/glyphwell.png"]).size
        self.assertEqual(size[0], size[1])
        self.assertLessEqual(size[0], 128)
        self.assertEqual(Image.open(self.files[":/icons/glyphwell-256.png"]).size, (256, 256))

    def test_every_listed_file_exists(self):
        for name, path in self.files.items():
            with self.subTest(name=name):
                self.assertTrue(path.is_file())

    def test_every_image_the_style_sheet_names_is_a_resource(self):
        names = re.findall(r"url\(([^)]*)\)", STYLE.read_text(encoding="utf-8"))
        self.assertTrue(names)
        for name in names:
            with self.subTest(name=name):
                self.assertIn(name.strip("\"'"), self.files)


class WindowsResources(unittest.TestCase):
    """The resource script as the build writes it from glyphwell.rc.in."""

    def setUp(self):
        self.script = Path(os.environ["GLYPHWELL_RESOURCE_SCRIPT"]).read_text(encoding="ascii")
        self.version = os.environ["GLYPHWELL_PROJECT_VERSION"].split(".")
        self.version += ["0"] * (4 - len(self.version))

    def test_icon_group_and_manifest(self):
        icon = re.search(r'(?m)^MAINICON\s+ICON\s+"([^"]+)"\s*$', self.script)
        manifest = re.search(r'(?m)^CREATEPROCESS_MANIFEST_RESOURCE_ID\s+RT_MANIFEST\s+"([^"]+)"',
                             self.script)
        self.assertEqual(Path(icon.group(1)), RESOURCES / "glyphwell.ico")
        self.assertEqual(Path(manifest.group(1)), RESOURCES / "glyphwell.manifest")

    def test_version_block_holds_the_project_version(self):
        numbers = ",".join(self.version)
        text = ".".join(self.version)
        self.assertRegex(self.script, rf"(?m)^\s*FILEVERSION\s+{numbers}\s*$")
        self.assertRegex(self.script, rf"(?m)^\s*PRODUCTVERSION\s+{numbers}\s*$")
        self.assertIn('BLOCK "040904E4"', self.script)
        values = dict(re.findall(r'VALUE\s+"(\w+)",\s+"([^"]*)"', self.script))
        self.assertEqual(values, {"FileDescription": "Glyphwell", "FileVersion": text,
                                  "ProductName": "Glyphwell", "ProductVersion": text})
        self.assertRegex(self.script, r'VALUE\s+"Translation",\s+0x409,\s+1252')

    @unittest.skipUnless(shutil.which("x86_64-w64-mingw32-windres")
                         and Path("/usr/x86_64-w64-mingw32/include/windows.h").is_file(),
                         "mingw-w64 windres and headers not installed")
    def test_compiles(self):
        command = ["x86_64-w64-mingw32-windres", "-O", "coff", "-i",
                   os.environ["GLYPHWELL_RESOURCE_SCRIPT"], "-o", os.devnull]
        if not shutil.which("x86_64-w64-mingw32-gcc"):
            command[1:1] = ["--preprocessor=cpp", "--preprocessor-arg=-DRC_INVOKED",
                            "--preprocessor-arg=-I/usr/x86_64-w64-mingw32/include",
                            "--preprocessor-arg=-D_WIN32", "--preprocessor-arg=-D_WIN64"]
        result = subprocess.run(command, cwd=RESOURCES, capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stderr)


class Manifest(unittest.TestCase):
    ASM_V1 = "{urn:schemas-microsoft-com:asm.v1}"
    ASM_V3 = "{urn:schemas-microsoft-com:asm.v3}"
    COMPATIBILITY = "{urn:schemas-microsoft-com:compatibility.v1}"

    def setUp(self):
        self.root = ElementTree.parse(RESOURCES / "glyphwell.manifest").getroot()

    def test_dpi_awareness(self):
        aware = self.root.find(".//{http://schemas.microsoft.com/SMI/2005/WindowsSettings}dpiAware")
        awareness = self.root.find(
            ".//{http://schemas.microsoft.com/SMI/2016/WindowsSettings}dpiAwareness")
        self.assertEqual(aware.text, "true/pm")
        self.assertEqual(awareness.text, "PerMonitor")

    def test_common_controls_6(self):
        identity = self.root.find(
            f"{self.ASM_V1}dependency/{self.ASM_V1}dependentAssembly/{self.ASM_V1}assemblyIdentity")
        self.assertEqual(identity.get("name"), "Microsoft.Windows.Common-Controls")
        self.assertEqual(identity.get("version"), "6.0.0.0")
        self.assertEqual(identity.get("publicKeyToken"), "6595b64144ccf1df")

    def test_runs_as_invoker(self):
        level = self.root.find(f".//{self.ASM_V3}requestedExecutionLevel")
        self.assertEqual((level.get("level"), level.get("uiAccess")), ("asInvoker", "false"))

    def test_supported_systems_vista_to_10(self):
        ids = [e.get("Id") for e in self.root.iter(f"{self.COMPATIBILITY}supportedOS")]
        self.assertEqual(ids, [
            "{e2011457-1546-43c5-a5fe-008deee3d3f0}",  # Vista
            "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",  # 7
            "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",  # 8
            "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",  # 8.1
            "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",  # 10
        ])


class DesktopEntry(unittest.TestCase):
    def setUp(self):
        self.path = RESOURCES / "glyphwell.desktop"
        lines = self.path.read_text(encoding="utf-8").splitlines()
        self.assertEqual(lines[0], "[Desktop Entry]")
        # The main group's keys, up to the first action's group.
        main = lines[1:]
        for index, line in enumerate(main):
            if line.startswith("["):
                main = main[:index]
                break
        self.keys = dict(line.split("=", 1) for line in main if "=" in line)

    def test_keys(self):
        self.assertEqual(self.keys["Type"], "Application")
        self.assertEqual(self.keys["Name"], "Glyphwell")
        # "Open with": the file manager passes the chosen pictures.
        self.assertEqual(self.keys["Exec"], "glyphwell %F")
        self.assertEqual(self.keys["MimeType"].split(";"),
                         ["image/jpeg", "image/png", "image/gif", "image/bmp", "image/webp",
                          "image/tiff", ""])
        self.assertEqual(self.keys["Icon"], "glyphwell")
        self.assertEqual(self.keys["Categories"], "Graphics;Scanning;OCR;")
        for key in ("Name[zh_CN]", "Comment", "Comment[zh_CN]"):
            self.assertTrue(self.keys.get(key))

    @unittest.skipUnless(shutil.which("desktop-file-validate"), "desktop-file-utils not installed")
    def test_validates(self):
        result = subprocess.run(["desktop-file-validate", str(self.path)], capture_output=True,
                                text=True)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertNotIn("error", result.stdout + result.stderr)


class StyleSheet(unittest.TestCase):
    def setUp(self):
        text = STYLE.read_text(encoding="utf-8")
        self.text = re.sub(r"/\*.*?\*/", "", text, flags=re.S)

    def test_braces_balance(self):
        depth = 0
        for character in self.text:
            depth += {"{": 1, "}": -1}.get(character, 0)
            self.assertIn(depth, (0, 1))
        self.assertEqual(depth, 0)

    def test_covers_every_control_the_program_shows(self):
        selectors = set(re.findall(r"([A-Za-z-]+)(?=[\s:,{])", " ".join(
            re.findall(r"([^{}]+)\{", self.text))))
        for name in ("QWidget", "QTabWidget", "QTabBar", "QGroupBox", "QPushButton", "QComboBox",
                     "QAbstractItemView", "QLineEdit", "QPlainTextEdit", "QScrollBar",
                     "QAbstractScrollArea", "QStatusBar", "QLabel", "QToolTip", "QMessageBox",
                     "QFileDialog", "QListView", "QTreeView", "QHeaderView", "QMenu",
                     "QToolButton", "QDialogButtonBox"):
            with self.subTest(name=name):
                self.assertIn(name, selectors)


if __name__ == "__main__":
    unittest.main()
