#!/usr/bin/python3
"""Writes the built-in recognizer's accuracy corpus into the folder named on the command line.

Each picture is a screen-like capture: a few lines of text rendered with Noto Sans CJK SC
(Chinese) and Noto Sans (Latin runs) at a pixel size of 12, 14, 16 or 24, anti-aliased, on
a light or a dark theme. Beside every NAME.png lies NAME.txt with the lines it shows.
With a second argument "capture" it writes one 600x200 capture (capture.png) instead;
with "dense SIDE" one SIDExSIDE page filled with short runs of 12 px text (dense-SIDE.png),
hundreds of lines; with "long WIDTH" one line of 16 px text WIDTH pixels across
(long-WIDTH.png, and the line in long-WIDTH.txt).
"""
import sys
from pathlib import Path

from PIL import Image, ImageDraw, ImageFont

OUT = Path(sys.argv[1])
CJK_FONT = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc"
CJK_FONT_INDEX = 2  # the SC face of the collection
LATIN_FONTS = [
    "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf",
    "/usr/share/fonts/opentype/noto/NotoSans-Regular.otf",
]

SIZES = [12, 14, 16, 24]
THEMES = {
    "light": ((255, 255, 255), (20, 20, 20)),
    "dark": ((30, 30, 30), (220, 220, 220)),
}
TEXTS = {
    "chinese": [
        "今天天气很好，我们一起去公园散步。",
        "请先粘贴或者导入图片，然后开始识别。",
        "本地识别不需要网络，也不会发送任何请求。",
        "文件已经保存到桌面上的新建文件夹中",
    ],
    "mixed": [
        "打开 Settings 菜单，选择 Language 选项",
        "版本 2.4.1 发布于 2024 年 3 月 15 日",
        "The quick brown fox jumps over the lazy dog.",
        "错误代码 404：页面 Not Found",
    ],
}
CAPTURE_LINES = [
    "请先粘贴或者导入图片，然后开始识别。",
    "打开 Settings 菜单，选择 Language 选项",
    "版本 2.4.1 发布于 2024 年 3 月 15 日",
    "今天天气很好，我们一起去公园散步。",
]


def is_cjk(character):
    code = ord(character)
    return (0x2E80 <= code <= 0x9FFF or 0xF900 <= code <= 0xFAFF or 0xFF00 <= code <= 0xFFEF
            or 0x3000 <= code <= 0x303F)


def latin_font_path():
    for path in LATIN_FONTS:
        if Path(path).exists():
            return path
    return None


def fonts(size):
    cjk = ImageFont.truetype(CJK_FONT, size, index=CJK_FONT_INDEX)
    latin_path = latin_font_path()
    latin = ImageFont.truetype(latin_path, size) if latin_path else cjk
    return cjk, latin


def runs(line):
    """Splits a line into runs of CJK and of other characters."""
    result = []
    for character in line:
        cjk = is_cjk(character)
        if result and result[-1][0] == cjk:
            result[-1][1] += character
        else:
            result.append([cjk, character])
    return result


def draw_line(draw, x, y, line, size, colour):
    cjk_font, latin_font = fonts(size)
    for cjk, text in runs(line):
        font = cjk_font if cjk else latin_font
        draw.text((x, y), text, font=font, fill=colour)
        x += draw.textlength(text, font=font)
    return x


def render(lines, size, theme, width=None, height=None):
    background, foreground = THEMES[theme]
    line_height = round(size * 1.5)  # a usual screen line spacing
    margin = size
    probe = ImageDraw.Draw(Image.new("RGB", (1, 1)))
    text_width = max(draw_line(probe, 0, 0, line, size, foreground) for line in lines)
    width = width or int(text_width) + 2 * margin
    height = height or line_height * len(lines) + 2 * margin
    image = Image.new("RGB", (width, height), background)
    draw = ImageDraw.Draw(image)
    for number, line in enumerate(lines):
        draw_line(draw, margin, margin + number * line_height, line, size, foreground)
    return image



def dense_page(side):
    """A page as full as small text gets: runs of twelve characters side by side, 12 px,
    line under line. The same pixels every time."""
    size = 12
    cjk_font, _ = fonts(size)
    text = "".join(TEXTS["chinese"]) + "".join(TEXTS["mixed"])
    image = Image.new("RGB", (side, side), THEMES["light"][0])
    draw = ImageDraw.Draw(image)
    start = 0
    for y in range(4, side - 2 * size, round(size * 1.4)):
        x = 4
        while True:
            run = (text[start:] + text)[:12]
            start = (start + 7) % len(text)
            width = draw.textlength(run, font=cjk_font)
            if x + width > side - 4:
                break
            draw.text((x, y), run, font=cjk_font, fill=THEMES["light"][1])
            x += width + 2 * size
    return image


def long_line(width):
    """One line of 16 px text as long as the picture is wide."""
    size = 16
    probe = ImageDraw.Draw(Image.new("RGB", (1, 1)))
    words = TEXTS["mixed"][2].split() + ["版本", "2.4.1", "发布于", "今天天气很好"]
    line = words[0]
    length = draw_line(probe, 0, 0, line, size, (0, 0, 0))
    for number in range(1, width):
        word = " " + words[number % len(words)]
        length += draw_line(probe, 0, 0, word, size, (0, 0, 0))
        if length > width - 3 * size:  # a run's width is near enough the sum of its words'
            break
        line += word
    return render([line], size, "light", width, None), line


def edit_distance(a, b):
    """Levenshtein distance between two strings."""
    previous = list(range(len(b) + 1))
    for i, ca in enumerate(a, 1):
        current = [i]
        for j, cb in enumerate(b, 1):
            current.append(min(previous[j] + 1, current[j - 1] + 1, previous[j - 1] + (ca != cb)))
        previous = current
    return previous[-1]


def accuracy(lines, truth):
    """Character accuracy of recognised lines against the true ones, white space ignored."""
    got = "".join("".join(lines).split())
    want = "".join("".join(truth).split())
    return 1 - edit_distance(got, want) / len(want)

def main():
    OUT.mkdir(parents=True, exist_ok=True)
    if len(sys.argv) > 2 and sys.argv[2] == "capture":
        render(CAPTURE_LINES, 14, "light", 600, 200).save(OUT / "capture.png")
        (OUT / "capture.txt").write_text("\n".join(CAPTURE_LINES) + "\n", encoding="utf-8")
        return
    if len(sys.argv) > 3 and sys.argv[2] == "dense":
        side = int(sys.argv[3])
        dense_page(side).save(OUT / f"dense-{side}.png")
        return
    if len(sys.argv) > 3 and sys.argv[2] == "long":
        width = int(sys.argv[3])
        image, line = long_line(width)
        image.save(OUT / f"long-{width}.png")
        (OUT / f"long-{width}.txt").write_text(line + "\n", encoding="utf-8")
        return
    for size in SIZES:
        for theme in THEMES:
            for name, lines in TEXTS.items():
                stem = f"{name}-{size}px-{theme}"
                render(lines, size, theme).save(OUT / f"{stem}.png")
                (OUT / f"{stem}.txt").write_text("\n".join(lines) + "\n", encoding="utf-8")


if __name__ == "__main__":
    main()
