#!/usr/bin/python3
"""Renders a character-accuracy corpus of screen text the way a user captures it.

Headless Chromium lays out Chinese prose and interface strings, with the Latin runs and
digits real screens carry, in WenQuanYi Zen Hei, WenQuanYi Micro Hei and AR PL UMing at
12, 13, 14, 16 and 20 px on light, dark and coloured backgrounds. Each picture is cut from
the browser's screenshot around its text with a margin of a few pixels, as a selection
drag would: single lines and blocks of two to four lines.

The texts come from the zh_CN message catalogues of installed programs, the Chinese Debian
FAQ (debian-faq-zh-cn) and own_texts.txt, chosen by a seeded generator: one seed gives the
same corpus on the same packages. Only common simplified characters (the first level of
GB 2312) and common punctuation are kept, and only texts the chosen font covers, so no
fallback font draws a character.

Writes NAME.png and NAME.txt (the lines shown) for every picture and manifest.tsv (one row
a picture: font, size, background, kind, ...). A folder whose key (a hash of this program,
its inputs, the fonts and the browser version) still matches is reused as it is.

Usage: make_browser_corpus.py [--out DIR] [--seed N] [--count N]
"""
import argparse
import gettext
import hashlib
import html.parser
import os
import random
import re
import shutil
import string
import subprocess
import sys
import tempfile
import time
from pathlib import Path

import PIL
from PIL import Image, ImageChops

HERE = Path(__file__).resolve().parent
OWN_TEXTS = HERE / "own_texts.txt"
DEFAULT_SEED = 19
DEFAULT_COUNT = 225

CATALOGUE_FOLDER = Path("/usr/share/locale/zh_CN/LC_MESSAGES")
# Catalogue: (the Debian package that installs it, how often interface texts come from it).
CATALOGUES = {
    "gtk30": ("libgtk-3-common", 4),
    "glib20": ("libglib2.0-data", 2),
    "xdg-desktop-portal-gtk": ("xdg-desktop-portal-gtk", 1),
    "apt": ("apt", 1),
    "dpkg": ("dpkg", 1),
    "coreutils": ("coreutils", 1),
    "tar": ("tar", 1),
    "findutils": ("findutils", 1),
}
# Share of interface texts and of prose taken from own_texts.txt rather than the packages.
OWN_UI_SHARE = 0.3
OWN_PROSE_SHARE = 0.4
FAQ_FOLDER = Path("/usr/share/doc/debian/FAQ/zh-cn")
FAQ_PACKAGE = "debian-faq-zh-cn"

# Key: (family name, file, package).
FONTS = {
    "zenhei": ("WenQuanYi Zen Hei", "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc",
               "fonts-wqy-zenhei"),
    "microhei": ("WenQuanYi Micro Hei", "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
                 "fonts-wqy-microhei"),
    "uming": ("AR PL UMing CN", "/usr/share/fonts/truetype/arphic/uming.ttc",
              "fonts-arphic-uming"),
}
# Pages often draw Latin letters and digits with a Latin font before the Chinese one.
LATIN_FONT = ("DejaVu Sans", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
              "fonts-dejavu-core")
LATIN_FIRST_SHARE = 0.25
BOLD_UI_LINE_SHARE = 0.3  # headings and buttons
SIZES = [12, 13, 14, 16, 20]
# Background class: (background, text colour) pairs of the kind applications use.
BACKGROUNDS = {
    "light": [("#ffffff", "#000000"), ("#ffffff", "#333333"), ("#f7f7f7", "#1f1f1f"),
              ("#fafafa", "#595959"), ("#f0f2f5", "#262626"), ("#fffdf5", "#3c3c3c")],
    "dark": [("#1e1e1e", "#d4d4d4"), ("#202124", "#e8eaed"), ("#2b2b2b", "#ffffff"),
             ("#0d1117", "#c9d1d9"), ("#181a1b", "#a8a8a8"), ("#263238", "#eceff1")],
    "colour": [("#1677ff", "#ffffff"), ("#e6f4ff", "#0958d9"), ("#fff7e6", "#ad4e00"),
               ("#f6ffed", "#237804"), ("#d93025", "#ffffff"), ("#fff1f0", "#a8071a"),
               ("#722ed1", "#ffffff"), ("#fffbe6", "#614700"), ("#e8f0fe", "#1a73e8"),
               ("#07c160", "#ffffff"), ("#ffe58f", "#262626"), ("#00474f", "#b5f5ec")],
}
# Kind: share of the corpus.
KINDS = {"ui-line": 0.3, "prose-line": 0.25, "prose-block": 0.3, "ui-block": 0.15}
LINE_HEIGHTS = [1.3, 1.5, 1.7]
MARGIN_RANGE = (2, 6)  # pixels around the text's bounding box, each side drawn on its own

