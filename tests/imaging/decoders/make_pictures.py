#!/usr/bin/python3
"""Writes the decoder tests' pictures into the folder named on the command line.

JPEG files and the animated GIF come from Pillow; PNG and the other GIF files are
written byte by byte here, because their exact structure (bit depth, tRNS, interlacing,
screen and frame sizes, background index) is what the tests are about. The BMP files
seed the BMP decoder's fuzzer (tools/fuzz.sh): Pillow's depths, and a 16-bit bit-field
file written here, which Pillow does not write. WebP and TIFF files come from Pillow and
ImageMagick in many variants; beside each, "<name>.rgba" holds what Pillow reads from it
(the first frame or page): a line "width height", then straight R, G, B, A bytes, the
reference the decoders are held to.
"""
import io
import random
import struct
import subprocess
import sys
import zlib
from pathlib import Path

from PIL import Image

OUT = Path(sys.argv[1])


# ---------------------------------------------------------------- PNG

ADAM7 = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]
CHANNELS = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def pack_row(pixels, depth):
    """pixels: list of sample tuples; filter byte 0 in front."""
    samples = [s for pixel in pixels for s in pixel]
    if depth == 16:
        return b"\0" + b"".join(struct.pack(">H", s) for s in samples)
    if depth == 8:
        return b"\0" + bytes(samples)
    out, acc, bits = bytearray(), 0, 0
    for s in samples:
        acc = (acc << depth) | s
        bits += depth
        if bits == 8:
            out.append(acc)
            acc, bits = 0, 0
    if bits:
        out.append(acc << (8 - bits))
    return b"\0" + bytes(out)


def png(name, rows, color_type, depth, palette=None, trns=None, interlace=False, width=None, height=None,
        data=None):
    """rows: list of rows of sample tuples. width/height override the header only."""
    h = len(rows)
    w = len(rows[0]) if rows else 0
    raw = b""
    if data is None:
        if interlace:
            for x0, y0, dx, dy in ADAM7:
                sub = [row[x0::dx] for row in rows[y0::dy]]
                if sub and sub[0]:
                    raw += b"".join(pack_row(r, depth) for r in sub)
        else:
            raw = b"".join(pack_row(r, depth) for r in rows)
        data = zlib.compress(raw, 9)
    ihdr = struct.pack(">IIBBBBB", width or w, height or h, depth, color_type, 0, 0, 1 if interlace else 0)
    out = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr)
    if palette is not None:
        out += chunk(b"PLTE", bytes(c for rgb in palette for c in rgb))
    if trns is not None:
        out += chunk(b"tRNS", trns)
    out += chunk(b"IDAT", data) + chunk(b"IEND", b"")
    (OUT / name).write_bytes(out)
    return out


def g(*values):
    return [(v,) for v in values]


