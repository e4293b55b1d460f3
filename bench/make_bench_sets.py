#!/usr/bin/env python3
"""Picture sets for the frame-cost benchmark, written as 24-bit BMPs into OUT/<set>/.

  one-size   three 160x120 frames of one size, compact outlines that change every frame
  mixed      three frames of different sizes: 160x120, 64x64, 80x60
  ragged200  three 200x200 frames whose outlines have a ragged edge on every row
  ragged400  three 400x300 frames, ragged likewise

The key colour (top-left pixel) is magenta; the figures are drawn in a few flat colours.
The same arguments always give the same files.

  python3 bench/make_bench_sets.py OUT
"""
import math
import os
import random
import struct
import sys

KEY = (255, 0, 255)


def write_bmp(path, w, h, pixel):
    stride = (w * 3 + 3) & ~3
    rows = []
    for y in range(h - 1, -1, -1):
        row = bytearray()
        for x in range(w):
            r, g, b = pixel(x, y)
            row += bytes((b, g, r))
        row += b"\0" * (stride - w * 3)
        rows.append(bytes(row))
    data = b"".join(rows)
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + data)


def blob(w, h, phase):
    """A rounded figure with two eyes; phase sways its outline a little."""
    cx, cy = w / 2, h / 2
    rx, ry = w * 0.42, h * 0.42

    def pixel(x, y):
        if x == 0 and y == 0:
            return KEY
        dx = (x - cx) / rx
        dy = (y - cy) / ry
        wobble = 0.04 * math.sin(phase + y * 0.15)
        if dx * dx + dy * dy > 1.0 + wobble:
            return KEY
        for ex in (cx - rx * 0.35, cx + rx * 0.35):
            if (x - ex) ** 2 + (y - (cy - ry * 0.2)) ** 2 < (rx * 0.1) ** 2:
                return (20, 20, 30)
        return (90, 170, 90) if y > cy else (120, 200, 110)

    return pixel


def ragged(w, h, seed):
    """A figure whose left and right edges jump on every row, with holes inside."""
    rnd = random.Random(seed)
    edges = []
    for y in range(h):
        left = int(w * 0.1) + rnd.randrange(0, w // 8)
        right = int(w * 0.9) - rnd.randrange(0, w // 8)
        holes = sorted(rnd.randrange(left + 2, right - 2) for _ in range(4))
        edges.append((left, right, holes))

    def pixel(x, y):
        if x == 0 and y == 0:
            return KEY
        left, right, holes = edges[y]
        if x < left or x >= right or x in holes:
            return KEY
        return (200, 120, 60) if (x // 7 + y // 7) % 2 else (230, 170, 90)

    return pixel


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out = sys.argv[1]
    sets = {
        "one-size": [(160, 120, blob(160, 120, p)) for p in (0.0, 2.0, 4.0)],
        "mixed": [(160, 120, blob(160, 120, 0.0)), (64, 64, blob(64, 64, 2.0)),
                  (80, 60, blob(80, 60, 4.0))],
        "ragged200": [(200, 200, ragged(200, 200, s)) for s in (1, 2, 3)],
        "ragged400": [(400, 300, ragged(400, 300, s)) for s in (4, 5, 6)],
    }
    for name, frames in sets.items():
        folder = os.path.join(out, name)
        os.makedirs(folder, exist_ok=True)
        for i, (w, h, pixel) in enumerate(frames):
            write_bmp(os.path.join(folder, "%02d.bmp" % i), w, h, pixel)


if __name__ == "__main__":
    main()