PAGE_BACKGROUND = (255, 0, 255)  # between the samples; no sample uses it
CELL_LEFT = 8
CELL_PADDING = (14, 18)  # vertical, horizontal: more than the widest margin
CELL_GAP = 6
PAGE_WIDTH = 1200
PAGE_HEIGHT_LIMIT = 5000
INK_THRESHOLD = 32  # a channel this far from the background counts as text

ASCII_ALLOWED = set(string.ascii_letters + string.digits + " .,:;!?()-/'\"+=@#*%[]~")
CJK_PUNCTUATION = set("，。、；：？！“”‘’（）《》—…·【】")
NO_LINE_START = set("，。、；：？！）》”’…,.;:!?)")


def fail(message):
    sys.exit(f"make_browser_corpus: {message}")


# First-level characters that general recognition dictionaries often lack.
RARE_FIRST_LEVEL = set("刽恫檄毖耪誊诌豢")


def is_common_han(character):
    """Whether the character is one of GB 2312's 3,755 first-level (most common) hanzi."""
    if character in RARE_FIRST_LEVEL:
        return False
    try:
        encoded = character.encode("gb2312")
    except UnicodeEncodeError:
        return False
    return len(encoded) == 2 and 0xB0 <= encoded[0] <= 0xD7


def is_allowed(character):
    return character in ASCII_ALLOWED or character in CJK_PUNCTUATION or is_common_han(character)


def han_count(text):
    return sum(1 for character in text if is_common_han(character))


def width_units(text):
    """Width in ideographs: a Latin character counts half."""
    return sum(0.5 if character.isascii() else 1 for character in text)


def acceptable(text, min_han=2, max_units=30):
    return (bool(text) and all(is_allowed(c) for c in text) and han_count(text) >= min_han
            and width_units(text) <= max_units)


def tidy_spaces(text):
    text = re.sub(r"\s+", " ", text).strip()
    # A space between two Chinese characters is a line break of the source, not a space.
    return re.sub(r"(?<=[^\x00-\x7f]) (?=[^\x00-\x7f])", "", text)


# --- sources ---------------------------------------------------------------------------------

def require(path, package):
    if not path.exists():
        fail(f"{path} is missing: install the Debian package {package}")


def catalogue_texts(name, package):
    path = CATALOGUE_FOLDER / f"{name}.mo"
    require(path, package)
    with path.open("rb") as file:
        catalogue = gettext.GNUTranslations(file)
    texts = set()
    for key, value in catalogue._catalog.items():
        # Plural forms have tuple keys; the empty key holds the catalogue's header.
        if not isinstance(key, str) or not key or not isinstance(value, str):
            continue
        # Format directives, mnemonics, markup and escapes are not what a screen shows.
        if re.search(r"[%_<>&{}\\$|\t\n]", value):
            continue
        text = tidy_spaces(value)
        if len(text) >= 4 and acceptable(text, min_han=2, max_units=24):
            texts.add(text)
    return sorted(texts)


class ParagraphText(html.parser.HTMLParser):
    """Collects the text of every <p> element."""

    def __init__(self):
        super().__init__()
        self.depth = 0
        self.current = []
        self.paragraphs = []

    def handle_starttag(self, tag, attrs):
        if tag == "p":
            self.depth += 1

    def handle_endtag(self, tag):
        if tag == "p" and self.depth > 0:
            self.depth -= 1
            if self.depth == 0:
                self.paragraphs.append(tidy_spaces("".join(self.current)))
                self.current = []

    def handle_data(self, data):
        if self.depth > 0:
            self.current.append(data)


