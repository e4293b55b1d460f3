#!/usr/bin/env python3
"""Writes PAKILO's sample picture set: six 96 x 96 24-bit BMPs 00.bmp to 05.bmp on a
magenta key, and the folder's PAKILO.ini.

Frame 0 is the rest pose and frame 1 the blink, which is all the blink pattern (PATN=2)
shows; frames 2 to 5 are one breath with the sprout swaying, for the uniform and random
patterns. Usage: make_sample_set.py [output folder], by default resources/sample.
"""
import os
import sys

sys.dont_write_bytecode = True  # keep the source folders free of caches
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pakilo_art as art  # noqa: E402

SIZE = 96
FRAMES = 6
# The blink pattern rests on frame 0 and shows frame 1 for one tick in about thirty: at
# 100 ms a blink lasts a tenth of a second and comes about every three seconds.
INI = "[DATA]\r\nPATN=2\r\nTIME=100\r\nZUREX=0\r\nZUREY=0\r\n"


def main():
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "resources", "sample")
    os.makedirs(folder, exist_ok=True)
    for frame in range(FRAMES):
        pixels = art.render(SIZE, SIZE, art.character(frame), outline=2)
        with open(os.path.join(folder, "%02d.bmp" % frame), "wb") as f:
            f.write(art.bmp24(pixels))
    with open(os.path.join(folder, "PAKILO.ini"), "wb") as f:
        f.write(INI.encode("ascii"))


if __name__ == "__main__":
    main()
