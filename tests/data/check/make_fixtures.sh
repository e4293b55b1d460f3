#!/bin/sh
# Rebuilds the picture folder fixtures of the pakilo-check tests. Needs ImageMagick and
# python3. The 7 x 5 figure below is spelled out again in tests/tools/test_pakilo_check.cpp.
set -eu
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
rm -rf set dithered problems
mkdir -p set dithered

# '.' the magenta key, letters opaque colours; the figure has a hole of the key colour.
python3 - "$tmp/figure.ppm" <<'PY'
import sys
rows = [".......",
        "..RGB..",
        ".RG.BR.",
        ".GBRGB.",
        "...W..."]
colour = {".": (255, 0, 255), "R": (200, 30, 30), "G": (30, 160, 40), "B": (40, 40, 210),
          "W": (255, 255, 255)}
with open(sys.argv[1], "wb") as f:
    f.write(b"P6 7 5 255\n" + bytes(c for row in rows for ch in row for c in colour[ch]))
PY

convert "$tmp/figure.ppm" -type truecolor BMP3:set/a_rgb24.bmp
# ImageMagick writes as few bits as the colours need; a 256-entry palette makes it 8.
python3 - "$tmp/palette.ppm" <<'PY'
import sys
colours = [(255, 0, 255), (200, 30, 30), (30, 160, 40), (40, 40, 210), (255, 255, 255)]
colours += [(i, i, i) for i in range(251)]
with open(sys.argv[1], "wb") as f:
    f.write(b"P6 256 1 255\n" + bytes(c for px in colours for c in px))
PY
convert "$tmp/figure.ppm" +dither -remap "$tmp/palette.ppm" -type palette -compress none \
    BMP3:set/c_pal8.bmp
# The GIF's top-left colour is its transparent one, so its key is the surface's background.
convert "$tmp/figure.ppm" -transparent 'rgb(255,0,255)' gif:set/e_transparent.gif
# Flat areas large enough for JPEG's blocks to keep the key colour's edge clean.
convert -size 32x24 xc:'rgb(255,0,255)' -fill 'rgb(20,90,200)' -draw 'rectangle 8,8 23,15' \
    -quality 95 jpeg:set/f_block.JPG
printf 'this is not a picture\n' > set/g_garbage.bmp
# Lower-case extensions count as much as upper-case ones; other files do not count.
printf 'notes\n' > set/readme.txt
# A 50 % dither: every other pixel is the key colour, far beyond a record's 2049 rectangles.
convert -size 100x100 pattern:gray50 -type bilevel BMP3:dithered/dither.bmp

python3 - <<'PY'
import struct

def flip_to_top_down(src, dst):
    data = bytearray(open(src, "rb").read())
    offset, = struct.unpack_from("<I", data, 10)
    width, height = struct.unpack_from("<ii", data, 18)
    bpp, = struct.unpack_from("<H", data, 28)
    stride = (width * bpp + 31) // 32 * 4
    rows = [data[offset + y * stride: offset + (y + 1) * stride] for y in range(height)]
    data[offset: offset + stride * height] = b"".join(reversed(rows))
    struct.pack_into("<i", data, 22, -height)
    open(dst, "wb").write(data)

flip_to_top_down("set/a_rgb24.bmp", "set/b_rgb24_topdown.bmp")
flip_to_top_down("set/c_pal8.bmp", "set/d_pal8_topdown.bmp")
PY

# One folder per problem a set maker can have, each beside a picture without one, so that
# a check names exactly that problem. Named after the problem's code.
p=problems
mkdir -p $p/clean $p/unreadable $p/empty-outline $p/key-differs $p/key-not-exact \
    $p/first-frame-only $p/not-a-frame-format $p/name-order
cp set/a_rgb24.bmp $p/clean/01.bmp
cp set/c_pal8.bmp $p/clean/02.bmp
cp set/a_rgb24.bmp $p/unreadable/01.bmp
head -c 40 set/a_rgb24.bmp > $p/unreadable/02.bmp  # cut short
cp set/a_rgb24.bmp $p/empty-outline/01.bmp
convert -size 7x5 xc:'rgb(255,0,255)' -type truecolor BMP3:$p/empty-outline/02.bmp
# All of another colour: invisible too, and no box, although its corner is not the key.
convert -size 7x5 xc:white -type truecolor BMP3:$p/empty-outline/03.bmp
cp set/a_rgb24.bmp $p/key-differs/01.bmp
cp set/c_pal8.bmp $p/key-differs/02.bmp
# The figure reaching into the top-left corner: its red pixel becomes the key.
convert "$tmp/figure.ppm" -fill 'rgb(200,30,30)' -draw 'point 0,0' -type truecolor \
    BMP3:$p/key-differs/03.bmp
# A lossy picture of a round figure: JPEG spreads the key colour over nearby colours.
convert -size 64x64 xc:'rgb(255,0,255)' -fill 'rgb(20,90,200)' -draw 'circle 32,32 32,12' \
    -fill white -draw 'circle 26,28 26,24' -quality 70 jpeg:$p/key-not-exact/01.jpg
cp set/f_block.JPG $p/key-not-exact/02.jpg  # flat enough to keep its key: no problem
# Three frames on a transparent background.
convert -delay 10 -dispose background \
    \( -size 8x6 xc:none -fill 'rgb(200,30,30)' -draw 'rectangle 2,2 5,4' \) \
    \( -size 8x6 xc:none -fill 'rgb(30,160,40)' -draw 'rectangle 1,1 4,3' \) \
    \( -size 8x6 xc:none -fill 'rgb(40,40,210)' -draw 'rectangle 3,1 6,4' \) \
    -loop 0 gif:$p/first-frame-only/walk.gif
cp set/e_transparent.gif $p/first-frame-only/still.gif
cp set/a_rgb24.bmp $p/not-a-frame-format/01.bmp
convert "$tmp/figure.ppm" -transparent 'rgb(255,0,255)' png32:$p/not-a-frame-format/art.png
convert "$tmp/figure.ppm" webp:$p/not-a-frame-format/art.webp
convert "$tmp/figure.ppm" -compress none tiff:$p/not-a-frame-format/scan.tif
# A PNG under a name the mascot takes for a BMP is still a picture it cannot read.
cp $p/not-a-frame-format/art.png $p/not-a-frame-format/png-named.bmp
printf '[DATA]\nPATN=0\n' > $p/not-a-frame-format/PAKILO.ini
for n in 1 2 10; do cp set/a_rgb24.bmp $p/name-order/frame$n.bmp; done
