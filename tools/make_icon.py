#!/usr/bin/python3
"""Draws the Glyphwell program icon and writes it in every form the build uses.

The picture: a sapphire rounded square, a white page with lines of text (one of
them highlighted as selected), and four gold selection corners around the page.
Every size is drawn on its own pixel grid, so the small sizes stay sharp.

It also draws the small arrows of the "Sapphire Kamri" style sheet (drop-down list
and scroll bars), which a style sheet cannot draw by itself.

Writes, relative to the repository root:
  app/resources/glyphwell.ico        13 images: 48, 32, 16 px at 4 bpp; 48, 32, 16 px
                                     at 8 bpp; 256 (PNG), 128, 64, 48, 32, 24, 16 px
                                     at 32 bpp
  app/resources/icons/glyphwell.png  256 px
  app/resources/icons/glyphwell-<n>.png for n in 16, 24, 32, 48, 64, 128
  app/resources/styles/arrow-<direction>[-disabled][@2x].png

Run with the Python that has Pillow: /usr/bin/python3 tools/make_icon.py
The output is deterministic for a given Pillow version.
"""

import io
import os
import struct
import sys

from PIL import Image, ImageDraw

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
RESOURCES = os.path.join(ROOT, "app", "resources")

SUPERSAMPLE = 8

# Colours (RGB).
SAPPHIRE_TOP = (0x2A, 0x6C, 0xD0)
SAPPHIRE_BOTTOM = (0x0B, 0x3D, 0x92)
RIM = (0x08, 0x2F, 0x73)
PAGE = (0xFF, 0xFF, 0xFF)
FOLD = (0xB9, 0xCE, 0xEC)
TEXT = (0x2B, 0x5F, 0xB4)
SELECTION = (0xFF, 0xE2, 0x96)
SELECTED_TEXT = (0x0F, 0x3F, 0x8F)
GOLD = (0xF4, 0xB9, 0x2E)

ICO_ENTRIES = [  # (size, bits per pixel), in file order
    (48, 4), (32, 4), (16, 4),
    (48, 8), (32, 8), (16, 8),
    (256, 32), (128, 32), (64, 32), (48, 32), (32, 32), (24, 32), (16, 32),
]
PNG_SIZES = [16, 24, 32, 48, 64, 128]

ARROW = (0x2C, 0x5B, 0x9E)
ARROW_DISABLED = (0xA7, 0xB1, 0xBE)


def Geometry(size):
    """Pixel geometry for one icon size: every edge falls on a whole pixel."""

    def at(unit):
        return int(round(unit * size))

    def thick(unit):
        return max(1, int(round(unit * size)))

    g = {}
    margin = at(0.03) if size >= 32 else 0
    g["square"] = (margin, margin, size - margin, size - margin)
    g["radius"] = max(2, at(0.19))
    g["rim"] = size >= 48
    # The page, centred; its width and height are snapped so that the text lines fit.
    if size <= 16:
        g["page"] = (4, 3, 12, 13)
    elif size <= 24:
        g["page"] = (6, 4, 18, 20)
    else:
        g["page"] = (at(0.27), at(0.20), size - at(0.27), size - at(0.20))
    left, top, right, bottom = g["page"]
    g["fold"] = max(2, at(0.12))
    # Text lines: thickness, spacing and lengths (fractions of the text width).
    line = thick(0.04)
    gap = max(1, at(0.05)) if size > 16 else 1
    inset = max(1, at(0.06))
    text_left = left + inset
    text_right = right - inset
    lengths = [0.62, 1.0, 0.86, 1.0, 0.55]
    y = top + max(2, at(0.11)) + (line if size >= 48 else 0)
    lines = []
    for length in lengths:
        if y + line > bottom - inset:
            break
        if size <= 16 and lines and y + line > bottom - 2:
            break
        width = text_right - text_left
        lines.append((text_left, y, text_left + max(2, int(round(width * length))), y + line))
        y += line + gap
    g["lines"] = lines
    g["text_right"] = text_right
    g["selected"] = 2 if len(lines) > 3 else 1
    g["selection_pad"] = max(0, at(0.02)) if size >= 32 else 0
    # Selection corners just outside the page.
    if size <= 16:
        g["corners"] = (2, 1, 14, 15)
        g["corner_arm"] = 3
        g["corner_stroke"] = 1
    else:
        out = max(1, at(0.07))
        g["corners"] = (left - out, top - out, right + out, bottom + out)
        g["corner_arm"] = max(3, at(0.15))
        g["corner_stroke"] = max(1, at(0.045))
    return g


