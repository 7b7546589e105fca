#!/usr/bin/env python3
"""Draws every picture of the game into assets/.

All art is procedural, so rerunning gives byte-identical files.
Usage: python3 tools/draw_assets.py   (needs Pillow)
"""
import math
import struct
from pathlib import Path

from PIL import Image, ImageDraw, ImageFilter

ASSETS = Path(__file__).resolve().parent.parent / "assets"
SPRITE = (65, 95)  # every hole in the field is this size

# One shared palette: index 0 is the GIF transparent colour, the rest are
# hard, fully opaque colours (GIF transparency is 1-bit, so no blending).
COLOURS = {
    "clear": (255, 0, 255), "ink": (28, 6, 10), "black": (0, 0, 0),
    "white": (255, 255, 255),
    "red_dk": (104, 12, 20), "red": (150, 24, 30), "red_lt": (198, 56, 46),
    "scarlet": (236, 36, 36), "orange": (244, 120, 30),
    "yellow_dk": (206, 138, 22), "yellow": (250, 212, 44),
    "yellow_lt": (255, 246, 168),
    "grey_dk": (78, 82, 92), "grey": (160, 166, 178), "grey_lt": (222, 226, 234),
    "pale_blue": (176, 218, 248), "teal": (28, 156, 150), "teal_dk": (10, 92, 92),
    "bruise": (104, 56, 128), "bruise_lt": (150, 96, 160), "blue": (36, 84, 222),
    "green_dk": (16, 84, 26), "green": (52, 156, 48), "green_lt": (132, 210, 90),
    "melon": (226, 40, 52), "rind": (236, 246, 200),
    "olive": (128, 120, 30), "olive_lt": (176, 166, 60),
    "sky": (124, 196, 244), "sky_lt": (176, 224, 252), "cloud_sh": (200, 222, 240),
    "brown_dk": (84, 46, 20), "brown": (140, 84, 40), "brown_lt": (186, 124, 66),
}
NAMES = list(COLOURS)
P = {name: i for i, name in enumerate(NAMES)}
FLAT_PALETTE = [v for name in NAMES for v in COLOURS[name]]

RED_SKIN = {"dk": "red_dk", "mid": "red", "lt": "red_lt"}
BROWN_SKIN = {"dk": "brown_dk", "mid": "brown", "lt": "brown_lt"}


# ---------------------------------------------------------------- helpers
def canvas(size, bg="clear"):
    img = Image.new("P", size, P[bg])
    img.putpalette(FLAT_PALETTE)
    return img, ImageDraw.Draw(img)


def inset(box, n):
    x0, y0, x1, y1 = box
    return (x0 + n, y0 + n, x1 - n, y1 - n)


def ell(d, box, fill, out=None, w=1):
    d.ellipse(box, fill=P[fill] if fill else None,
              outline=P[out] if out else None, width=w)


def poly(d, pts, fill, out=None, w=1):
    d.polygon(pts, fill=P[fill] if fill else None,
              outline=P[out] if out else None, width=w)


def solid(img, pts, fill, out, grow=1):
    """Polygon with an outline grown outward, free of the spurs that wide
    polygon outlines leave at sharp corners."""
    mask = Image.new("L", img.size, 0)
    ImageDraw.Draw(mask).polygon(pts, fill=255)
    grown = mask.filter(ImageFilter.MaxFilter(2 * grow + 1))
    img.paste(P[out], (0, 0, *img.size), grown)
    img.paste(P[fill], (0, 0, *img.size), mask)


def line(d, pts, col, w=1):
    d.line(pts, fill=P[col], width=w, joint="curve" if w > 2 else None)


def dots(d, pts, col, r):
    for x, y in pts:
        d.ellipse((x - r, y - r, x + r, y + r), fill=P[col])


def mirror(pts, width=SPRITE[0]):
    return [(width - 1 - x, y) for x, y in pts]


def clipped(img, mask_box, paint):
    """Run paint() on a copy and keep only what lands inside the ellipse."""
    layer = img.copy()
    paint(ImageDraw.Draw(layer))
    mask = Image.new("1", img.size, 0)
    ImageDraw.Draw(mask).ellipse(mask_box, fill=1)
    img.paste(layer, (0, 0), mask)