def sentence_runs(paragraph):
    """Runs of consecutive sentences that keep to the allowed characters."""
    runs, run = [], []
    for sentence in re.findall(r"[^。！？]+[。！？]?", paragraph):
        sentence = sentence.strip()
        if all(is_allowed(c) for c in sentence) and han_count(sentence) >= 4:
            run.append(sentence)
        elif run:
            runs.append(run)
            run = []
    if run:
        runs.append(run)
    return runs


def faq_prose():
    require(FAQ_FOLDER, FAQ_PACKAGE)
    runs = []
    for page in sorted(FAQ_FOLDER.glob("*.html")):
        parser = ParagraphText()
        parser.feed(page.read_text(encoding="utf-8"))
        for paragraph in parser.paragraphs:
            runs.extend(sentence_runs(paragraph))
    if not runs:
        fail(f"no usable paragraphs in {FAQ_FOLDER}")
    return runs


def own_texts():
    sections = {}
    section = None
    for line in OWN_TEXTS.read_text(encoding="utf-8").splitlines():
        if not line.strip() or line.startswith("#"):
            continue
        if line.startswith("[") and line.endswith("]"):
            section = sections.setdefault(line[1:-1], [])
            continue
        text = tidy_spaces(line)
        bad = [c for c in text if not is_allowed(c)]
        if bad:
            fail(f"{OWN_TEXTS.name}: uncommon characters {''.join(bad)!r} in {text!r}")
        section.append(text)
    return sections


class Sources:
    def __init__(self):
        own = own_texts()
        self.own_ui = own["ui"]
        self.own_prose = own["prose"]
        self.catalogues = {name: catalogue_texts(name, package)
                           for name, (package, _) in CATALOGUES.items()}
        self.faq = faq_prose()

    def files(self):
        """Every file whose content the corpus depends on."""
        yield OWN_TEXTS
        for name in CATALOGUES:
            yield CATALOGUE_FOLDER / f"{name}.mo"
        yield from sorted(FAQ_FOLDER.glob("*.html"))


# --- choosing the texts ----------------------------------------------------------------------

def wrap(text, units_per_line):
    """Greedy line breaking: never inside a Latin word, no closing punctuation at a line's
    start (it stays at the end of the line before, as browsers do)."""
    tokens = re.findall(r"[A-Za-z0-9.:%\-/'@#*+=~]+|.", text)
    lines, line = [], ""
    for token in tokens:
        if line and width_units(line + token) > units_per_line and token[0] not in NO_LINE_START:
            lines.append(line.rstrip())
            line = token.lstrip()
        else:
            line += token
    if line.strip():
        lines.append(line.rstrip())
    return lines


