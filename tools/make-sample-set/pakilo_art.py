"""Drawing and file writing shared by the scripts that make PAKILO's pictures and icons.

Everything is drawn without anti-aliasing: a pixel belongs to exactly one part of the figure
or to the key colour around it, because the mascot's outline is cut wherever a pixel's colour
differs from the key, and a blended edge would show as a fringe. Python standard library only,
and deterministic: the same script always writes the same bytes.
"""
import math
import struct
import zlib

KEY = (255, 0, 255)
INK = (48, 52, 63)          # the outline
BODY = (142, 207, 239)      # sky blue
BODY_DARK = (104, 168, 212)
BELLY = (255, 244, 220)
LEAF = (124, 207, 90)
LEAF_DARK = (84, 160, 64)
STEM = (96, 170, 70)
CHEEK = (255, 158, 181)
WHITE = (255, 255, 255)


class Shape:
    """A filled part of the figure: inside(x, y) at pixel centres, drawn in list order."""

    def __init__(self, inside, colour, outlined=True, within=None):
        self.inside = inside
        self.colour = colour
        self.outlined = outlined
        self.within = within  # index of a part this one may only cover


def ellipse(cx, cy, rx, ry, angle=0.0):
    c, s = math.cos(math.radians(angle)), math.sin(math.radians(angle))

    def inside(x, y):
        dx, dy = x - cx, y - cy
        u, v = dx * c + dy * s, -dx * s + dy * c
        return (u / rx) ** 2 + (v / ry) ** 2 <= 1.0
    return inside


def arc(cx, cy, r, width, lower=True):
    """A ring segment: the lower (a smile, a closed eye) or upper half of a circle."""
    def inside(x, y):
        d = math.hypot(x - cx, y - cy)
        return abs(d - r) <= width / 2 and ((y >= cy) if lower else (y <= cy))
    return inside


def segment(x0, y0, x1, y1, width):
    def inside(x, y):
        vx, vy = x1 - x0, y1 - y0
        t = max(0.0, min(1.0, ((x - x0) * vx + (y - y0) * vy) / (vx * vx + vy * vy)))
        return math.hypot(x - (x0 + t * vx), y - (y0 + t * vy)) <= width / 2
    return inside


def render(width, height, shapes, outline=1):
    """Paints the shapes; outlined parts get an ink edge against the key and against every
    part below them, `outline` pixels thick against the key."""
    label = [[-1] * width for _ in range(height)]
    for y in range(height):
        for x in range(width):
            for i, sh in enumerate(shapes):
                if sh.within is not None and label[y][x] != sh.within:
                    continue
                if sh.inside(x + 0.5, y + 0.5):
                    label[y][x] = i
    out = [[KEY] * width for _ in range(height)]

    def at(x, y):
        return label[y][x] if 0 <= x < width and 0 <= y < height else -1

    for y in range(height):
        for x in range(width):
            i = label[y][x]
            if i < 0:
                continue
            sh = shapes[i]
            ink = False
            # A part painted inside another keeps that part's edge against the key.
            root = sh
            while root.within is not None:
                root = shapes[root.within]
            if sh.outlined or root.outlined:
                for dy in range(-outline, outline + 1):
                    for dx in range(-outline, outline + 1):
                        j = at(x + dx, y + dy)
                        near = abs(dx) + abs(dy) == 1
                        if j == -1 or (near and j < i and shapes[j].outlined and
                                       sh.outlined and sh.within is None):
                            ink = True
            out[y][x] = INK if ink else sh.colour
    return out


def character(frame, scale=1.0, ox=0.0, oy=0.0, stroke=2.0):
    """The mascot: a round sky-blue creature with a leaf sprout. frame 0 is the rest pose,
    1 the blink, 2 to 5 one breath (stretch up, settle, squash) with the sprout swaying."""
    stretch = [0, 0, 1, 2, 1, -1][frame]   # the body grows upwards, the feet stay
    sway = [0, 0, 6, 10, 4, -6][frame]     # degrees the sprout leans
    def p(x, y):
        return ox + x * scale, oy + y * scale

    def s(v):
        return v * scale
    rx, ry = 36 - 0.5 * stretch, 29 + stretch
    bottom = 89
    cy = bottom - ry
    top = cy - ry
    shapes = []
    # Sprout: stem and two leaves, leaning about the stem's foot.
    foot = (48, top + 3)
    lean = math.radians(sway)

    def turn(x, y):
        dx, dy = x - foot[0], y - foot[1]
        return (foot[0] + dx * math.cos(lean) - dy * math.sin(lean),
                foot[1] + dx * math.sin(lean) + dy * math.cos(lean))
    tip = turn(48, top - 9)
    shapes.append(Shape(segment(*p(*foot), *p(*tip), s(4.5)), STEM))
    for side in (-1, 1):
        cx, cy_leaf = turn(48 + side * 9, top - 12)
        shapes.append(Shape(ellipse(*p(cx, cy_leaf), s(10), s(5.5), sway - side * 28), LEAF))
        vx, vy = turn(48 + side * 14, top - 14.5)
        shapes.append(Shape(segment(*p(*tip), *p(vx, vy), s(1.6)), LEAF_DARK,
                            outlined=False, within=len(shapes) - 1))
    # Feet and arms lie under the body.
    for side in (-1, 1):
        shapes.append(Shape(ellipse(*p(48 + side * 15, bottom + 1), s(10), s(6)), BODY_DARK))
    for side in (-1, 1):
        shapes.append(Shape(ellipse(*p(48 + side * (rx - 2), cy + 8), s(7), s(9.5),
                                    side * 30), BODY))
    body = len(shapes)
    shapes.append(Shape(ellipse(*p(48, cy), s(rx), s(ry)), BODY))
    shapes.append(Shape(ellipse(*p(48, cy + ry - 9), s(21), s(13)), BELLY, outlined=False,
                        within=body))
    eye_y = cy - 3
    for side in (-1, 1):
        ex = 48 + side * 13
        if frame == 1:
            shapes.append(Shape(arc(*p(ex, eye_y - 2), s(5), s(2.6)), INK, outlined=False,
                                within=body))
        else:
            shapes.append(Shape(ellipse(*p(ex, eye_y), s(4.6), s(6.2)), INK, outlined=False,
                                within=body))
            eye = len(shapes) - 1
            shapes.append(Shape(ellipse(*p(ex - 1.6, eye_y - 2.6), s(1.9), s(2.2)), WHITE,
                                outlined=False, within=eye))
        shapes.append(Shape(ellipse(*p(48 + side * 24, eye_y + 10), s(5.5), s(3.2)), CHEEK,
                            outlined=False, within=body))
    shapes.append(Shape(arc(*p(48, eye_y + 5.5), s(4.2), s(2.2)), INK, outlined=False,
                        within=body))
    return shapes


