#!/usr/bin/python3
"""Renders whole-window, English, code, terminal and photo captures and scores a recogniser
on them: reading order, lines that mix two blocks, spaces, words and indentation.

Kinds (each picture's truth is its blocks, each a list of lines, in reading order):
- window:   a Chromium page with a sidebar, a heading, two columns of prose and a table,
            in English or Chinese;
- prose:    English documentation in a Latin font, light or dark;
- code:     source code in an editor colour theme and a monospace font;
- terminal: a real xterm (Xft font) under Xvfb showing command output, as PNG or as the
            JPEG a chat program sends;
- photo:    lines of text over a photograph.

The texts come from Debian packages (licences in base-files, Python's library sources,
man pages and command output, message catalogues and the Chinese FAQ through
../browser_corpus/make_browser_corpus.py). Two splits use different texts and fonts:
"dev" (what the engine was tuned on) and "held" (held out).

Usage:
  layout_corpus.py --out DIR [--split dev|held] [--count N] [--kinds window,prose,...]
  layout_corpus.py --out DIR --score --command "build/glyphwell --recognize {picture}"
      [--generate [--split ...] [--count N]] [--floor "split kind figure=value" ...]
      [--json FILE]
Exit status 1 when a floor is not reached.
"""
import argparse
import concurrent.futures
import html
import json
import os
import random
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import textwrap
import time
import unicodedata
from pathlib import Path

from PIL import Image

sys.dont_write_bytecode = True
HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent / "browser_corpus"))
import make_browser_corpus as browser  # noqa: E402

KINDS = ["window", "prose", "code", "terminal", "photo"]

SPLITS = {
    "dev": {
        "latin": ["DejaVu Sans", "Noto Sans", "Liberation Serif"],
        "mono": ["DejaVu Sans Mono", "Liberation Mono", "Noto Sans Mono CJK SC"],
        "licences": ["GPL-3", "Apache-2.0", "LGPL-2.1"],
        "sources": ["textwrap.py", "shlex.py", "fnmatch.py", "argparse.py", "difflib.py"],
        "commands": [["ls", "-l", "/usr/bin"], ["man", "ls"], ["ls", "-l", "/usr/share/doc/coreutils"], ["cat", "--help"]],
        "photos": ["city.png", "desert.png", "calla.png", "2004default.jpg"],
        "cjk": ["WenQuanYi Zen Hei", "Noto Sans CJK SC"],
        "terminal": ["DejaVu Sans Mono", "Liberation Mono"],
    },
    "held": {
        "latin": ["Nimbus Sans", "Noto Serif", "Liberation Sans", "DejaVu Serif"],
        "mono": ["Nimbus Mono PS", "DejaVu Sans Mono", "Liberation Mono"],
        "licences": ["MPL-2.0", "GFDL-1.3", "Artistic", "LGPL-3"],
        "sources": ["csv.py", "glob.py", "json/encoder.py", "calendar.py", "gettext.py"],
        "commands": [["ls", "-l", "/usr/lib"], ["man", "tar"], ["tar", "--help"],
                     ["ls", "-la", "/etc"]],
        "photos": ["goldfish.png", "the-mouse.jpg", "string.jpg", "rhythm.jpg"],
        "cjk": ["WenQuanYi Micro Hei", "AR PL UMing CN"],
        "terminal": ["Nimbus Mono PS", "Liberation Mono"],
    },
}
THEMES = {  # editor themes: background, text, comment, string, keyword
    "light": ("#ffffff", "#1f1f1f", "#6a737d", "#032f62", "#d73a49"),
    "dark": ("#1e1e1e", "#d4d4d4", "#6a9955", "#ce9178", "#569cd6"),
    "solarized": ("#002b36", "#839496", "#586e75", "#2aa198", "#859900"),
    "monokai": ("#272822", "#f8f8f2", "#75715e", "#e6db74", "#f92672"),
}
PAGE_THEMES = [("#ffffff", "#202124"), ("#1e1e1e", "#d4d4d4"), ("#fafafa", "#333333")]
PYTHON_LIB = Path("/usr/lib/python3.11")
LICENCES = Path("/usr/share/common-licenses")
PHOTOS = Path("/usr/share/backgrounds")
COMMAND_TIMEOUT = 300


