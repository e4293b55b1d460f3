#!/usr/bin/env python3
"""Where the test picture (see e2e_picture: an ellipse of rgb(S,40,200) on the key colour, S one
of 60, 120, 180 by frame, a white square inside) shows in a screenshot.

Usage: find_mascot.py SHOT.png  -> "LEFT TOP RIGHT BOTTOM" of the ellipse's pixels (right and
bottom exclusive), or nothing (exit 1) when no pixel of it shows.
"""
import subprocess
import sys


def main():
    ppm = subprocess.run(["convert", sys.argv[1], "-alpha", "off", "ppm:-"],
                         check=True, capture_output=True).stdout
    # P6 header: magic, width, height, maxval, each followed by white space.
    fields, pos = [], 0
    while len(fields) < 4:
        while ppm[pos:pos + 1].isspace():
            pos += 1
        start = pos
        while not ppm[pos:pos + 1].isspace():
            pos += 1
        fields.append(ppm[start:pos])
    width = int(fields[1])
    data = memoryview(ppm)[pos + 1:].tobytes()
    xs, ys = [], []
    for shade in (60, 120, 180):
        needle = bytes((shade, 40, 200))
        i = data.find(needle)
        while i >= 0:
            if i % 3 == 0:
                p = i // 3
                xs.append(p % width)
                ys.append(p // width)
            i = data.find(needle, i + 1)
    if not xs:
        return 1
    print(min(xs), min(ys), max(xs) + 1, max(ys) + 1)
    return 0


sys.exit(main())