# ---- file writers -------------------------------------------------------------------------

def bmp24(pixels):
    """A 24-bit bottom-up BMP with the usual 40-byte header."""
    h, w = len(pixels), len(pixels[0])
    stride = (w * 3 + 3) // 4 * 4
    body = b"".join(bytes(c for (r, g, b) in row for c in (b, g, r)).ljust(stride, b"\0")
                    for row in reversed(pixels))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(body), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(body), 3780, 3780, 0, 0)
    return header + info + body


def png_rgba(pixels, transparent=KEY):
    """A PNG with the key colour made fully transparent."""
    h, w = len(pixels), len(pixels[0])
    raw = b"".join(b"\0" + bytes(c for px in row
                                 for c in (px + ((0,) if px == transparent else (255,))))
                   for row in pixels)

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def ico_image_8bpp(pixels, transparent=KEY):
    """One icon image: BITMAPINFOHEADER (height doubled), 256-colour table, the colour
    bitmap and the AND mask, both bottom-up. Unused palette entries are black."""
    h, w = len(pixels), len(pixels[0])
    colours = sorted({px for row in pixels for px in row if px != transparent})
    if len(colours) > 255:
        raise ValueError("an 8-bit icon holds at most 255 colours besides black")
    palette = [(0, 0, 0)] + colours
    palette += [(0, 0, 0)] * (256 - len(palette))
    index = {px: i + 1 for i, px in enumerate(colours)}
    xor = b"".join(bytes(index.get(px, 0) for px in row).ljust((w + 3) // 4 * 4, b"\0")
                   for row in reversed(pixels))
    mask_stride = (w + 31) // 32 * 4
    mask = b""
    for row in reversed(pixels):
        bits = 0
        for x, px in enumerate(row):
            if px == transparent:
                bits |= 1 << (mask_stride * 8 - 1 - x)
        mask += bits.to_bytes(mask_stride, "big")
    info = struct.pack("<IiiHHIIiiII", 40, w, 2 * h, 1, 8, 0, 0, 3780, 3780, 0, 0)
    table = b"".join(bytes((b, g, r, 0)) for (r, g, b) in palette)
    return info + table + xor + mask


def ico(images):
    """An .ico file holding the given 8-bit images, in order."""
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    entries, data = b"", b""
    for pixels in images:
        img = ico_image_8bpp(pixels)
        h, w = len(pixels), len(pixels[0])
        entries += struct.pack("<BBBBHHII", w % 256, h % 256, 0, 0, 1, 8, len(img),
                               offset + len(data))
        data += img
    return out + entries + data


def face_icon():
    """The mascot's face for a 32 x 32 icon, laid out pixel by pixel for that size: at this
    scale the full figure's small parts would be lost in its outline."""
    shapes = []
    shapes.append(Shape(segment(16, 9, 16, 5.2, 2.2), STEM))
    for side in (-1, 1):
        shapes.append(Shape(ellipse(16 + side * 4.6, 4.4, 4.4, 2.5, side * 22), LEAF))
    body = len(shapes)
    shapes.append(Shape(ellipse(16, 19.5, 14.6, 11.8), BODY))
    shapes.append(Shape(ellipse(16, 28.5, 9.5, 5.5), BELLY, outlined=False, within=body))
    for side in (-1, 1):
        shapes.append(Shape(ellipse(16 + side * 5.6, 17.6, 1.7, 2.5), INK, outlined=False,
                            within=body))
        shapes.append(Shape(ellipse(16 + side * 5.6 - 0.5, 16.9, 0.6, 0.6), WHITE,
                            outlined=False, within=len(shapes) - 1))
        shapes.append(Shape(ellipse(16 + side * 10, 21.5, 2.4, 1.3), CHEEK, outlined=False,
                            within=body))
    shapes.append(Shape(arc(16, 20.0, 1.9, 1.1), INK, outlined=False, within=body))
    return render(32, 32, shapes, outline=1)