def spiral(cx, cy, r_end, turns, step=0.15):
    pts, a = [], 0.0
    while a < turns * 2 * math.pi:
        r = r_end * a / (turns * 2 * math.pi)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
        a += step
    return pts


def save_gif(img, name):
    img.save(ASSETS / name, transparency=P["clear"], optimize=False)


# ---------------------------------------------------------------- the oni
BODY = (2, 20, 62, 87)


def draw_oni(img, skin=RED_SKIN, eyes=("white", "white"), broken_tooth=False):
    d = ImageDraw.Draw(img)
    # feet first so the belly overlaps them
    for fx in (9, 36):
        ell(d, (fx, 79, fx + 19, 93), skin["mid"], "ink", 2)
        line(d, [(fx + 6, 88), (fx + 6, 92)], "ink")
        line(d, [(fx + 12, 88), (fx + 12, 92)], "ink")
    # horns grow from behind the crown and curl outward
    horn = [(10, 28), (7, 18), (6, 8), (7, 1), (10, 5), (16, 11), (22, 16), (28, 22)]
    rings = [[(7, 17), (20, 14)], [(6, 10), (13, 8)]]
    for m in (lambda p: p, mirror):
        solid(img, m(horn), "yellow", "ink")
        line(d, m([(12, 22), (9, 17), (8, 10)]), "yellow_lt")
        line(d, m([(11, 8), (16, 13), (24, 19)]), "yellow_dk")
        for r in rings:
            line(d, m(r), "yellow_dk", 2)
    # round body with a shaded lower right and a glossy upper left
    ell(d, BODY, "ink")
    skin_box = inset(BODY, 2)

    def shade(ld):
        ld.rectangle((0, 0) + img.size, fill=P[skin["dk"]])
        ell(ld, (skin_box[0] - 4, skin_box[1] - 5, skin_box[2] - 5,
                 skin_box[3] - 5), skin["mid"])
        ell(ld, (skin_box[0], skin_box[1], skin_box[2] + 8,
                 skin_box[3] + 8), None, skin["lt"], 2)
    clipped(img, skin_box, shade)
    # big round eyes, pupils turned toward the player
    for (x0, col) in ((9, eyes[0]), (34, eyes[1])):
        ell(d, (x0, 31, x0 + 21, 52), col, "ink", 2)
        px = x0 + 9 if x0 < 30 else x0 + 6
        ell(d, (px, 38, px + 6, 46), "black")
        d.point((px + 2, 40), fill=P["white"])
    # heavy angry brows, thick at the inner end
    brow = [(7, 25), (10, 23), (29, 31), (29, 35), (26, 35)]
    poly(d, brow, "ink")
    poly(d, mirror(brow), "ink")
    # nostrils
    d.point([(29, 56), (35, 56), (29, 55), (35, 55)], fill=P["ink"])
    # mouth: a wide scarlet grin with two buck teeth
    grin = [(13, 60), (20, 64), (32, 65), (44, 64), (51, 60)]
    line(d, grin, "ink", 5)
    line(d, grin, "scarlet", 2)
    left_tooth = [(26, 65), (31, 65), (31, 72), (26, 72)]
    if broken_tooth:
        left_tooth = [(26, 65), (31, 65), (31, 68), (29, 66), (28, 69), (26, 67)]
    poly(d, left_tooth, "yellow", "ink")
    poly(d, [(33, 65), (38, 65), (38, 72), (33, 72)], "yellow", "ink")
    line(d, [(12, 57), (14, 62)], "ink", 2)  # grin creases
    line(d, [(52, 57), (50, 62)], "ink", 2)
    # little clawed hands clutching the belly
    for box in ((0, 61, 13, 73), (51, 61, 64, 73)):
        ell(d, box, skin["mid"], "ink", 2)
        for dx in (4, 8):
            line(d, [(box[0] + dx, 69), (box[0] + dx, 72)], "ink")


def oni():
    img, _ = canvas(SPRITE)
    draw_oni(img)
    save_gif(img, "oni.gif")


def gash(a, b, half_width, steps=12):
    """Lens-shaped cut between a and b, widest in the middle."""
    (ax, ay), (bx, by) = a, b
    n = math.hypot(bx - ax, by - ay)
    nx, ny = -(by - ay) / n, (bx - ax) / n
    side1, side2 = [], []
    for i in range(steps + 1):
        t = i / steps
        h = half_width * math.sin(math.pi * t) ** 0.7
        x, y = ax + (bx - ax) * t, ay + (by - ay) * t
        side1.append((x + nx * h, y + ny * h))
        side2.append((x - nx * h, y - ny * h))
    return side1 + side2[::-1]


