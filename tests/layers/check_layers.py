#!/usr/bin/python3
"""Checks that every #include follows the layers of ARCHITECTURE.md.

A folder may include its own headers and those of the folders it may use; the Qt-free
folders include no Qt header. The link targets enforce most of this already; this check
also catches a header-only reach (an inline function or a type) that the linker cannot see.
Exits 1 and names each offending line.
"""

import re
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]

# folder -> the project folders its files may include besides its own
MAY_USE = {
    "common": set(),
    "store": {"common"},
    "imaging": {"common"},
    "service": {"common", "imaging"},
    "localocr": {"common", "imaging", "service"},
    "session": {"common", "store", "imaging", "service"},
    "capture": {"common", "imaging"},
    "ui": {"common", "store", "imaging", "service", "localocr", "session", "capture"},
    "app": {"common", "store", "imaging", "service", "localocr", "session", "capture", "ui"},
}
# The built-in recogniser implements the recognition interface and nothing else of service.
ONLY_HEADERS = {("localocr", "service"): {"service/RecognitionEngine.h"}}
QT_FREE = {"common", "store", "imaging", "service", "localocr", "session"}
# Qt-free files inside folders that otherwise use Qt: glyphwell_cli and glyphwell_instance in app/,
# glyphwell_capture_logic in capture/, glyphwell_ui_logic in ui/.
QT_FREE_FILES = {
    f"{name}{suffix}"
    for name in ("app/CaptureRequest", "app/CommandLine", "app/InstanceChannel",
                 "app/InstanceFolder", "app/RecognisePictureFile", "app/WindowOptions",
                 "capture/CaptureBitmap",
                 "capture/DesktopLayout", "capture/MonitorGeometry", "capture/ScreenSource",
                 "capture/SelectionLogic",
                 "ui/PreviewPanning", "ui/QuickCaptureNotice")
    for suffix in (".cpp", ".h")
}

PROJECT_INCLUDE = re.compile(r'^\s*#\s*include\s+"([a-z_]+)/([^"]+)"', re.M)
QT_INCLUDE = re.compile(r'^\s*#\s*include\s+<(Q[A-Za-z]+|Qt[A-Za-z]*/[^>]+)>', re.M)


def problems():
    for folder, allowed in MAY_USE.items():
        for path in sorted((ROOT / folder).rglob("*")):
            if path.suffix not in (".cpp", ".h"):
                continue
            name = path.relative_to(ROOT).as_posix()
            text = path.read_text(encoding="utf-8")
            for match in PROJECT_INCLUDE.finditer(text):
                used, header = match.group(1), f"{match.group(1)}/{match.group(2)}"
                if used == folder:
                    continue
                if used not in allowed:
                    yield f"{name}: includes {header}, but {folder}/ may not use {used}/"
                elif header not in ONLY_HEADERS.get((folder, used), {header}):
                    yield f"{name}: includes {header}; {folder}/ uses only " + ", ".join(
                        sorted(ONLY_HEADERS[(folder, used)])) + f" of {used}/"
            if folder in QT_FREE or name in QT_FREE_FILES:
                for match in QT_INCLUDE.finditer(text):
                    yield f"{name}: includes <{match.group(1)}>, but it is Qt-free"


def main():
    found = list(problems())
    for line in found:
        print(line)
    print(f"{len(found)} include(s) against the layers")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
