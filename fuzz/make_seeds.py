#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets into fuzz/corpus/<target>/.

Seeds are small on purpose: a figure with a few runs, a record of a few rectangles, an INI
of a few lines, and an executable with the program's resource layout packed into 3.5 KB, so
that the fuzzer's mutations reach the structures instead of padding.
"""
import os
import shutil
import struct
import sys

here = os.path.dirname(os.path.abspath(__file__))
root = os.path.dirname(here)
corpus = os.path.join(here, "corpus")


def write(target, name, data):
    folder = os.path.join(corpus, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


# --- pictures ---------------------------------------------------------------------------

def bmp24(rows):
    h = len(rows)
    w = len(rows[0])
    stride = (w * 3 + 3) // 4 * 4
    body = b""
    for row in reversed(rows):
        line = b"".join(bytes((b, g, r)) for (r, g, b) in row)
        body += line + b"\0" * (stride - len(line))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(body), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(body), 2835, 2835, 0, 0)
    return header + info + body


def gif_screen(screen_w, screen_h, frame_w, frame_h):
    # A two-colour GIF whose frame is a small rectangle of colour 1; LZW with a clear code,
    # frame_w * frame_h literal codes of 1 and an end code, 3-bit codes packed LSB first.
    out = b"GIF89a" + struct.pack("<HHBBB", screen_w, screen_h, 0x80, 0, 0)
    out += bytes((0, 0, 0, 255, 255, 255))
    out += b"\x2c" + struct.pack("<HHHHB", 0, 0, frame_w, frame_h, 0)
    codes = [4] + [1] * (frame_w * frame_h) + [5]
    bits, nbits, size, data = 0, 0, 3, bytearray()
    next_code = 6
    for i, c in enumerate(codes):
        bits |= c << nbits
        nbits += size
        while nbits >= 8:
            data.append(bits & 0xFF)
            bits >>= 8
            nbits -= 8
        if 0 < i < len(codes) - 1:
            # Every literal after the first adds a table entry, which widens the codes.
            if i > 1:
                next_code += 1
            if next_code == (1 << size) and size < 12:
                size += 1
    if nbits:
        data.append(bits & 0xFF)
    out += b"\x02"
    for k in range(0, len(data), 255):
        chunk = bytes(data[k:k + 255])
        out += bytes((len(chunk),)) + chunk
    return out + b"\x00\x3b"


def jpeg_with_sof(src, w, h):
    # The same JPEG with its frame header claiming another size.
    b = bytearray(src)
    i = 2
    while i < len(b):
        marker = b[i + 1]
        length = (b[i + 2] << 8) | b[i + 3]
        if marker in (0xC0, 0xC1, 0xC2):
            struct.pack_into(">HH", b, i + 5, h, w)
            return bytes(b)
        i += 2 + length
    raise SystemExit("no SOF in the JPEG seed")


def bmp_info(w, h, bpp, compression, palette, data, masks=(), os2=False):
    """A BMP with a 40-byte header (or the 12-byte OS/2 one), bit field masks, a palette."""
    if os2:
        info = struct.pack("<IHHHH", 12, w, h, 1, bpp)
    else:
        info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, bpp, compression, len(data), 0, 0,
                           len(palette), 0)
        info += b"".join(struct.pack("<I", m) for m in masks)
    entry = 3 if os2 else 4
    table = b"".join(bytes((b, g, r, 0)[:entry]) for (r, g, b) in palette)
    offset = 14 + len(info) + len(table)
    return struct.pack("<2sIHHI", b"BM", offset + len(data), 0, 0, offset) + info + table + data


def pictures():
    pics = os.path.join(root, "tests", "data", "pictures")
    for name in ("rgb24.bmp", "pal8.bmp", "pal4.bmp", "mono1.bmp", "alpha32.bmp",
                 "rgb24_topdown.bmp", "opaque.gif", "transparent.gif", "halves.jpg",
                 "rle8.bmp", "progressive.jpg", "grey.jpg", "interlaced.gif"):
        with open(os.path.join(pics, name), "rb") as f:
            write("fuzz_picture", name, f.read())
    k, o = (0, 255, 0), (200, 30, 30)
    write("fuzz_picture", "figure.bmp", bmp24([
        [k, k, o, o, k, k],
        [k, o, o, o, o, k],
        [o, o, k, k, o, o],
        [k, o, o, o, o, k],
    ]))
    palette = [(0, 0, 0), (200, 0, 0), (0, 200, 0), (0, 0, 200)]
    # Runs, an odd literal, a jump, end of line and end of picture.
    write("fuzz_picture", "rle8-escapes.bmp", bmp_info(
        4, 2, 8, 1, palette, bytes([2, 1, 0, 3, 1, 2, 3, 0, 0, 0, 0, 2, 1, 0, 1, 3, 0, 1])))
    write("fuzz_picture", "rle4-escapes.bmp", bmp_info(
        5, 2, 4, 2, palette, bytes([5, 0x12, 0, 0, 0, 3, 0x13, 0x20, 0, 2, 1, 0, 0, 1])))
    write("fuzz_picture", "bitfields565.bmp", bmp_info(
        2, 2, 16, 3, [], bytes([0xE0, 0x07, 0x1F, 0x00, 0x00, 0xF8, 0x60, 0x00]),
        masks=[0xF800, 0x07E0, 0x001F]))
    write("fuzz_picture", "os2-pal4.bmp", bmp_info(
        3, 2, 4, 0, palette, bytes([0x12, 0x30, 0, 0, 0x21, 0x00, 0, 0]), os2=True))
    write("fuzz_picture", "small.gif", gif_screen(3, 2, 3, 2))
    write("fuzz_picture", "huge-screen-small-frame.gif", gif_screen(60000, 60000, 2, 2))
    with open(os.path.join(pics, "halves.jpg"), "rb") as f:
        write("fuzz_picture", "huge-sof.jpg", jpeg_with_sof(f.read(), 60000, 60000))


# --- region records ---------------------------------------------------------------------

def record(rects, bound=(0, 0, 0, 0), dw=32, count=None):
    n = len(rects) if count is None else count
    out = struct.pack("<IIII4i", dw, 1, n, 16 * n, *bound)
    for r in rects:
        out += struct.pack("<4i", *r)
    return out


def region_records():
    write("fuzz_region_record", "empty", record([]))
    write("fuzz_region_record", "banded", record([(1, 0, 3, 1), (0, 1, 2, 3)], (0, 0, 3, 3)))
    write("fuzz_region_record", "overlapping",
          record([(0, 0, 10, 10), (5, 5, 15, 15), (-3, 2, 4, 20), (9, 9, 2, 2)]))
    write("fuzz_region_record", "touching", record([(0, 0, 4, 1), (4, 0, 8, 1), (0, 1, 8, 2)]))
    write("fuzz_region_record", "extremes",
          record([(-2**31, -2**31, 2**31 - 1, 2**31 - 1), (0, 0, 1, 1)]))
    write("fuzz_region_record", "count-past-end", record([(0, 0, 1, 1)], count=3))


# --- INI files --------------------------------------------------------------------------

def ini(section, key, value, content):
    s, k, v = section.encode(), key.encode(), value.encode()
    return bytes((len(s), len(k), len(v))) + s + k + v + content


def ini_files():
    write("fuzz_ini", "replace", ini("DATA", "TIME", "300",
                                     b"[DATA]\r\nPATN=0\r\nTIME=500\r\nZUREX=0\r\n"))
    write("fuzz_ini", "append-key", ini("DATA", "PICDIR", "\\pics\\",
                                        b"; comment\n[DATA]\nLOCK=1\n\n[OTHER]\nA=B\n"))
    write("fuzz_ini", "new-section", ini("DATA", "VERINF", '  "quoted"  ', b"[X]\rY=1"))
    write("fuzz_ini", "no-file", ini("DATA", "ZUREY", "-3", b""))
    write("fuzz_ini", "cp932", ini("DATA", "VERINF", "ver",
                                   b"[DATA]\r\nVERINF=\x83\x65\x83\x58\x83\x67\r\n"))
    write("fuzz_ini", "utf8-bom", ini("data", "time", "1e3",
                                      b"\xef\xbb\xbf[DATA]\nTIME = 5 0 \n"))


# --- icons and executables --------------------------------------------------------------

def compact_exe():
    """A PE32 file with the program's resource layout, its sections packed together."""
    raw, rva, vsize = 0x200, 0x1000, 0xBB0
    b = bytearray(raw + 0xC00)
    b[0:2] = b"MZ"
    lfanew = 0x40
    struct.pack_into("<I", b, 60, lfanew)
    b[lfanew:lfanew + 4] = b"PE\0\0"
    struct.pack_into("<HHIIIHH", b, lfanew + 4, 0x14C, 1, 0, 0, 0, 224, 0x010F)
    opt = lfanew + 24
    struct.pack_into("<H", b, opt, 0x10B)
    struct.pack_into("<I", b, opt + 92, 16)
    struct.pack_into("<II", b, opt + 96 + 16, rva, vsize)
    sec = opt + 224
    b[sec:sec + 5] = b".rsrc"
    struct.pack_into("<IIII", b, sec + 8, vsize, rva, 0xC00, raw)
    r = raw
    types, names = (16, 14, 3), (1, 1, 30001)
    struct.pack_into("<H", b, r + 14, 3)
    for k in range(3):
        struct.pack_into("<II", b, r + 16 + 8 * k, types[k], 0x80000000 | (40 + 24 * k))
        td = r + 40 + 24 * k
        struct.pack_into("<H", b, td + 14, 1)
        struct.pack_into("<II", b, td + 16, names[k], 0x80000000 | (112 + 24 * k))
        nd = r + 112 + 24 * k
        struct.pack_into("<H", b, nd + 14, 1)
        struct.pack_into("<II", b, nd + 16, 1041, 184 + 16 * k)
    struct.pack_into("<II", b, r + 184, rva + 232, 0x2F4 - 232)
    struct.pack_into("<II", b, r + 200, rva + 0x2F4, 20)
    struct.pack_into("<II", b, r + 216, rva + 0x308, 2216)
    g = r + 0x2F4
    struct.pack_into("<HHHBBBBHHIH", b, g, 0, 1, 1, 32, 32, 0, 0, 1, 8, 2216, 30001)
    img = g + 20
    struct.pack_into("<IiiHHIIiiII", b, img, 40, 32, 64, 1, 8, 0, 1152, 3780, 3780, 0, 0)
    for i in range(img + 40, img + 2216):
        b[i] = (i * 37) & 0xFF
    return bytes(b)