def make_pngs():
    png("rgba.png", [[(200, 100, 50, 0), (200, 100, 50, 128), (10, 20, 30, 255), (255, 255, 255, 255)]], 6, 8)
    png("rgba16.png", [[(0xC812, 0x6434, 0x3256, 0xFFFF), (0xC800, 0x6400, 0x3200, 0x8000)]], 6, 16)
    png("la.png", [[(200, 0), (200, 51), (90, 255)]], 4, 8)
    palette4 = [(255, 0, 0), (0, 255, 0), (0, 0, 255), (250, 250, 250)]
    png("palette-trns-several.png", [g(0, 1, 2, 3)], 3, 8, palette4, bytes([0, 128, 255]))
    png("palette-trns-one.png", [g(0, 1, 2)], 3, 8, palette4[:3], bytes([255, 0]))
    png("palette-trns-opaque.png", [g(0, 1, 2)], 3, 8, palette4[:3], bytes([255, 255, 255]))
    png("rgb-trns.png", [[(10, 20, 30), (40, 50, 60)]], 2, 8, trns=struct.pack(">HHH", 10, 20, 30))
    png("grey-trns.png", [g(77, 78)], 0, 8, trns=struct.pack(">H", 77))
    png("grey4-trns.png", [g(3, 4)], 0, 4, trns=struct.pack(">H", 3))
    png("grey1.png", [g(1, 0, 1, 1, 0, 0, 0, 0, 1, 1), g(0, 1, 0, 0, 0, 0, 0, 0, 0, 1)], 0, 1)
    png("palette1.png", [g(0, 1, 1, 0)], 3, 1, [(255, 0, 0), (0, 128, 0)])
    png("grey2.png", [g(0, 1, 2, 3, 1)], 0, 2)
    png("palette2.png", [g(2, 0, 1)], 3, 2, [(1, 2, 3), (4, 5, 6), (7, 8, 9)])
    png("grey4.png", [g(*range(16))], 0, 4)
    png("palette4.png", [g(5, 0, 3)], 3, 4, [(i * 10, i * 11, i * 12) for i in range(6)])
    png("grey8.png", [g(0, 128, 255)], 0, 8)
    png("grey16.png", [g(0x1234, 0xABCD)], 0, 16)
    png("rgb8.png", [[(255, 0, 0), (0, 255, 0), (0, 0, 255)], [(1, 2, 3), (4, 5, 6), (7, 8, 9)]], 2, 8)
    png("rgb16.png", [[(0xFF01, 0x8002, 0x0103), (0x0000, 0xFFFF, 0x7F7F)]], 2, 16)
    png("palette8.png", [g(0, 199, 100)], 3, 8, [(i, 255 - i, i // 2) for i in range(200)])
    # Adam7: every pixel different, so a wrongly placed pass shows.
    big = [[((x * 16 + y) % 256, (x * 3) % 256, (y * 5) % 256) for x in range(11)] for y in range(9)]
    png("rgb8-interlaced.png", big, 2, 8, interlace=True)
    grey2 = [g(*[(x + y) % 4 for x in range(11)]) for y in range(9)]
    png("grey2-interlaced.png", grey2, 0, 2, interlace=True)
    # Damaged and oversized ones.
    noise = random.Random(7)
    rows = [[tuple(noise.randrange(256) for _ in range(3)) for _ in range(64)] for _ in range(64)]
    whole = png("noise.png", rows, 2, 8)
    (OUT / "truncated.png").write_bytes(whole[: len(whole) // 2])
    png("huge.png", [g(0)], 0, 8, width=100000, height=100000)
    bad = bytearray(whole)
    bad[29] ^= 0xFF  # inside the IHDR checksum
    (OUT / "bad-crc.png").write_bytes(bytes(bad))
    png("ten-by-ten.png", [g(*[0] * 10)] * 10, 0, 8)
    # The default pixel limit: 2^26 pixels exactly (1-bit grey, so the test stays light),
    # and one row more; a 16384 x 16384 header as an attacker's small file would carry.
    limit_rows = (b"\0" + bytes(16384 // 8)) * 4096
    png("limit.png", [], 0, 1, width=16384, height=4096, data=zlib.compress(limit_rows, 9))
    png("limit-plus-row.png", [], 0, 1, width=16384, height=4097,
        data=zlib.compress(limit_rows + b"\0" + bytes(16384 // 8), 9))
    png("square-16384.png", [], 0, 8, width=16384, height=16384, data=zlib.compress(bytes(16385)))


# ---------------------------------------------------------------- GIF

def lzw(indices, min_size):
    """Codes that never grow past min_size + 1 bits: a clear code before the table
    would need wider codes."""
    clear, end = 1 << min_size, (1 << min_size) + 1
    width = min_size + 1
    room = (1 << width) - (end + 1) - 1
    codes = [clear]
    for i, index in enumerate(indices):
        if i and i % room == 0:
            codes.append(clear)
        codes.append(index)
    codes.append(end)
    out, acc, bits = bytearray(), 0, 0
    for code in codes:
        acc |= code << bits
        bits += width
        while bits >= 8:
            out.append(acc & 0xFF)
            acc >>= 8
            bits -= 8
    if bits:
        out.append(acc)
    blocks = b"".join(bytes([len(out[i:i + 255])]) + out[i:i + 255] for i in range(0, len(out), 255))
    return bytes([min_size]) + blocks + b"\0"


def table_bits(table):
    bits = 1
    while (1 << bits) < len(table):
        bits += 1
    return bits


def table_bytes(table):
    padded = list(table) + [(0, 0, 0)] * ((1 << table_bits(table)) - len(table))
    return bytes(c for rgb in padded for c in rgb)


def gif(name, screen, rows, global_table=None, background=0, local_table=None, offset=(0, 0),
        transparent=None, interlace=False, frame_size=None):
    sw, sh = screen
    out = b"GIF89a" + struct.pack("<HH", sw, sh)
    flags = 0
    if global_table is not None:
        flags = 0x80 | 0x70 | (table_bits(global_table) - 1)
    out += bytes([flags, background, 0])
    if global_table is not None:
        out += table_bytes(global_table)
    if transparent is not None:
        out += b"\x21\xF9\x04" + bytes([1, 0, 0, transparent, 0])
    fw, fh = frame_size or (len(rows[0]), len(rows))
    flags = 0x40 if interlace else 0
    if local_table is not None:
        flags |= 0x80 | (table_bits(local_table) - 1)
    out += b"\x2C" + struct.pack("<HHHH", offset[0], offset[1], fw, fh) + bytes([flags])
    if local_table is not None:
        out += table_bytes(local_table)
    stored = rows
    if interlace:
        stored = [rows[y] for start, step in ((0, 8), (4, 8), (2, 4), (1, 2)) for y in range(start, len(rows), step)]
    used = local_table if local_table is not None else global_table
    out += lzw([i for row in stored for i in row], max(2, table_bits(used or [0, 0])))
    out += b"\x3B"
    (OUT / name).write_bytes(out)
    return out


def make_gifs():
    rgbw = [(255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 255)]
    gif("full.gif", (4, 2), [[0, 1, 2, 3], [3, 2, 1, 0]], rgbw, background=1)
    gif("full-local.gif", (2, 1), [[0, 1]], rgbw, local_table=[(9, 8, 7), (6, 5, 4)])
    gif("transparent.gif", (4, 2), [[0, 1, 2, 3], [1, 1, 0, 0]], rgbw, background=2, transparent=1)
    gif("offset.gif", (6, 4), [[0, 1], [2, 0]], rgbw, background=2, offset=(3, 1))
    gif("offset-transparent-no-global.gif", (5, 3), [[0, 1], [1, 0]], None,
        local_table=[(10, 20, 30), (40, 50, 60)], offset=(1, 1), transparent=1)
    gif("interlaced.gif", (2, 10), [[y % 4, (y + 1) % 4] for y in range(10)], rgbw, interlace=True)
    gif("frame-past-screen.gif", (3, 3), [[0, 1, 2, 3]] * 4, rgbw, offset=(1, 1))
    gif("no-table.gif", (2, 1), [[0, 1]], None)
    gif("ten-by-ten.gif", (10, 10), [[0] * 10] * 10, rgbw)
    whole = gif("noise.gif", (64, 64), [[(x * y) % 4 for x in range(64)] for y in range(64)], rgbw)
    (OUT / "truncated.gif").write_bytes(whole[: len(whole) // 2])
    (OUT / "huge.gif").write_bytes(b"GIF89a" + struct.pack("<HH", 65535, 65535) + b"\0\0\0" +
                                   b"\x2C" + struct.pack("<HHHH", 0, 0, 1, 1) + b"\0" + b"\x3B")
    # 35 bytes declaring a 65535 x 4096 screen (1 GiB at 32 bits) around a 1 x 1 frame.
    (OUT / "wide-screen.gif").write_bytes(
        b"GIF89a" + struct.pack("<HH", 65535, 4096) + b"\x80\0\0" + bytes(3) + b"\xff" * 3 +
        b"\x2C" + struct.pack("<HHHH", 0, 0, 1, 1) + b"\0" + b"\x02\x02\x44\x01\0" + b"\x3B")
    (OUT / "no-image.gif").write_bytes(b"GIF89a\x02\x00\x02\x00\x80\x00\x00" + bytes(6) + b"\x3B")
    frames = [Image.new("RGB", (6, 4), c) for c in ((255, 0, 0), (0, 0, 255), (0, 255, 0))]
    frames[0].save(OUT / "animated.gif", save_all=True, append_images=frames[1:], duration=100, loop=0)


# ---------------------------------------------------------------- JPEG

def halves(mode, size, left, right):
    picture = Image.new(mode, size, left)
    picture.paste(Image.new(mode, (size[0] // 2, size[1]), right), (size[0] // 2, 0))
    return picture


def without_adobe_marker(data):
    """The same JPEG without its APP14 "Adobe" segment."""
    out, i = bytearray(data[:2]), 2
    while i < len(data):
        marker, length = data[i + 1], struct.unpack(">H", data[i + 2:i + 4])[0]
        segment = data[i:i + 2 + length]
        if marker != 0xEE:
            out += segment
        i += 2 + length
        if marker == 0xDA:
            out += data[i:]
            break
    return bytes(out)


def jpeg_bytes(picture, **options):
    buffer = io.BytesIO()
    picture.save(buffer, "JPEG", quality=95, **options)
    return buffer.getvalue()


def set_jpeg_size(data, width, height):
    """The SOF segment's size fields rewritten."""
    out, i = bytearray(data), 2
    while i < len(out):
        marker, length = out[i + 1], struct.unpack(">H", out[i + 2:i + 4])[0]
        if marker in (0xC0, 0xC1, 0xC2):
            out[i + 5:i + 9] = struct.pack(">HH", height, width)
            return bytes(out)
        i += 2 + length
    raise ValueError("no SOF")


def make_jpegs():
    (OUT / "rgb.jpg").write_bytes(jpeg_bytes(halves("RGB", (16, 8), (255, 0, 0), (0, 0, 255)), subsampling=0))
    (OUT / "progressive.jpg").write_bytes(
        jpeg_bytes(halves("RGB", (16, 8), (0, 255, 0), (255, 255, 0)), subsampling=0, progressive=True))
    (OUT / "grey.jpg").write_bytes(jpeg_bytes(halves("L", (16, 8), 40, 200)))
    cmyk = jpeg_bytes(halves("CMYK", (16, 8), (0, 0, 0, 0), (255, 0, 0, 0)))
    (OUT / "cmyk.jpg").write_bytes(cmyk)
    (OUT / "cmyk-plain.jpg").write_bytes(
        without_adobe_marker(jpeg_bytes(halves("CMYK", (16, 8), (0, 0, 0, 0), (255, 255, 255, 255)))))
    noise = random.Random(11)
    picture = Image.frombytes("RGB", (64, 64), bytes(noise.randrange(256) for _ in range(64 * 64 * 3)))
    whole = jpeg_bytes(picture)
    (OUT / "truncated.jpg").write_bytes(whole[: len(whole) // 2])
    (OUT / "huge.jpg").write_bytes(set_jpeg_size(jpeg_bytes(Image.new("RGB", (8, 8))), 65000, 65000))
    (OUT / "ten-by-ten.jpg").write_bytes(jpeg_bytes(Image.new("RGB", (10, 10))))
    # A frame header whose length does not fit its component count.
    (OUT / "damaged.jpg").write_bytes(b"\xFF\xD8\xFF\xC0\x00\x11\x08\x00\x10\x00\x10\x05" + bytes(32))


# ---------------------------------------------------------------- BMP

def make_bmps():
    picture = halves("RGB", (5, 3), (255, 0, 0), (0, 0, 255))
    picture.save(OUT / "rgb24.bmp")
    picture.convert("RGBA").save(OUT / "rgba32.bmp")
    picture.convert("P").save(OUT / "palette8.bmp")
    picture.convert("1").save(OUT / "mono1.bmp")
    # 2 x 2, 16 bits with 5-6-5 masks after the info header, stored top-down.
    masks = struct.pack("<III", 0xF800, 0x07E0, 0x001F)
    rows = struct.pack("<HHHH", 0xF800, 0x07E0, 0x001F, 0xFFFF)
    offset = 14 + 40 + len(masks)
    info = struct.pack("<IiiHHIIiiII", 40, 2, -2, 1, 16, 3, len(rows), 0, 0, 0, 0)
    header = b"BM" + struct.pack("<IHHI", offset + len(rows), 0, 0, offset)
    (OUT / "bitfields16.bmp").write_bytes(header + info + masks + rows)


# ---------------------------------------------------------------- WebP and TIFF

NEW_SIZE = (37, 23)  # odd, and more than two 16-pixel tiles across


def colourful(mode="RGBA"):
    """Every pixel different: red and green ramps, blue in stripes, alpha from 0 to 255."""
    width, height = NEW_SIZE
    picture = Image.new("RGBA", NEW_SIZE)
    picture.putdata([(x * 255 // (width - 1), y * 255 // (height - 1), (x * 37 + y * 11) % 256,
                      (x + y * width) * 255 // (width * height - 1))
                     for y in range(height) for x in range(width)])
    return picture if mode == "RGBA" else picture.convert(mode)


def write_reference(name, rgba):
    path = OUT / (name + ".rgba")
    path.write_bytes(f"{rgba.width} {rgba.height}\n".encode() + rgba.tobytes())


def reference_of(name):
    """What Pillow reads from the file, as straight RGBA. 16-bit grey is scaled to 8 bits
    with rounding, and CMYK converted as (255 - C) x (255 - K) / 255, as libtiff does
    (Pillow's own conversions cut 16-bit grey at 255 and subtract C + K)."""
    with Image.open(OUT / name) as picture:
        picture.seek(0)
        if picture.mode in ("I;16", "I;16B", "I;16L", "I"):
            values = list(picture.getdata())
            grey = Image.new("L", picture.size)
            grey.putdata([(v * 255 + 32767) // 65535 for v in values])
            return grey.convert("RGBA")
        if picture.mode == "CMYK":
            rgba = Image.new("RGBA", picture.size)
            rgba.putdata([((255 - c) * (255 - k) // 255, (255 - m) * (255 - k) // 255,
                           (255 - y) * (255 - k) // 255, 255)
                          for c, m, y, k in picture.getdata()])
            return rgba
        return picture.convert("RGBA")


def magick(name, *arguments):
    subprocess.run(["/usr/bin/convert", *arguments, str(OUT / name)], check=True)


def make_webps():
    colourful("RGB").save(OUT / "lossless.webp", lossless=True)
    colourful().save(OUT / "lossless-alpha.webp", lossless=True)
    colourful("RGB").save(OUT / "lossy.webp", quality=80)
    colourful().save(OUT / "lossy-alpha.webp", quality=80)
    # Three frames, the later ones other colours: the first is the picture.
    frames = [colourful(), Image.new("RGBA", NEW_SIZE, (0, 0, 255, 255)),
              Image.new("RGBA", NEW_SIZE, (0, 255, 0, 128))]
    frames[0].save(OUT / "animated.webp", save_all=True, append_images=frames[1:], duration=100,
                   loop=0, lossless=True)
    for name in ("lossless.webp", "lossless-alpha.webp", "lossy.webp", "lossy-alpha.webp",
                 "animated.webp"):
        write_reference(name, reference_of(name))
    whole = (OUT / "lossless.webp").read_bytes()
    (OUT / "truncated.webp").write_bytes(whole[: len(whole) * 2 // 3])
    broken = bytearray(whole)
    broken[20:] = bytes((b ^ 0x5A) for b in broken[20:])
    (OUT / "damaged.webp").write_bytes(bytes(broken))


def write_miniswhite(name, mono):
    """A 1-bit TIFF whose 0 bits are white, written by hand (the tools here write 0 as black)."""
    width, height = mono.size
    row_bytes = (width + 7) // 8
    data = bytearray()
    for y in range(height):
        row = bytearray(row_bytes)
        for x in range(width):
            if mono.getpixel((x, y)) == 0:  # black is 1 here
                row[x // 8] |= 0x80 >> (x % 8)
        data += row
    entries = [(256, 3, width), (257, 3, height), (258, 3, 1), (259, 3, 1), (262, 3, 0),
               (273, 4, 8), (277, 3, 1), (278, 3, height), (279, 4, len(data))]
    ifd_offset = 8 + len(data)
    ifd = struct.pack("<H", len(entries))
    for tag, kind, value in entries:
        ifd += struct.pack("<HHI", tag, kind, 1) + (struct.pack("<HH", value, 0) if kind == 3
                                                    else struct.pack("<I", value))
    ifd += struct.pack("<I", 0)
    (OUT / name).write_bytes(b"II*\0" + struct.pack("<I", ifd_offset) + bytes(data) + ifd)


def make_tiffs():
    rgb = colourful("RGB")
    rgb.save(OUT / "rgb8.tif")
    for compression in ("tiff_lzw", "tiff_adobe_deflate", "packbits", "jpeg"):
        rgb.save(OUT / f"rgb8-{compression}.tif", compression=compression)
    colourful().save(OUT / "rgba8.tif")
    colourful("L").save(OUT / "grey8.tif")
    colourful("1").save(OUT / "mono1.tif")
    colourful("1").save(OUT / "mono1-group4.tif", compression="group4")
    colourful("RGB").convert("P", palette=Image.ADAPTIVE, colors=200).save(OUT / "palette8.tif")
    colourful("CMYK").save(OUT / "cmyk.tif")
    # Two pages: the first is the picture.
    rgb.save(OUT / "multipage.tif", save_all=True,
             append_images=[Image.new("RGB", (5, 5), (0, 0, 255))])
    source = OUT / "source.png"
    rgb.save(source)
    magick("rgb16.tif", str(source), "-depth", "16")
    magick("grey16.tif", str(source), "-colorspace", "Gray", "-depth", "16")
    magick("tiled.tif", str(source), "-define", "tiff:tile-geometry=16x16", "-compress", "zip")
    magick("tiled-palette.tif", str(source), "-colors", "16", "-type", "Palette",
           "-define", "tiff:tile-geometry=16x16")
    magick("palette4.tif", str(source), "-colors", "12", "-type", "Palette", "-depth", "4")
    magick("planar.tif", str(source), "-interlace", "plane")
    magick("float32.tif", str(source), "-define", "quantum:format=floating-point", "-depth", "32")
    magick("palette2.tif", str(source), "-colors", "4", "-type", "Palette", "-depth", "2")
    write_miniswhite("mono1-miniswhite.tif", colourful("1"))
    magick("bottom-up.tif", str(source), "-orient", "BottomLeft")
    source.unlink()
    names = ["rgb8.tif", "rgb8-tiff_lzw.tif", "rgb8-tiff_adobe_deflate.tif", "rgb8-packbits.tif",
             "rgb8-jpeg.tif", "rgba8.tif", "grey8.tif", "mono1.tif", "mono1-group4.tif",
             "palette8.tif", "cmyk.tif", "multipage.tif", "rgb16.tif", "grey16.tif", "tiled.tif",
             "tiled-palette.tif", "palette4.tif", "palette2.tif", "mono1-miniswhite.tif",
             "planar.tif"]
    for name in names:
        write_reference(name, reference_of(name))
    # The rows are stored as rgb8.tif's, tagged as bottom row first: shown, it is upside down
    # (Pillow does not apply the tag, so the reference is turned here).
    with Image.open(OUT / "rgb8.tif") as stored:
        write_reference("bottom-up.tif",
                        stored.convert("RGBA").transpose(Image.Transpose.FLIP_TOP_BOTTOM))
    whole = (OUT / "rgb8-tiff_lzw.tif").read_bytes()
    (OUT / "truncated.tif").write_bytes(whole[: len(whole) // 2])


OUT.mkdir(parents=True, exist_ok=True)
make_pngs()
make_gifs()
make_jpegs()
make_bmps()
make_webps()
make_tiffs()
(OUT / "empty.bin").write_bytes(b"")