def oni_slashed():
    img, d = canvas(SPRITE)
    draw_oni(img, eyes=("pale_blue", "teal"), broken_tooth=True)
    # bruises on brow and cheek
    ell(d, (11, 53, 20, 59), "bruise", "bruise_lt")
    ell(d, (27, 22, 36, 27), "bruise", "bruise_lt")
    # a tear of teal running from the stunned eye
    poly(d, [(46, 51), (48, 51), (49, 57), (47, 59), (45, 57)], "teal", "teal_dk")
    # the cut runs from upper right to lower left, only through the flesh
    a, b = (60, 6), (-2, 90)
    # the upper piece slips a pixel down along the cut
    below = Image.new("1", SPRITE, 0)
    ImageDraw.Draw(below).polygon([a, b, (0, 95), (-65, 95), (-65, -95)], fill=1)
    img.paste(img.copy().transform(SPRITE, Image.Transform.AFFINE,
                                   (1, 0, 1, 0, 1, -1)), (0, 0), below)

    def cut(ld):
        poly(ld, gash(a, b, 4.5), "scarlet")
        poly(ld, gash(a, b, 2), "ink")
    clipped(img, BODY, cut)
    # spatter flung off the wound
    dots(d, [(62, 30), (57, 12), (3, 66), (12, 93), (1, 79), (50, 6)], "scarlet", 1)
    dots(d, [(54, 24), (6, 89), (61, 40)], "scarlet", 2)
    # blade tip still sliding in at the upper left
    poly(d, [(0, 3), (19, 15), (0, 12)], "grey", "grey_dk")
    line(d, [(0, 7), (15, 14)], "grey_lt")
    save_gif(img, "oni_slashed.gif")


# ---------------------------------------------------------------- others
def star(cx, cy, rx, ry, radii, phase=0.0):
    n = len(radii)
    return [(cx + rx * r * math.cos(phase + 2 * math.pi * i / n),
             cy + ry * r * math.sin(phase + 2 * math.pi * i / n))
            for i, r in enumerate(radii)]


def burst():
    img, d = canvas(SPRITE)
    cx, cy = 32, 47
    jag = [1.0, .55, .9, .5, 1.0, .6, .82, .48, .97, .58, .88, .5,
           1.0, .56, .86, .52, .95, .6, .9, .5]
    solid(img, star(cx, cy, 31, 45, jag), "yellow", "ink")
    solid(img, star(cx, cy, 22, 30, jag[3:] + jag[:3], 0.16), "scarlet", "red_dk")
    ell(d, (cx - 13, cy - 15, cx + 13, cy + 15), "red_dk")
    ell(d, (cx - 9, cy - 11, cx + 9, cy + 11), "yellow", "yellow_dk")
    ell(d, (cx - 4, cy - 6, cx + 2, cy), "yellow_lt")
    # loose blue pen strokes, as if scribbled over the blast
    line(d, [(6, 20), (16, 28), (12, 31), (24, 38)], "blue", 2)
    line(d, [(58, 24), (47, 32), (52, 35), (42, 41)], "blue", 2)
    line(d, [(8, 74), (20, 64), (17, 61), (27, 55)], "blue", 2)
    line(d, [(57, 72), (45, 62), (49, 59), (39, 53)], "blue", 2)
    save_gif(img, "burst.gif")


MELON = (3, 33, 61, 92)


def melon():
    img, d = canvas(SPRITE)
    ell(d, MELON, "ink")

    def skin(ld):
        ld.rectangle((0, 0) + img.size, fill=P["green"])
        for x in (8, 20, 32, 44, 56):  # wavy dark stripes
            pts = [(x + 3 * math.sin(y / 4) + (x - 32) * (y - 62) / 140, y)
                   for y in range(30, 96, 2)]
            line(ld, pts, "black", 4)
        ell(ld, (12, 39, 24, 50), "green_lt")
    clipped(img, inset(MELON, 2), skin)
    # curly stem sprouting from the top
    curl = [(32, 35), (32, 28), (34, 22)] + [
        (86 - x, y) for x, y in spiral(43, 17, 9, 1.9)[26:]][::-1]
    line(d, curl, "ink", 5)
    line(d, curl, "green", 2)
    solid(img, [(30, 31), (23, 26), (16, 28), (24, 33)], "green", "ink")
    line(d, [(29, 31), (20, 28)], "green_dk")
    save_gif(img, "melon.gif")