def classic_ico(bits):
    colors = 1 << bits
    body = colors * 4 + 32 * 32 * bits // 8 + 128
    out = struct.pack("<HHH", 0, 1, 1)
    out += struct.pack("<BBBBHHII", 32, 32, 16 if bits == 4 else 0, 0, 1, bits, 40 + body, 22)
    out += struct.pack("<IiiHHIIiiII", 40, 32, 64, 1, bits, 0, body - colors * 4, 0, 0, 0, 0)
    return out + bytes((i * 11) & 0xFF for i in range(body))


def truecolour_ico():
    # 32 x 32 at 32 bits per pixel with alpha: converted to 8 bits by the patch.
    pixels = b"".join(struct.pack("<BBBB", x * 8, y * 8, 128, 255 if (x + y) % 5 else 0)
                      for y in range(32) for x in range(32))
    mask = b"\0" * 128
    image = struct.pack("<IiiHHIIiiII", 40, 32, 64, 1, 32, 0, 0, 0, 0, 0, 0) + pixels + mask
    out = struct.pack("<HHH", 0, 1, 1)
    out += struct.pack("<BBBBHHII", 32, 32, 0, 0, 1, 32, len(image), 22)
    return out + image


def icon_patches():
    exe = compact_exe()
    for name, ico in (("ico4", classic_ico(4)), ("ico8", classic_ico(8)),
                      ("ico32", truecolour_ico()), ("bitmap", bmp24([[(1, 2, 3)]]))):
        write("fuzz_icon_patch", name, struct.pack("<H", len(ico)) + ico + exe)


def main():
    for target in ("fuzz_picture", "fuzz_region_record", "fuzz_ini", "fuzz_icon_patch"):
        folder = os.path.join(corpus, target)
        # Crash reproducers are kept; only the generated seeds are made anew.
        if os.path.isdir(folder):
            for name in os.listdir(folder):
                if not name.startswith("crash-"):
                    os.remove(os.path.join(folder, name))
    pictures()
    region_records()
    ini_files()
    icon_patches()


if __name__ == "__main__":
    sys.exit(main())
