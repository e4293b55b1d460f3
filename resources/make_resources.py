#!/usr/bin/env python3
"""Writes the pictures compiled into PAKILO: the built-in picture of slot 0 (builtin.bmp and
builtin_picture_pixels.inc) and the window icon (pakilo.ico, pakilo.png and
app_icon_bytes.inc). Deterministic; Python standard library only. Run it after changing
the drawing in tools/make-sample-set/pakilo_art.py and commit what it writes.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True  # keep the source folders free of caches
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "tools", "make-sample-set"))
import pakilo_art as art  # noqa: E402

# The outline through which slot 0 shows the built-in picture: for each row from 1 to 30,
# the runs [left, right) of visible pixels. The picture is drawn to suit it.
BUILTIN_RUNS = [
    [(6, 9), (19, 21)],
    [(5, 8), (19, 23), (24, 28)],
    [(5, 7), (19, 22), (24, 27)],
    [(4, 16), (19, 21), (24, 26)],
    [(4, 6), (7, 10), (14, 17), (18, 21), (24, 26)],
    [(3, 6), (7, 10), (14, 16), (18, 21), (23, 25)],
    [(2, 13), (14, 16), (18, 20), (23, 25), (27, 31)],
    [(2, 16), (17, 32)],
    [(1, 3), (4, 16), (17, 21), (23, 26)],
    [(4, 9), (10, 21), (23, 26)],
    [(4, 9), (10, 12), (13, 21), (23, 26)],
    [(5, 8), (13, 17), (18, 21), (23, 26), (27, 29)],
    [(4, 7), (10, 17), (18, 21), (23, 30)],
    [(3, 8), (11, 16), (18, 31)],
    [(1, 7), (13, 15), (18, 21), (23, 26)],
    [(4, 16), (18, 21), (23, 26)],
    [(3, 6), (7, 10), (14, 17), (18, 21), (23, 26)],
    [(3, 5), (7, 10), (14, 16), (18, 21), (23, 26), (27, 30)],
    [(2, 6), (7, 13), (14, 16), (18, 31)],
    [(1, 6), (7, 13), (14, 16), (18, 21), (23, 26)],
    [(3, 6), (7, 13), (14, 16), (18, 21), (23, 26)],
    [(3, 13), (14, 16), (18, 21), (23, 26)],
    [(3, 6), (7, 9), (10, 16), (18, 21), (23, 26)],
    [(3, 6), (7, 9), (10, 12), (13, 16), (18, 21), (23, 26)],
    [(6, 9), (13, 16), (18, 21), (23, 26), (28, 31)],
    [(6, 8), (9, 11), (13, 15), (18, 32)],
    [(5, 7), (10, 15), (18, 21)],
    [(4, 6), (11, 14), (18, 21)],
    [(3, 5), (18, 20)],
    [(2, 4)],
]


def builtin_picture():
    """43 x 32 on the magenta key. Inside the outline the strokes are the mascot's blue,
    lighter towards the top, with an ink edge below and to the right so that they read as
    a raised, outlined figure. The eleven columns that slot 0 never shows stay key."""
    w, h = 43, 32
    inside = [[False] * w for _ in range(h)]
    for row, runs in enumerate(BUILTIN_RUNS, start=1):
        for left, right in runs:
            for x in range(left, right):
                inside[row][x] = True
    px = [[art.KEY] * w for _ in range(h)]
    bottom = art.BODY_DARK
    for y in range(h):
        t = y / (h - 1)
        shade = tuple(round(a + (b - a) * t) for a, b in zip((186, 228, 248), bottom))
        for x in range(w):
            if not inside[y][x]:
                continue
            edge = (y + 1 >= h or not inside[y + 1][x]) or (x + 1 >= w or not inside[y][x + 1])
            px[y][x] = art.INK if edge else shade
    return px


def icon():
    return art.face_icon()


def pixel_array(pixels):
    words = ["0x%08Xu" % (0xFF000000 | r << 16 | g << 8 | b) for row in pixels
             for (r, g, b) in row]
    lines = [", ".join(words[i:i + 8]) + "," for i in range(0, len(words), 8)]
    return "\n".join(lines) + "\n"


def byte_array(data):
    lines = [", ".join("0x%02X" % b for b in data[i:i + 16]) + "," for i in
             range(0, len(data), 16)]
    return "\n".join(lines) + "\n"


GENERATED = "// Written by resources/make_resources.py; do not edit.\n"


def main():
    pic = builtin_picture()
    with open(os.path.join(HERE, "builtin.bmp"), "wb") as f:
        f.write(art.bmp24(pic))
    with open(os.path.join(HERE, "builtin_picture_pixels.inc"), "w", newline="\n") as f:
        f.write(GENERATED + pixel_array(pic))
    ico_pixels = icon()
    ico_bytes = art.ico([ico_pixels])
    png_bytes = art.png_rgba(ico_pixels)
    with open(os.path.join(HERE, "pakilo.ico"), "wb") as f:
        f.write(ico_bytes)
    with open(os.path.join(HERE, "pakilo.png"), "wb") as f:
        f.write(png_bytes)
    with open(os.path.join(HERE, "app_icon_bytes.inc"), "w", newline="\n") as f:
        f.write(GENERATED + "namespace {\nconst uint8_t kIco[] = {\n" + byte_array(ico_bytes) +
                "};\nconst uint8_t kPng[] = {\n" + byte_array(png_bytes) + "};\n}  // namespace\n")


if __name__ == "__main__":
    main()