def half_melon(d, box, start):
    """Half a melon seen side-on, flesh showing; start is the pie angle."""
    d.pieslice(box, start, start + 180, fill=P["ink"])
    d.pieslice(inset(box, 2), start, start + 180, fill=P["green"])
    d.pieslice(inset(box, 5), start, start + 180, fill=P["rind"])
    d.pieslice(inset(box, 7), start, start + 180, fill=P["melon"])
    cx, cy = (box[0] + box[2]) / 2, (box[1] + box[3]) / 2
    r = (box[2] - box[0]) / 2
    for a, f in [(25, .5), (70, .6), (115, .5), (155, .55),
                 (50, .3), (95, .35), (135, .3)]:
        ang = math.radians(start + a)
        x, y = cx + r * f * math.cos(ang), cy + r * f * math.sin(ang)
        d.ellipse((x - 1, y - 1.5, x + 1, y + 1.5), fill=P["black"])


def katakana_paka(d):
    """パカッ lettered as brush strokes."""
    strokes = [
        # パ
        [(8, 14), (7, 22), (5, 28), (1, 34)],
        [(12, 13), (14, 21), (17, 28), (21, 32)],
        # カ
        [(24, 18), (41, 16), (41, 25), (40, 31), (37, 36), (34, 33)],
        [(32, 8), (32, 18), (30, 28), (24, 36)],
        # ッ
        [(46, 25), (48, 30)], [(51, 23), (53, 28)],
        [(61, 22), (60, 29), (56, 35), (50, 39)],
    ]
    for s in strokes:
        line(d, s, "black", 3)
    ell(d, (17, 4, 23, 10), None, "black", 2)  # handakuten


def melon_split():
    img, d = canvas(SPRITE)
    # the halves fall open into a V, cut faces toward the viewer
    half_melon(d, (3, 46, 51, 94), 64)
    half_melon(d, (13, 46, 61, 94), -116)
    katakana_paka(d)
    save_gif(img, "melon_split.gif")


def candy():
    img, d = canvas((49, 42))
    line(d, [(20, 27), (3, 40)], "ink", 6)
    line(d, [(20, 27), (3, 40)], "olive", 3)
    line(d, [(16, 29), (5, 37)], "olive_lt")
    disc = (12, 1, 47, 36)
    ell(d, disc, "yellow", "ink", 2)
    line(d, spiral(29.5, 18.5, 15, 2.6), "scarlet", 3)
    ell(d, (17, 6, 22, 11), "yellow_lt")
    save_gif(img, "candy.gif")