def Draw(size):
    """One RGBA picture of the icon at the given size."""
    k = SUPERSAMPLE
    big = size * k
    g = Geometry(size)

    def scale(box):
        return tuple(v * k for v in box)

    # The rounded square: a vertical gradient cut by a rounded mask.
    gradient = Image.new("RGB", (big, big))
    gd = ImageDraw.Draw(gradient)
    for row in range(big):
        t = row / max(1, big - 1)
        colour = tuple(int(round(a + (b - a) * t)) for a, b in zip(SAPPHIRE_TOP, SAPPHIRE_BOTTOM))
        gd.line([(0, row), (big, row)], fill=colour)
    mask = Image.new("L", (big, big), 0)
    x0, y0, x1, y1 = scale(g["square"])
    ImageDraw.Draw(mask).rounded_rectangle((x0, y0, x1 - 1, y1 - 1), radius=g["radius"] * k, fill=255)
    picture = Image.new("RGBA", (big, big), (0, 0, 0, 0))
    picture.paste(gradient, (0, 0), mask)
    d = ImageDraw.Draw(picture)
    if g["rim"]:
        d.rounded_rectangle((x0, y0, x1 - 1, y1 - 1), radius=g["radius"] * k, outline=RIM + (255,),
                            width=k)

    # Selection corners.
    if g["corners"]:
        cl, ct, cr, cb = scale(g["corners"])
        arm = g["corner_arm"] * k
        stroke = g["corner_stroke"] * k
        for (cx, cy, dx, dy) in ((cl, ct, 1, 1), (cr, ct, -1, 1), (cl, cb, 1, -1), (cr, cb, -1, -1)):
            xa, xb = sorted((cx, cx + dx * arm))
            ya, yb = sorted((cy, cy + dy * stroke))
            d.rectangle((xa, ya, xb - 1, yb - 1), fill=GOLD + (255,))
            xa, xb = sorted((cx, cx + dx * stroke))
            ya, yb = sorted((cy, cy + dy * arm))
            d.rectangle((xa, ya, xb - 1, yb - 1), fill=GOLD + (255,))

    # The page with its folded corner.
    pl, pt, pr, pb = scale(g["page"])
    fold = g["fold"] * k
    d.polygon([(pl, pt), (pr - fold, pt), (pr, pt + fold), (pr, pb), (pl, pb)], fill=PAGE + (255,))
    d.polygon([(pr - fold, pt), (pr - fold, pt + fold), (pr, pt + fold)], fill=FOLD + (255,))

    # Text lines, one of them selected.
    pad = g["selection_pad"] * k
    for index, box in enumerate(g["lines"]):
        lx0, ly0, lx1, ly1 = scale(box)
        if index == g["selected"]:
            band_right = (g["text_right"] * k) + pad
            d.rectangle((lx0 - pad, ly0 - pad, band_right - 1, ly1 + pad - 1), fill=SELECTION + (255,))
            d.rectangle((lx0, ly0, lx1 - 1, ly1 - 1), fill=SELECTED_TEXT + (255,))
        else:
            d.rectangle((lx0, ly0, lx1 - 1, ly1 - 1), fill=TEXT + (255,))

    return picture.resize((size, size), Image.Resampling.BOX)


def DrawArrow(direction, colour, scale):
    """A filled triangle 9 x 5 pixels (5 x 9 across), pointing in the given direction."""
    k = SUPERSAMPLE
    width, height = 9 * scale, 5 * scale
    big = Image.new("RGBA", (width * k, height * k), colour + (0,))
    half = 0.5 * scale * k
    points = [(half, half), (width * k - half, half), (width * k / 2, height * k - half)]
    ImageDraw.Draw(big).polygon(points, fill=colour + (255,))
    arrow = big.resize((width, height), Image.Resampling.BOX)
    rotation = {"down": None, "up": Image.Transpose.ROTATE_180,
                "left": Image.Transpose.ROTATE_270, "right": Image.Transpose.ROTATE_90}[direction]
    return arrow.transpose(rotation) if rotation is not None else arrow


def PngBytes(picture):
    buffer = io.BytesIO()
    picture.save(buffer, format="PNG", optimize=True)
    return buffer.getvalue()


