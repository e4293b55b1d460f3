#!/bin/sh
# Rebuilds the small picture fixtures of the decoding tests. Needs ImageMagick and python3.
# The 5 x 3 pattern below is repeated in tests/unit/test_picture.cpp.
set -eu
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

python3 - "$tmp/pattern.ppm" <<'PY'
import sys
rows = [[(255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 255), (0, 0, 0)],
        [(10, 20, 30), (200, 100, 50), (255, 255, 0), (0, 255, 255), (255, 0, 255)],
        [(128, 128, 128), (1, 2, 3), (250, 249, 248), (64, 0, 128), (0, 64, 0)]]
with open(sys.argv[1], "wb") as f:
    f.write(b"P6 5 3 255\n" + bytes(c for row in rows for px in row for c in px))
PY

convert "$tmp/pattern.ppm" -type truecolor BMP3:rgb24.bmp
convert "$tmp/pattern.ppm" -threshold 50% -type bilevel BMP3:mono1.bmp
convert "$tmp/pattern.ppm" -type palette -compress RLE BMP3:rle8.bmp
# Two flat halves, large enough for JPEG's blocks to keep their colours nearly exact.
convert -size 8x16 xc:'rgb(200,40,40)' -size 8x16 xc:'rgb(40,40,200)' +append \
    -quality 95 jpeg:halves.jpg
# A 4 x 2 GIF whose green pixels are the transparent colour.
python3 - "$tmp/gif.ppm" <<'PY'
import sys
rows = [[(0, 255, 0), (255, 0, 0), (0, 255, 0), (0, 0, 255)],
        [(255, 0, 0), (0, 255, 0), (255, 255, 255), (0, 255, 0)]]
with open(sys.argv[1], "wb") as f:
    f.write(b"P6 4 2 255\n" + bytes(c for row in rows for px in row for c in px))
PY
convert "$tmp/gif.ppm" -transparent 'rgb(0,255,0)' gif:transparent.gif
convert "$tmp/gif.ppm" gif:opaque.gif
# Forms the other decoders' paths must take: progressive and grey JPEG, interlaced GIF.
convert -size 24x16 gradient:red-blue -interlace JPEG -quality 80 progressive.jpg
convert -size 24x16 gradient:white-black -colorspace Gray -quality 80 grey.jpg
convert -size 24x17 -seed 3 plasma:fractal -colors 6 -interlace GIF interlaced.gif
convert interlaced.gif -interlace none interlaced_plain.gif

# Top-down copies (negative height, rows stored top first) and a 32-bit BMP with an alpha
# channel, which ImageMagick does not write in these forms.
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

def write_pal(dst, bpp, palette_size, colour_of_index, indices_bottom_up, width):
    """A 4- or 8-bit BMP; palette entries are BGR0, rows bottom-up and padded to 4 bytes."""
    stride = (width * bpp + 31) // 32 * 4
    def packed(row):
        if bpp == 8:
            return bytes(row)
        row = list(row) + [0] * (len(row) % 2)
        return bytes(row[i] << 4 | row[i + 1] for i in range(0, len(row), 2))
    body = b"".join(packed(row).ljust(stride, b"\0") for row in indices_bottom_up)
    palette = b"".join(bytes((b, g, r, 0)) for (r, g, b) in
                       (colour_of_index(i) for i in range(palette_size)))
    offset = 54 + len(palette)
    header = struct.pack("<2sIHHI", b"BM", offset + len(body), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, width, len(indices_bottom_up), 1, bpp, 0, len(body),
                       2835, 2835, palette_size, 0)
    open(dst, "wb").write(header + info + palette + body)

# The pattern of the 24-bit fixture through a full 256-colour palette whose entries are
# placed at scattered indices, so that a decoder ignoring the palette cannot pass.
pattern = [[(255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 255), (0, 0, 0)],
           [(10, 20, 30), (200, 100, 50), (255, 255, 0), (0, 255, 255), (255, 0, 255)],
           [(128, 128, 128), (1, 2, 3), (250, 249, 248), (64, 0, 128), (0, 64, 0)]]
flat = [px for row in pattern for px in row]
index_of = {px: 17 * (k + 1) % 256 for k, px in enumerate(flat)}
colour_at = {i: px for px, i in index_of.items()}
write_pal("pal8.bmp", 8, 256, lambda i: colour_at.get(i, (i, i, i)),
          [[index_of[px] for px in row] for row in reversed(pattern)], 5)
# A 16-colour palette but a pixel that names colour 200.
write_pal("pal8_short_palette.bmp", 8, 16, lambda i: (i * 16, 0, 0),
          [[1, 2, 3], [4, 200, 5]], 3)
# 16 colours, 4 bits per pixel, the entries in reverse order of first use.
index4 = {px: 15 - k for k, px in enumerate(flat)}
colour4 = {i: px for px, i in index4.items()}
write_pal("pal4.bmp", 4, 16, lambda i: colour4.get(i, (7, 7, 7)),
          [[index4[px] for px in row] for row in reversed(pattern)], 5)

flip_to_top_down("rgb24.bmp", "rgb24_topdown.bmp")
flip_to_top_down("pal8.bmp", "pal8_topdown.bmp")

# 2 x 2, bottom-up, BGRA; the alpha bytes vary and must not change the colours.
pixels = [(0x11, 0x22, 0x33, 0x00), (0x44, 0x55, 0x66, 0x80),   # bottom row
          (0x77, 0x88, 0x99, 0xFF), (0xAA, 0xBB, 0xCC, 0x01)]   # top row
body = bytes(c for px in pixels for c in px)
header = struct.pack("<2sIHHI", b"BM", 54 + len(body), 0, 0, 54)
info = struct.pack("<IiiHHIIiiII", 40, 2, 2, 1, 32, 0, len(body), 2835, 2835, 0, 0)
open("alpha32.bmp", "wb").write(header + info + body)
PY