# ---------------------------------------------------------------- icon files
def bmp_icon_image(img, palette, opaque):
    """BITMAPINFOHEADER + palette + XOR rows + AND mask, rows bottom-up."""
    w, h = img.size
    bpp = 4 if len(palette) <= 16 else 8
    px = img.load()
    header = struct.pack("<IiiHHIIiiII", 40, w, h * 2, 1, bpp, 0, 0, 0, 0, 0, 0)
    pal = b"".join(struct.pack("BBBB", b, g, r, 0) for r, g, b in palette)
    pal += b"\0" * (4 * (1 << bpp) - len(pal))
    xor = and_ = b""
    for y in range(h - 1, -1, -1):
        row = [px[x, y] for x in range(w)]
        if bpp == 4:
            data = bytes(row[i] << 4 | row[i + 1] for i in range(0, w, 2))
        else:
            data = bytes(row)
        xor += data + b"\0" * (-len(data) % 4)
        bits = bytearray((w + 7) // 8)
        for x in range(w):
            if not opaque(x, y):
                bits[x // 8] |= 0x80 >> (x % 8)
        and_ += bytes(bits) + b"\0" * (-len(bits) % 4)
    return header + pal + xor + and_, bpp


def write_icon_file(path, img, palette, cursor, opaque=lambda x, y: True):
    data, bpp = bmp_icon_image(img, palette, opaque)
    w, h = img.size
    colours = 16 if bpp == 4 else 0
    # for cursors the planes/bitcount words hold the hot spot, here (0, 0)
    a, b = (0, 0) if cursor else (1, bpp)
    entry = struct.pack("<BBBBHHII", w % 256, h % 256, colours, 0, a, b,
                        len(data), 6 + 16)
    path.write_bytes(struct.pack("<HHH", 0, 2 if cursor else 1, 1) + entry + data)


# index 0 is the transparent slot; opaque black has its own entry
CUR_PAL = [(0, 0, 0), (0, 0, 0), (70, 74, 84), (150, 156, 168), (214, 220, 230),
           (255, 255, 255), (120, 112, 26), (172, 162, 58), (60, 56, 12)]


def sword():
    img = Image.new("P", (32, 32), 0)
    d = ImageDraw.Draw(img)
    d.polygon([(0, 0), (4, 1), (19, 16), (16, 19), (1, 4)], fill=3, outline=2)
    d.line([(1, 1), (16, 16)], fill=4)
    d.point((0, 0), fill=5)
    d.line([(12, 23), (23, 12)], fill=1, width=3)  # cross-guard
    d.line([(19, 19), (27, 27)], fill=1, width=5)  # grip outline
    d.line([(19, 19), (27, 27)], fill=6, width=3)
    for t in (20, 23, 26):  # black wraps across the olive grip
        d.line([(t - 1, t + 1), (t + 1, t - 1)], fill=1)
    d.line([(20, 21), (26, 27)], fill=7)
    d.ellipse((26, 26, 31, 31), fill=1)  # pommel
    d.point((28, 28), fill=7)
    return img


def cursors():
    raised = sword()
    swung = raised.transpose(Image.Transpose.FLIP_TOP_BOTTOM)
    for img, name in ((raised, "sword_raised.cur"), (swung, "sword_swung.cur")):
        px = img.load()
        write_icon_file(ASSETS / name, img, CUR_PAL, True,
                        lambda x, y, px=px: px[x, y] != 0)


def icon():
    img, d = canvas((128, 128), "sky")
    d.rectangle((0, 0, 127, 40), fill=P["sky_lt"])
    for y in range(40, 48):  # checker dither softens the seam between tones
        for x in range(y % 2, 128, 2):
            d.point((x, y), fill=P["sky_lt"])
    # red sun with alternating long and short rays
    cx, cy = 26, 27
    for i in range(12):
        a = 2 * math.pi * i / 12
        r = 26 if i % 2 == 0 else 21
        tip = (cx + r * math.cos(a), cy + r * math.sin(a))
        side = [(cx + 15 * math.cos(a + s), cy + 15 * math.sin(a + s))
                for s in (-0.2, 0.2)]
        poly(d, [side[0], tip, side[1]], "scarlet", "red_dk")
    ell(d, (cx - 16, cy - 16, cx + 16, cy + 16), "scarlet", "red_dk", 2)
    ell(d, (cx - 10, cy - 11, cx - 2, cy - 4), "orange")
    # clouds built from overlapping puffs
    for ox, oy, s in ((74, 14, 1.0), (8, 66, 0.8)):
        puffs = [(0, 10, 22, 26), (12, 2, 34, 24), (26, 6, 46, 26), (6, 14, 44, 30)]
        boxes = [(ox + a * s, oy + b * s, ox + c * s, oy + e * s)
                 for a, b, c, e in puffs]
        for bx in boxes:
            ell(d, inset(bx, -1), "cloud_sh")
        for bx in boxes:
            ell(d, (bx[0], bx[1], bx[2], bx[3] - 2 * s), "white")
    # the brown oni peeks in from the lower right corner, twice as large
    guest, _ = canvas(SPRITE)
    draw_oni(guest, BROWN_SKIN)
    guest = guest.resize((130, 190), Image.Resampling.NEAREST)
    mask = guest.point(lambda v: 0 if v == P["clear"] else 255, "L")
    img.paste(guest, (44, 30), mask)
    write_icon_file(ASSETS / "icon.ico", img,
                    [COLOURS[n] for n in NAMES], False)


def main():
    ASSETS.mkdir(exist_ok=True)
    oni()
    oni_slashed()
    burst()
    melon()
    melon_split()
    candy()
    cursors()
    icon()


if __name__ == "__main__":
    main()