def RowBytes(width, bits):
    return ((width * bits + 31) // 32) * 4


def AndMask(picture):
    """The 1-bpp AND mask, bottom-up: 1 where the pixel is transparent."""
    width, height = picture.size
    alpha = picture.getchannel("A")
    stride = RowBytes(width, 1)
    out = bytearray()
    for y in range(height - 1, -1, -1):
        row = bytearray(stride)
        for x in range(width):
            if alpha.getpixel((x, y)) < 128:
                row[x // 8] |= 0x80 >> (x % 8)
        out += row
    return bytes(out)


def BitmapInfoHeader(width, height, bits, image_bytes, colours):
    return struct.pack("<IiiHHIIiiII", 40, width, height * 2, 1, bits, 0, image_bytes, 0, 0,
                       colours, 0)


def Bmp32(picture):
    width, height = picture.size
    pixels = bytearray()
    for y in range(height - 1, -1, -1):
        for x in range(width):
            r, g, b, a = picture.getpixel((x, y))
            pixels += bytes((b, g, r, a))
    mask = AndMask(picture)
    return BitmapInfoHeader(width, height, 32, len(pixels) + len(mask), 0) + bytes(pixels) + mask


def BmpPalette(picture, bits):
    """A palette entry: index 0 is black (what a masked-out pixel must hold), the rest
    an adaptive palette of the opaque pixels, without dithering."""
    width, height = picture.size
    count = 1 << bits
    opaque = [picture.getpixel((x, y))[3] >= 128 for y in range(height) for x in range(width)]
    rgb = picture.convert("RGB")
    # Masked-out pixels take the colour of the first opaque one, so they do not
    # pull a palette entry of their own.
    filler = next(rgb.getpixel((i % width, i // width)) for i, o in enumerate(opaque) if o)
    flat = rgb.copy()
    for i, o in enumerate(opaque):
        if not o:
            flat.putpixel((i % width, i // width), filler)
    quantised = flat.quantize(colors=count - 1, method=Image.Quantize.MEDIANCUT,
                              dither=Image.Dither.NONE)
    palette = quantised.getpalette()[: 3 * (count - 1)]
    palette += [0] * (3 * (count - 1) - len(palette))
    table = bytes((0, 0, 0, 0))
    for i in range(count - 1):
        r, g, b = palette[3 * i: 3 * i + 3]
        table += bytes((b, g, r, 0))
    stride = RowBytes(width, bits)
    pixels = bytearray()
    for y in range(height - 1, -1, -1):
        row = bytearray(stride)
        for x in range(width):
            index = quantised.getpixel((x, y)) + 1 if opaque[y * width + x] else 0
            if bits == 8:
                row[x] = index
            else:
                row[x // 2] |= index << (4 if x % 2 == 0 else 0)
        pixels += row
    mask = AndMask(picture)
    header = BitmapInfoHeader(width, height, bits, len(pixels) + len(mask), count)
    return header + table + bytes(pixels) + mask


def IcoBytes(pictures):
    images = []
    for size, bits in ICO_ENTRIES:
        picture = pictures[size]
        if bits == 32 and size == 256:
            data = PngBytes(picture)
        elif bits == 32:
            data = Bmp32(picture)
        else:
            data = BmpPalette(picture, bits)
        images.append((size, bits, data))
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, bits, data in images:
        dimension = 0 if size >= 256 else size
        colour_count = 16 if bits == 4 else 0
        out += struct.pack("<BBBBHHII", dimension, dimension, colour_count, 0, 1, bits, len(data),
                           offset)
        offset += len(data)
    for _, _, data in images:
        out += data
    return out


def WriteFile(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    temporary = path + ".tmp"
    with open(temporary, "wb") as f:
        f.write(data)
    os.replace(temporary, path)
    print(f"{os.path.relpath(path, ROOT)}: {len(data)} bytes")


def main():
    sizes = sorted({size for size, _ in ICO_ENTRIES} | set(PNG_SIZES))
    pictures = {size: Draw(size) for size in sizes}
    WriteFile(os.path.join(RESOURCES, "glyphwell.ico"), IcoBytes(pictures))
    WriteFile(os.path.join(RESOURCES, "icons", "glyphwell.png"), PngBytes(pictures[256]))
    for size in PNG_SIZES:
        WriteFile(os.path.join(RESOURCES, "icons", f"glyphwell-{size}.png"), PngBytes(pictures[size]))
    for direction in ("down", "up", "left", "right"):
        for state, colour in (("", ARROW), ("-disabled", ARROW_DISABLED)):
            for scale, suffix in ((1, ""), (2, "@2x")):
                name = f"arrow-{direction}{state}{suffix}.png"
                WriteFile(os.path.join(RESOURCES, "styles", name),
                          PngBytes(DrawArrow(direction, colour, scale)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