class TextChooser:
    def __init__(self, sources, rng):
        self.sources = sources
        self.rng = rng
        self.used = set()
        self.prose_starts = set()

    def fresh(self, candidate, covered):
        """(source, lines) from candidate() not used before, that the font covers."""
        for _ in range(200):
            picked = candidate()
            if picked is None:
                continue
            source, lines = picked
            key = "\n".join(lines)
            if key not in self.used and all(covered(line) for line in lines):
                self.used.add(key)
                return source, lines
        fail("ran out of texts that the fonts cover")

    def ui_text(self):
        if self.rng.random() < OWN_UI_SHARE:
            return "own", self.rng.choice(self.sources.own_ui)
        names = sorted(CATALOGUES)
        name = self.rng.choices(names, weights=[CATALOGUES[n][1] for n in names])[0]
        return name, self.rng.choice(self.sources.catalogues[name])

    def ui_line(self, covered):
        def candidate():
            source, text = self.ui_text()
            return source, [text]
        return self.fresh(candidate, covered)

    def ui_block(self, covered):
        count = self.rng.randint(2, 4)

        def candidate():
            # A menu or a list: entries of one program.
            source, first = self.ui_text()
            pool = self.sources.own_ui if source == "own" else self.sources.catalogues[source]
            lines = [first] + [self.rng.choice(pool) for _ in range(count - 1)]
            short = all(width_units(line) <= 20 for line in lines)
            return (source, lines) if short and len(set(lines)) == count else None

        return self.fresh(candidate, covered)

    def prose_run(self):
        """Consecutive sentences, starting at one that no earlier text started at."""
        for _ in range(20):
            if self.rng.random() < OWN_PROSE_SHARE:
                source, run = "own", self.sources.own_prose
            else:
                source, run = "faq", self.rng.choice(self.sources.faq)
            start = self.rng.randrange(len(run))
            if run[start] not in self.prose_starts:
                break
        self.prose_starts.add(run[start])
        return source, run[start:start + 4]

    def prose(self, lines_wanted, covered):
        def candidate():
            source, run = self.prose_run()
            lines = wrap("".join(run), self.rng.randint(14, 30))
            if lines_wanted == 1:
                # A sentence that fits, or the first line of a longer one.
                return (source, lines[:1]) if han_count(lines[0]) >= 4 else None
            lines = lines[:lines_wanted]
            return (source, lines) if len(lines) >= 2 and han_count(lines[-1]) >= 2 else None

        return self.fresh(candidate, covered)


# --- fonts -----------------------------------------------------------------------------------

def font_coverage(family, path, package):
    """The code points the installed font of that family draws."""
    require(Path(path), package)
    result = subprocess.run(["fc-match", "--format=%{family}\n%{charset}", family],
                            capture_output=True, text=True, check=True)
    families, _, charset = result.stdout.partition("\n")
    if family not in families.split(","):
        fail(f"fontconfig does not find {family}: install the Debian package {package}")
    covered = set()
    for span in charset.split():
        first, _, last = span.partition("-")
        covered.update(range(int(first, 16), int(last or first, 16) + 1))
    return covered


# --- the plan --------------------------------------------------------------------------------

def plan_corpus(seed, count, sources):
    rng = random.Random(seed)
    coverage = {key: font_coverage(*FONTS[key]) for key in FONTS}
    chooser = TextChooser(sources, rng)
    combinations = [(size, font, background) for size in SIZES for font in FONTS
                    for background in BACKGROUNDS]
    # Every size, font and background equally often.
    order = []
    while len(order) < count:
        block = list(combinations)
        rng.shuffle(block)
        order.extend(block)
    samples = []
    kinds = sorted(KINDS)
    for index, (size, font, background) in enumerate(order[:count]):
        kind = rng.choices(kinds, weights=[KINDS[k] for k in kinds])[0]

        def covered(text, font=font):
            return all(ord(c) in coverage[font] for c in text if c != " ")

        if kind == "ui-line":
            source, lines = chooser.ui_line(covered)
        elif kind == "ui-block":
            source, lines = chooser.ui_block(covered)
        elif kind == "prose-line":
            source, lines = chooser.prose(1, covered)
        else:
            source, lines = chooser.prose(rng.randint(2, 4), covered)
        colours = rng.choice(BACKGROUNDS[background])
        samples.append({
            "name": f"{index:03d}_{font}_{size}px_{background}_{kind}",
            "font": font,
            "size": size,
            "background": background,
            "kind": kind,
            "colours": colours,
            "latin_first": rng.random() < LATIN_FIRST_SHARE,
            "bold": kind == "ui-line" and rng.random() < BOLD_UI_LINE_SHARE,
            "line_height": rng.choice(LINE_HEIGHTS),
            "margins": [rng.randint(*MARGIN_RANGE) for _ in range(4)],  # left top right bottom
            "source": source,
            "lines": lines,
        })
    return samples


# --- rendering -------------------------------------------------------------------------------