def fail(message):
    sys.exit(f"layout_corpus: {message}")


# --- texts -----------------------------------------------------------------------------------

def licence_paragraphs(name):
    text = (LICENCES / name).read_text(encoding="utf-8", errors="replace")
    paragraphs = []
    for block in re.split(r"\n\s*\n", text):
        words = block.split()
        plain = " ".join(words)
        if len(words) >= 25 and all(32 <= ord(c) < 127 for c in plain) and not re.search(
                r"[_=*<>{}|\\]|-{3,}|\.{3,}", plain):
            paragraphs.append(plain)
    return paragraphs


def source_windows(name, rng, lines_wanted):
    lines = (PYTHON_LIB / name).read_text(encoding="utf-8").expandtabs(4).splitlines()
    for _ in range(200):
        start = rng.randrange(0, max(1, len(lines) - lines_wanted))
        window = [line.rstrip() for line in lines[start:start + lines_wanted]]
        if (all(len(line) <= 78 and all(32 <= ord(c) < 127 for c in line) for line in window)
                and sum(1 for line in window if line.startswith(" ")) >= lines_wanted // 3
                and sum(1 for line in window if line.strip()) >= lines_wanted * 2 // 3):
            while window and not window[0].strip():
                window.pop(0)
            while window and not window[-1].strip():
                window.pop()
            return window
    fail(f"no usable window of {name}")


def command_output(command):
    environment = dict(os.environ, COLUMNS="96", MANWIDTH="90", LANG="C.UTF-8", LC_ALL="C.UTF-8",
                       MANPAGER="cat", PAGER="cat")
    if command[0] == "man":
        command = ["man", "-P", "cat"] + command[1:]
    result = subprocess.run(command, capture_output=True, text=True, env=environment, timeout=60)
    lines = []
    for line in result.stdout.splitlines():
        line = re.sub(r".\x08", "", line).expandtabs(8).rstrip()
        if len(line) > 96 or not all(32 <= ord(c) < 127 for c in line):
            continue
        lines.append(line)
    return lines


def wrap_latin(text, width):
    return textwrap.wrap(text, width=width, break_long_words=False, break_on_hyphens=False)


# --- rendering -------------------------------------------------------------------------------

def screenshot(page_html, width, height, work):
    path = work / "page.html"
    path.write_text(page_html, encoding="utf-8")
    return browser.screenshot(path, width, height, work)


def pre(lines, style=""):
    body = "\n".join(html.escape(line) for line in lines)
    return f'<div style="white-space:pre;{style}">{body}</div>'


def render_prose(rng, split, work):
    font = rng.choice(SPLITS[split]["latin"])
    size = rng.choice([13, 14, 15, 16, 18])
    background, colour = rng.choice(PAGE_THEMES)
    paragraphs = []
    for _ in range(rng.choice([1, 2])):
        licence = rng.choice(SPLITS[split]["licences"])
        paragraphs.append(rng.choice(licence_paragraphs(licence)))
    width = rng.choice([70, 80, 90])
    blocks = [wrap_latin(p, width)[:8] for p in paragraphs]
    body = "".join(pre(b, f"margin-bottom:{size}px") for b in blocks)
    page = (f'<html><body style="margin:0;background:{background};color:{colour};'
            f'font:{size}px/{1.45} \'{font}\';padding:14px">{body}</body></html>')
    picture = screenshot(page, 1100, 60 + sum(len(b) for b in blocks) * int(size * 1.45)
                         + len(blocks) * size + 30, work)
    return trimmed(picture, background), blocks, {"font": font, "size": size}


def highlight(line, theme):
    _, text, comment, string, keyword = THEMES[theme]
    escaped = html.escape(line)
    if line.lstrip().startswith("#"):
        return f'<span style="color:{comment}">{escaped}</span>'
    escaped = re.sub(r"\b(def|class|return|if|elif|else|for|in|while|import|from|not|and|or|"
                     r"try|except|with|as|None|True|False|self|raise|yield|lambda)\b",
                     lambda m: f'<span style="color:{keyword}">{m.group(0)}</span>', escaped)
    return escaped


def render_code(rng, split, work):
    font = rng.choice(SPLITS[split]["mono"])
    size = rng.choice([13, 14, 15])
    theme = rng.choice(list(THEMES))
    lines = source_windows(rng.choice(SPLITS[split]["sources"]), rng, rng.choice([18, 24]))
    background, text = THEMES[theme][:2]
    gutter = "".join(f"{n + 1:>4}\n" for n in range(len(lines)))
    body = "\n".join(highlight(line, theme) for line in lines)
    page = (f'<html><body style="margin:0;background:{background};color:{text};'
            f'font:{size}px/1.4 \'{font}\'"><div style="display:flex;padding:10px 0">'
            f'<div style="white-space:pre;color:#858585;padding-right:18px;'
            f'opacity:0">{gutter}</div>'
            f'<div style="white-space:pre">{body}</div></div></body></html>')
    picture = screenshot(page, 900, 40 + int(len(lines) * size * 1.4), work)
    blocks = blocks_of_code(lines)
    return trimmed(picture, background), blocks, {"font": font, "size": size, "theme": theme}


def blocks_of_code(lines):
    blocks, block = [], []
    for line in lines:
        if line.strip():
            block.append(line)
        elif block:
            blocks.append(block)
            block = []
    if block:
        blocks.append(block)
    return blocks


def render_window(rng, split, work, sources):
    chinese = rng.random() < 0.5
    background, colour = rng.choice(PAGE_THEMES)
    if chinese:
        font = rng.choice(SPLITS[split]["cjk"])
        nav = [rng.choice(sources.own_ui) for _ in range(7)]
        nav = [n for n in dict.fromkeys(nav)][:6]
        prose = []
        for _ in range(2):
            run = rng.choice(sources.faq)
            text = "".join(run)[:140]
            prose.append(browser.wrap(text, 17) if hasattr(browser, "wrap") else
                         [text[i:i + 17] for i in range(0, len(text), 17)])
        heading = rng.choice(sources.own_ui)
        rows = [[rng.choice(sources.own_ui)[:8] for _ in range(3)] for _ in range(4)]
    else:
        font = rng.choice(SPLITS[split]["latin"])
        paragraphs = licence_paragraphs(rng.choice(SPLITS[split]["licences"]))
        nav = ["Overview", "Installation", "Configuration", "Reference", "Changes", "Support"]
        rng.shuffle(nav)
        prose = [wrap_latin(rng.choice(paragraphs), 38)[:9] for _ in range(2)]
        heading = " ".join(rng.choice(paragraphs).split()[:5]).rstrip(",.;:")
        packages = subprocess.run(["dpkg-query", "-W", "-f", "${Package} ${Version} "
                                   "${Installed-Size}\n"], capture_output=True,
                                  text=True).stdout.split("\n")
        packages = [p.split() for p in packages if len(p.split()) == 3 and len(p) < 40]
        rows = [["Package", "Version", "Size"]] + [rng.choice(packages) for _ in range(4)]
    size = rng.choice([14, 15, 16])
    line_height = 1.5
    table = "".join("<tr>" + "".join(f'<td style="padding:6px 28px 6px 0">{html.escape(c)}</td>'
                                     for c in row) + "</tr>" for row in rows)
    page = (f'<html><body style="margin:0;background:{background};color:{colour};'
            f'font:{size}px/{line_height} \'{font}\';display:flex">'
            f'<div style="width:190px;padding:24px 16px;line-height:2.3;'
            f'border-right:1px solid #8884">{pre(nav)}</div>'
            f'<div style="padding:24px 36px"><div style="font-size:{int(size * 1.6)}px;'
            f'font-weight:bold;margin-bottom:18px">{html.escape(heading)}</div>'
            f'<div style="display:flex;gap:{rng.choice([36, 48, 64])}px">'
            f'{pre(prose[0])}{pre(prose[1])}</div>'
            f'<table style="margin-top:28px;border-collapse:collapse;font-size:{size}px">'
            f'{table}</table></div></body></html>')
    picture = screenshot(page, 1280, 820, work)
    blocks = [nav, [heading], prose[0], prose[1]] + [[" ".join(row)] for row in rows]
    return picture, blocks, {"font": font, "size": size,
                                                           "language": "zh" if chinese else "en"}


def render_photo(rng, split, work, sources):
    photo = PHOTOS / rng.choice(SPLITS[split]["photos"])
    if not photo.exists():
        fail(f"{photo} is missing: install the Debian package ukui-wallpapers")
    chinese = rng.random() < 0.4
    if chinese:
        font = rng.choice(SPLITS[split]["cjk"])
        lines = [rng.choice(sources.own_ui) for _ in range(3)]
    else:
        font = rng.choice(SPLITS[split]["latin"])
        words = rng.choice(licence_paragraphs(rng.choice(SPLITS[split]["licences"]))).split()
        lines = None
    size = rng.choice([16, 18, 22, 28, 36, 48, 64, 90])
    if lines is None:
        per_line = 6 if size <= 28 else 4 if size <= 48 else 2  # the lines fit the picture
        lines = [" ".join(words[i:i + per_line]) for i in range(0, 3 * per_line, per_line)]
    if chinese and size > 48:
        lines = [line[:8] for line in lines]
    colour = None  # chosen below from the photograph's brightness under the text
    weight = rng.choice(["normal", "bold"])
    width, height = rng.choice([(1280, 720), (1920, 1080)])
    x, y = rng.randrange(40, width // 5), rng.randrange(40, height // 2)
    def page_with(text, colour, shadow):
        return (f'<html><body style="margin:0;width:{width}px;height:{height}px;background:'
                f'url({photo.as_uri()}) center/cover"><div style="position:absolute;left:{x}px;'
                f'top:{y}px;color:{colour};font:{weight} {size}px/1.4 \'{font}\';'
                f'text-shadow:{shadow}">{text}</div></body></html>')
    plain = screenshot(page_with("", "#fff", "none"), width, height, work)
    # Text is set to stand out from what lies under it, as a designer would.
    under = plain.crop((x, y, min(width, x + 40 * size), min(height, y + 5 * size)))
    brightness = sum(under.convert("L").getdata()) / max(1, under.width * under.height)
    colour = rng.choice(["#ffffff", "#ffeb3b"]) if brightness < 140 else "#111111"
    shadow = rng.choice(["none", "0 1px 3px #000a" if colour != "#111111" else "0 1px 3px #fff8"])
    picture = screenshot(page_with(pre(lines), colour, shadow), width, height, work)
    facts = {"font": font, "size": size, "photo": photo.name}
    if rng.random() < 0.5:
        # A selection drag around the text, a few pixels out, as most captures are.
        from PIL import ImageChops
        bounds = ImageChops.difference(picture, plain).convert("L").point(
            lambda v: 255 if v > 10 else 0).getbbox()
        if bounds:
            margin = rng.randrange(3, 9)
            left, top, right, bottom = bounds
            picture = picture.crop((max(0, left - margin), max(0, top - margin),
                                    min(width, right + margin), min(height, bottom + margin)))
            facts["crop"] = True
    return picture, [lines], facts


class Xserver:
    def __init__(self, work):
        self.display = f":{90 + os.getpid() % 400}"
        self.process = subprocess.Popen(["Xvfb", self.display, "-screen", "0", "1280x900x24",
                                         "-nolisten", "tcp"], stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        self.environment = dict(os.environ, DISPLAY=self.display)
        for _ in range(100):
            if subprocess.run(["xdpyinfo"], env=self.environment, capture_output=True).returncode == 0:
                return
            time.sleep(0.1)
        fail("Xvfb did not start")

    def close(self):
        self.process.terminate()
        self.process.wait()


def render_terminal(rng, split, work, xserver):
    command = rng.choice(SPLITS[split]["commands"])
    output = command_output(command)
    start = rng.randrange(0, max(1, len(output) - 20))
    lines = output[start:start + 20]
    # xterm gives CJK monospace fonts a double-width cell for every character.
    font = rng.choice(SPLITS[split]["terminal"])
    size = rng.choice([10, 11, 12])
    reverse = rng.random() < 0.5
    text_file = work / "screen.txt"
    text_file.write_text("\n".join(lines) + "\n", encoding="utf-8")
    ready = work / "ready"
    if ready.exists():
        ready.unlink()
    arguments = ["xterm", "-geometry", "98x22+0+0", "-fa", font, "-fs", str(size),
                 "-bg", "black" if reverse else "white", "-fg", "#d0d0d0" if reverse else "black",
                 "-b", "6", "-xrm", "XTerm*cursorColor: " + ("black" if reverse else "white"),
                 "-e", "sh", "-c", f"clear; printf '\\033[?25l'; cat '{text_file}'; touch "
                 f"'{ready}'; sleep 60"]
    terminal = subprocess.Popen(arguments, env=xserver.environment, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
    try:
        for _ in range(600):
            if ready.exists():
                break
            time.sleep(0.05)
        # xterm draws what it was given in its own time: the screen is taken once two shots
        # in a row are the same.
        shot = work / "terminal.png"
        previous = None
        for _ in range(100):
            subprocess.run(["import", "-window", "root", str(shot)], env=xserver.environment,
                           check=True, capture_output=True)
            picture = Image.open(shot).convert("RGB")
            picture.load()
            # ...and the first line shows ink of the text's colour.
            first_line = picture.crop((0, 0, 400, 40)).convert("L")
            drawn = any((v > 128) if reverse else (v < 128) for v in first_line.getdata())
            if previous is not None and drawn and picture.tobytes() == previous.tobytes():
                break
            previous = picture
            time.sleep(0.2)
    finally:
        terminal.terminate()
        terminal.wait()
    picture = trimmed(picture, "#000000" if reverse else "#ffffff", margin=6)
    jpeg = rng.random() < 0.5
    return picture, blocks_of_code(lines), {"font": font, "size": size, "jpeg": jpeg,
                                            "command": " ".join(command)}


def trimmed(picture, background, margin=8):
    """The picture cut to its content and a margin, as a selection drag would."""
    from PIL import ImageChops
    plain = Image.new("RGB", picture.size, background)
    box = ImageChops.difference(picture, plain).convert("L").point(lambda v: 255 if v > 24 else 0)
    bounds = box.getbbox()
    if not bounds:
        return picture
    left, top, right, bottom = bounds
    return picture.crop((max(0, left - margin), max(0, top - margin),
                         min(picture.width, right + margin), min(picture.height, bottom + margin)))


def generate(out, split, count, kinds, seed):
    out.mkdir(parents=True, exist_ok=True)
    rng = random.Random(f"{seed}-{split}")
    sources = None
    if any(k in kinds for k in ("window", "photo")):
        raw = browser.Sources()
        sources = argparse.Namespace(own_ui=[t for t in raw.own_ui if len(t) <= 14],
                                     faq=browser.faq_prose())
    manifest = []
    with tempfile.TemporaryDirectory() as folder:
        work = Path(folder)
        xserver = Xserver(work) if "terminal" in kinds else None
        try:
            for kind in kinds:
                for number in range(count):
                    if kind == "prose":
                        picture, blocks, facts = render_prose(rng, split, work)
                    elif kind == "code":
                        picture, blocks, facts = render_code(rng, split, work)
                    elif kind == "window":
                        picture, blocks, facts = render_window(rng, split, work, sources)
                    elif kind == "photo":
                        picture, blocks, facts = render_photo(rng, split, work, sources)
                    else:
                        picture, blocks, facts = render_terminal(rng, split, work, xserver)
                    name = f"{split}-{kind}-{number:02d}"
                    if facts.get("jpeg"):
                        path = out / f"{name}.jpg"
                        picture.save(path, quality=rng.choice([60, 75]))
                    else:
                        path = out / f"{name}.png"
                        picture.save(path)
                    manifest.append({"name": name, "file": path.name, "kind": kind,
                                     "split": split, "blocks": blocks, **facts})
        finally:
            if xserver:
                xserver.close()
    (out / f"manifest-{split}.json").write_text(json.dumps(manifest, ensure_ascii=False,
                                                           indent=1), encoding="utf-8")


# --- scoring ---------------------------------------------------------------------------------

def distance(a, b):
    if len(a) < len(b):
        a, b = b, a
    previous = list(range(len(b) + 1))
    for i, x in enumerate(a, 1):
        current = [i]
        for j, y in enumerate(b, 1):
            current.append(min(previous[j] + 1, current[j - 1] + 1, previous[j - 1] + (x != y)))
        previous = current
    return previous[-1]


def nfkc(text):
    return unicodedata.normalize("NFKC", text)


def no_space(text):
    return "".join(nfkc(text).split())


def collapsed(lines):
    return "\n".join(" ".join(nfkc(line).split()) for line in lines if line.strip())


def trigram_blocks(blocks):
    owners = {}
    for number, block in enumerate(blocks):
        text = no_space("".join(block))
        for i in range(len(text) - 2):
            owners.setdefault(text[i:i + 3], set()).add(number)
    return {gram: next(iter(o)) for gram, o in owners.items() if len(o) == 1}


def mixed_line(line, owners):
    text = no_space(line)
    hits = {}
    for i in range(len(text) - 2):
        owner = owners.get(text[i:i + 3])
        if owner is not None:
            hits[owner] = hits.get(owner, 0) + 1
    counts = sorted(hits.values(), reverse=True)
    return len(counts) >= 2 and counts[1] >= 2


def indentation_right(truth_lines, read_lines):
    """Of the truth's indented lines, how many the reading has with the same indentation
    (matched by their text)."""
    # Relative to the leftmost line: a capture cannot show where column 0 was.
    def common_indent(lines):
        return min((len(line) - len(line.lstrip(" ")) for line in lines if line.strip()),
                   default=0)
    truth_from, read_from = common_indent(truth_lines), common_indent(read_lines)
    truth_lines = [line[truth_from:] for line in truth_lines]
    read = [(len(line) - len(line.lstrip(" ")) - read_from, no_space(line))
            for line in read_lines]
    used = set()
    indented = right = 0
    for line in truth_lines:
        indent = len(line) - len(line.lstrip(" "))
        if indent == 0 or not line.strip():
            continue
        indented += 1
        text = no_space(line)
        best, best_score = None, 0.0
        for number, (_, other) in enumerate(read):
            if number in used or not other:
                continue
            score = 1 - distance(text, other) / max(len(text), len(other))
            if score > best_score:
                best, best_score = number, score
        if best is not None and best_score >= 0.7:
            used.add(best)
            right += read[best][0] == indent
    return indented, right


def score_one(entry, text):
    blocks = entry["blocks"]
    truth_lines = [line for block in blocks for line in block]
    read_lines = [line for line in text.split("\n") if line.strip()]
    figures = {}
    truth_chars = no_space("".join(truth_lines))
    figures["characters"] = (distance(truth_chars, no_space(text)), len(truth_chars))
    truth_words = " ".join(truth_lines).split()
    read_words = " ".join(read_lines).split()
    figures["words"] = (distance(truth_words, read_words), len(truth_words))
    spaced = collapsed(truth_lines)
    figures["characters with spaces"] = (distance(spaced, collapsed(read_lines)), len(spaced))
    owners = trigram_blocks(blocks)
    figures["lines that mix two blocks"] = (sum(mixed_line(line, owners) for line in read_lines),
                                            len(read_lines))
    indented, right = indentation_right(truth_lines, read_lines)
    figures["indentation"] = (indented - right, indented)
    return figures


# For a window, "characters" compares the whole window's text with its blocks' in reading
# order: text read out of order counts as errors.
FIGURES_BY_KIND = {
    "window": ["characters", "lines that mix two blocks"],
    "prose": ["words", "characters with spaces"],
    "code": ["words", "indentation"],
    "terminal": ["words", "indentation"],
    "photo": ["characters"],
}


def recognise(command, picture):
    arguments = [part.replace("{picture}", str(picture)) for part in shlex.split(command)]
    result = subprocess.run(arguments, capture_output=True, text=True, timeout=COMMAND_TIMEOUT)
    if result.returncode != 0:
        fail(f"{' '.join(arguments)} failed ({result.returncode}): {result.stderr[-500:]}")
    return result.stdout


def score(out, command, jobs):
    entries = []
    for manifest in sorted(out.glob("manifest-*.json")):
        entries.extend(json.loads(manifest.read_text(encoding="utf-8")))
    if not entries:
        fail(f"no manifest in {out}")
    with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
        texts = list(pool.map(lambda e: recognise(command, out / e["file"]), entries))
    totals = {}
    results = []
    for entry, text in zip(entries, texts):
        figures = score_one(entry, text)
        results.append({"name": entry["name"], "text": text, "figures": figures})
        for figure in FIGURES_BY_KIND[entry["kind"]]:
            errors, total = figures[figure]
            key = (entry["split"], entry["kind"], figure)
            sum_errors, sum_total = totals.get(key, (0, 0))
            totals[key] = (sum_errors + errors, sum_total + total)
    summary = {}
    for (split, kind, figure), (errors, total) in sorted(totals.items()):
        if figure == "lines that mix two blocks":
            value = errors / total if total else 0.0
        else:
            value = 1 - errors / total if total else 1.0
        summary[f"{split} {kind} {figure}"] = round(value, 4)
        print(f"{split:5} {kind:9} {figure:28} {value:7.4f}   ({total})")
    return summary, results


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--out", type=Path, required=True)
    parser.add_argument("--split", choices=list(SPLITS), default="dev")
    parser.add_argument("--count", type=int, default=6)
    parser.add_argument("--kinds", default=",".join(KINDS))
    parser.add_argument("--seed", default="29")
    parser.add_argument("--score", action="store_true")
    parser.add_argument("--generate", action="store_true",
                        help="with --score: render the corpus anew first")
    parser.add_argument("--command", default="build/glyphwell --recognize {picture}")
    parser.add_argument("--jobs", type=int, default=2)
    parser.add_argument("--floor", action="append", default=[],
                        help="'split kind figure=value': fail below it (above, for mixed lines)")
    parser.add_argument("--json", type=Path)
    arguments = parser.parse_args()
    if arguments.generate or not arguments.score:
        kinds = [k for k in arguments.kinds.split(",") if k]
        unknown = set(kinds) - set(KINDS)
        if unknown:
            fail(f"unknown kinds: {', '.join(sorted(unknown))}")
        if arguments.generate and arguments.out.exists():
            shutil.rmtree(arguments.out)
        generate(arguments.out, arguments.split, arguments.count, kinds, arguments.seed)
    if not arguments.score:
        return 0
    summary, results = score(arguments.out, arguments.command, arguments.jobs)
    if arguments.json:
        arguments.json.write_text(json.dumps({"summary": summary, "results": results},
                                             ensure_ascii=False, indent=1), encoding="utf-8")
    failed = False
    for floor in arguments.floor:
        name, _, value = floor.rpartition("=")
        measured = summary.get(name)
        if measured is None:
            fail(f"no figure named {name!r}")
        worse = measured > float(value) if name.endswith("mix two blocks") else \
            measured < float(value)
        if worse:
            print(f"below the floor: {name} {measured} (floor {value})")
            failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