def cell_html(sample):
    families = [FONTS[sample["font"]][0]]
    if sample["latin_first"]:
        families.insert(0, LATIN_FONT[0])
    background, colour = sample["colours"]
    style = (f"background:{background};color:{colour};"
             f"font-family:{','.join(repr(f) for f in families)};"
             f"font-size:{sample['size']}px;font-weight:{700 if sample['bold'] else 400};"
             f"line-height:{sample['line_height']}")
    lines = "".join(f"<div>{html_escape(line)}</div>" for line in sample["lines"])
    return f'<div class="cell" style="{style}">{lines}</div>'


def html_escape(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


def page_html(samples):
    vertical, horizontal = CELL_PADDING
    red, green, blue = PAGE_BACKGROUND
    return ("<!doctype html><html><head><meta charset=\"utf-8\"><style>"
            f"body{{margin:0;padding-top:{CELL_GAP}px;background:rgb({red},{green},{blue})}}"
            f".cell{{width:max-content;margin:0 0 {CELL_GAP}px {CELL_LEFT}px;"
            f"padding:{vertical}px {horizontal}px;white-space:pre}}"
            "</style></head><body>" + "".join(cell_html(s) for s in samples) +
            "</body></html>")


def estimated_height(sample):
    return (len(sample["lines"]) * sample["size"] * sample["line_height"] +
            2 * CELL_PADDING[0] + CELL_GAP + 4)


def pages(samples):
    page, height = [], CELL_GAP
    for sample in samples:
        if page and height + estimated_height(sample) > PAGE_HEIGHT_LIMIT:
            yield page, height
            page, height = [], CELL_GAP
        page.append(sample)
        height += estimated_height(sample)
    if page:
        yield page, height


def browser_command():
    for name in ("chromium", "chromium-browser"):
        path = shutil.which(name)
        if path:
            return path
    fail("chromium is missing: install the Debian package chromium")


def screenshot(html_path, width, height, work, scale=1):
    command = [browser_command(), "--headless", "--disable-gpu", "--disable-quic",
               "--no-first-run", "--disable-background-networking",
               "--disable-component-update", "--disable-sync", "--hide-scrollbars",
               f"--force-device-scale-factor={scale}", f"--user-data-dir={work / 'profile'}",
               f"--window-size={width},{height}", f"--screenshot={work / 'page.png'}",
               html_path.as_uri()]
    if os.geteuid() == 0:
        command.insert(1, "--no-sandbox")  # Chromium refuses to run as root with its sandbox
    result = subprocess.run(command, capture_output=True, text=True, timeout=300)
    shot = work / "page.png"
    if result.returncode != 0 or not shot.exists():
        fail(f"chromium failed ({result.returncode}):\n{result.stderr[-2000:]}")
    picture = Image.open(shot).convert("RGB")
    picture.load()
    shot.unlink()
    return picture


def cells(picture):
    """The rectangles of the samples, top to bottom, found by the page colour around them."""
    column = CELL_LEFT + 2
    found, top = [], None
    for y in range(picture.height):
        inside = picture.getpixel((column, y)) != PAGE_BACKGROUND
        if inside and top is None:
            top = y
        elif not inside and top is not None:
            found.append((top, y))
            top = None
    if top is not None:
        found.append((top, picture.height))
    rectangles = []
    for top, bottom in found:
        right = column
        while right < picture.width and picture.getpixel((right, top + 1)) != PAGE_BACKGROUND:
            right += 1
        rectangles.append((CELL_LEFT, top, right, bottom))
    return rectangles


def ink_box(cell):
    """The bounding box of the pixels that differ from the cell's background."""
    background = Image.new("RGB", cell.size, cell.getpixel((1, 1)))
    box = None
    for band in ImageChops.difference(cell, background).split():
        found = band.point(lambda v: 255 if v > INK_THRESHOLD else 0).getbbox()
        if found:
            box = found if box is None else (min(box[0], found[0]), min(box[1], found[1]),
                                             max(box[2], found[2]), max(box[3], found[3]))
    return box


def render(samples, out, work):
    for number, (page, height) in enumerate(pages(samples)):
        html_path = work / f"page{number}.html"
        html_path.write_text(page_html(page), encoding="utf-8")
        picture = screenshot(html_path, PAGE_WIDTH, int(height) + 200, work)
        rectangles = cells(picture)
        if len(rectangles) != len(page) or rectangles[-1][3] >= picture.height:
            fail(f"page {number}: found {len(rectangles)} of {len(page)} samples")
        for sample, rectangle in zip(page, rectangles):
            cell = picture.crop(rectangle)
            box = ink_box(cell)
            if box is None:
                fail(f"{sample['name']}: nothing drawn")
            left, top, right, bottom = sample["margins"]
            crop = (rectangle[0] + box[0] - left, rectangle[1] + box[1] - top,
                    rectangle[0] + box[2] + right, rectangle[1] + box[3] + bottom)
            picture.crop(crop).save(out / f"{sample['name']}.png", optimize=False)
            (out / f"{sample['name']}.txt").write_text("\n".join(sample["lines"]) + "\n",
                                                         encoding="utf-8")


MANIFEST_COLUMNS = ["name", "font", "size", "background", "kind", "source", "colours",
                    "latin_first", "bold", "lines"]


def write_manifest(samples, out):
    rows = ["\t".join(MANIFEST_COLUMNS)]
    for sample in samples:
        rows.append("\t".join([
            sample["name"], sample["font"], str(sample["size"]), sample["background"],
            sample["kind"], sample["source"], "/".join(sample["colours"]),
            "yes" if sample["latin_first"] else "no", "yes" if sample["bold"] else "no",
            str(len(sample["lines"]))]))
    (out / "manifest.tsv").write_text("\n".join(rows) + "\n", encoding="utf-8")


# --- the cache -------------------------------------------------------------------------------

def corpus_key(seed, count, sources):
    digest = hashlib.sha256()
    digest.update(f"seed {seed} count {count} pillow {PIL.__version__}\n".encode())
    version = subprocess.run([browser_command(), "--version"], capture_output=True,
                             text=True).stdout.strip()
    digest.update(version.encode())
    paths = [Path(__file__).resolve(), *sources.files(), *(Path(f[1]) for f in FONTS.values()),
             Path(LATIN_FONT[1])]
    for path in paths:
        digest.update(path.name.encode())
        digest.update(path.read_bytes())
    return digest.hexdigest()


def default_out(seed):
    cache = Path(os.environ.get("XDG_CACHE_HOME") or Path.home() / ".cache")
    return cache / "glyphwell" / f"browser-corpus-{seed}"


def make_corpus(out, seed=DEFAULT_SEED, count=DEFAULT_COUNT, quiet=False):
    """Makes (or reuses) the corpus in out; returns the folder."""
    out = Path(out)
    started = time.monotonic()
    sources = Sources()
    require(Path(LATIN_FONT[1]), LATIN_FONT[2])
    key = corpus_key(seed, count, sources)
    key_file = out / "corpus.key"
    if key_file.exists() and key_file.read_text().strip() == key:
        if not quiet:
            print(f"corpus up to date: {out}")
        return out
    if out.exists() and not key_file.exists() and any(out.iterdir()):
        fail(f"{out} holds other files; give an empty or a corpus folder")
    samples = plan_corpus(seed, count, sources)
    out.parent.mkdir(parents=True, exist_ok=True)
    with tempfile.TemporaryDirectory(prefix="browser-corpus-", dir=out.parent) as temporary:
        work = Path(temporary)
        fresh = work / "corpus"
        fresh.mkdir()
        render(samples, fresh, work)
        write_manifest(samples, fresh)
        (fresh / "corpus.key").write_text(key + "\n")
        if out.exists():
            shutil.rmtree(out)
        fresh.rename(out)
    if not quiet:
        print(f"rendered {len(samples)} pictures into {out} in "
              f"{time.monotonic() - started:.1f} s")
    return out


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--out", type=Path, help="corpus folder (default: under ~/.cache)")
    parser.add_argument("--seed", type=int, default=DEFAULT_SEED)
    parser.add_argument("--count", type=int, default=DEFAULT_COUNT)
    arguments = parser.parse_args()
    make_corpus(arguments.out or default_out(arguments.seed), arguments.seed, arguments.count)


if __name__ == "__main__":
    main()
