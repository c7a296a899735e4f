"""Cleaning tools, dirt and furniture of the activity scenes."""
import math
import random
import zlib
from pen import INK, CLEAR, rgba, shade, word
from art import icon


def _rnd(look):
    return random.Random(zlib.crc32(repr(sorted(look.items())).encode()))


def d_blob(p, w, h, look):
    """Stain, dust pile, puddle, patch: a lumpy blob filling the box."""
    rnd = _rnd(look)
    col = look.get("fill", "#8d6e63")
    n = look.get("lumps", 7)
    p.ell(w / 2, h / 2, w / 2 - 4, h / 2 - 4, fill=col, line=look.get("line"), width=look.get("width", 0))
    for _ in range(n):
        rx = rnd.uniform(0.12, 0.25) * w
        ry = rnd.uniform(0.15, 0.3) * h
        x = rnd.uniform(rx + 2, w - rx - 2)
        y = rnd.uniform(ry + 2, h - ry - 2)
        p.ell(x, y, rx, ry, fill=col, line=None)
    for _ in range(look.get("specks", 0)):
        x, y = rnd.uniform(w * 0.2, w * 0.8), rnd.uniform(h * 0.25, h * 0.75)
        p.ell(x, y, rnd.uniform(2, 5), fill=shade(col, 0.7), line=None)
    if look.get("shine"):
        p.ell(w * 0.35, h * 0.35, w * 0.12, h * 0.08, fill=shade(col, 1.4), line=None)


def d_spider(p, w, h, look):
    cx, cy = w / 2, h * 0.55
    if look.get("web", True):
        for i in range(8):
            a = math.radians(i * 45)
            p.line([(cx, cy), (cx + math.cos(a) * w * 0.48, cy + math.sin(a) * h * 0.44)], "#d5d8dc", 2)
        for r in (0.18, 0.32, 0.45):
            p.ell(cx, cy, w * r, h * r * 0.95, fill=None, line="#d5d8dc", width=2)
        p.line([(cx, 2), (cx, cy)], "#d5d8dc", 2)
    col = look.get("fill", "#2c3e50")
    for sx in (-1, 1):
        for i in range(4):
            y = cy - h * 0.12 + i * h * 0.08
            p.line([(cx, y), (cx + sx * w * 0.22, y - h * 0.1), (cx + sx * w * 0.34, y + h * 0.06)], col, 3)
    p.ell(cx, cy + h * 0.06, w * 0.15, h * 0.14, fill=col)
    p.ell(cx, cy - h * 0.1, w * 0.1, h * 0.09, fill=col)
    for sx in (-1, 1):
        p.ell(cx + sx * w * 0.04, cy - h * 0.12, w * 0.03, fill="#ffffff", line=None)
        p.ell(cx + sx * w * 0.04, cy - h * 0.115, w * 0.014, fill=INK, line=None)


def d_bug(p, w, h, look):
    """Insect, walking frame look.frame (legs alternate)."""
    f = look.get("frame", 0)
    cx, cy = w / 2, h / 2
    ph = math.sin(f / 14 * 2 * math.pi * 2)
    for sx in (-1, 1):
        for i in range(3):
            x = cx - w * 0.15 + i * w * 0.15
            k = ph if (i % 2 == 0) == (sx > 0) else -ph
            p.line([(x, cy), (x + k * w * 0.06, cy + sx * h * 0.42)], INK, 3)
    p.ell(cx + w * 0.05, cy, w * 0.3, h * 0.28, fill=look.get("fill", "#6e2c00"))
    p.line([(cx + w * 0.05, cy - h * 0.28), (cx + w * 0.05, cy + h * 0.28)], INK, 2)
    p.ell(cx - w * 0.3, cy, w * 0.13, h * 0.18, fill="#3b2416")
    for sy in (-1, 1):
        p.line([(cx - w * 0.38, cy + sy * h * 0.08), (cx - w * 0.48, cy + sy * h * 0.3)], INK, 2)


def d_broom(p, w, h, look):
    p.rect(w / 2 - 5, 2, w / 2 + 5, h * 0.62, fill="#b9770e", r=4)
    p.rect(w * 0.2, h * 0.58, w * 0.8, h * 0.68, fill="#c0392b", r=4)
    p.poly([(w * 0.2, h * 0.68), (w * 0.8, h * 0.68), (w - 3, h - 3), (3, h - 3)], fill="#f4d03f")
    for i in range(6):
        x = w * 0.25 + i * w * 0.1
        p.line([(x, h * 0.72), (x + (i - 2.5) * 3, h - 8)], "#b7950b", 2)


def d_paintbrush(p, w, h, look):
    """Brush, bristles down; look.tip colours the bristle tip."""
    p.rect(w / 2 - w * 0.12, 3, w / 2 + w * 0.12, h * 0.55, fill=look.get("handle", "#e67e22"), r=w * 0.1)
    p.rect(w * 0.22, h * 0.52, w * 0.78, h * 0.66, fill="#bdc3c7", r=3)
    p.poly([(w * 0.2, h * 0.66), (w * 0.8, h * 0.66), (w * 0.72, h - 3), (w * 0.28, h - 3)], fill="#8d6e63")
    p.poly([(w * 0.25, h * 0.85), (w * 0.75, h * 0.85), (w * 0.72, h - 3), (w * 0.28, h - 3)],
           fill=look.get("tip", "#e74c3c"), width=2)


def d_roller(p, w, h, look):
    p.rect(w * 0.1, 4, w * 0.9, h * 0.3, fill=look.get("tip", "#3498db"), r=12)
    p.line([(w * 0.9, h * 0.15), (w - 6, h * 0.15), (w - 6, h * 0.45), (w / 2, h * 0.5), (w / 2, h * 0.6)], "#7f8c8d", 5)
    p.rect(w / 2 - 8, h * 0.58, w / 2 + 8, h - 4, fill="#e67e22", r=6)


def d_watering_can(p, w, h, look):
    """Spout up at the top-left, so a counter-clockwise tilt pours to the left."""
    p.poly([(w * 0.3, h * 0.55), (6, 8), (18, 4), (w * 0.42, h * 0.45)], fill="#27ae60")
    p.ell(12, 8, 10, 6, fill="#1e8449")
    p.rect(w * 0.3, h * 0.35, w - 6, h - 4, fill="#2ecc71", r=14)
    p.arc(w * 0.78, h * 0.38, w * 0.16, h * 0.3, 180, 360, fill=INK, width=7)
    p.ell(w * 0.62, h * 0.66, w * 0.1, fill="#f4d03f")


def d_plant(p, w, h, look):
    """Potted plant, pot at the bottom centre."""
    p.poly([(w * 0.28, h * 0.72), (w * 0.72, h * 0.72), (w * 0.64, h - 3), (w * 0.36, h - 3)], fill="#d35400")
    p.rect(w * 0.47, h * 0.3, w * 0.53, h * 0.74, fill="#1e8449", width=2)
    for a, y in ((-40, 0.5), (40, 0.42), (-35, 0.3), (35, 0.22), (0, 0.1)):
        r = math.radians(a)
        p.ell(w / 2 + math.sin(r) * w * 0.22, h * y + 8, w * 0.2, h * 0.07, fill="#27ae60")
    for x, y in ((0.3, 0.2), (0.7, 0.3), (0.5, 0.06)):
        p.ell(w * x, h * y + 8, w * 0.07, fill="#ff7fbf", width=2)


def d_door(p, w, h, look):
    p.rect(3, 3, w - 3, h - 3, fill="#6e2c00")
    if look.get("open"):
        p.rect(12, 12, w - 12, h - 3, fill="#fdebd0", width=2)
        p.rect(20, 60, w * 0.6, h * 0.7, fill="#f5cba7", width=2)
        p.poly([(12, 12), (w * 0.3, 30), (w * 0.3, h - 20), (12, h - 3)], fill="#a0522d")
    else:
        p.rect(12, 12, w - 12, h - 3, fill="#a0522d", width=2)
        for y0, y1 in ((0.08, 0.45), (0.52, 0.92)):
            p.rect(w * 0.15, h * y0, w * 0.85, h * y1, fill="#b9770e", width=2)
        p.ell(w * 0.82, h * 0.5, 8, fill="#f1c40f")
    p.rect(w * 0.35, 14, w * 0.65, 40, fill="#f4d03f", r=4, width=2)
    p.fit_text(w / 2, 27, look.get("text", "101"), w * 0.28, 18, "#6e2c00")


def d_paint_can(p, w, h, look):
    p.rect(8, h * 0.3, w - 8, h - 4, fill="#d5d8dc", r=6)
    p.ell(w / 2, h * 0.3, w / 2 - 8, h * 0.1, fill=look.get("fill", "#a0522d"))
    p.arc(w / 2, h * 0.3, w * 0.38, h * 0.3, 180, 360, fill=INK, width=3)
    p.rect(w * 0.2, h * 0.5, w * 0.8, h * 0.8, fill=look.get("fill", "#a0522d"), r=4, width=2)


def d_lock(p, w, h, look):
    """Door lock plate with a keyhole on its right half."""
    p.rect(4, 4, w - 4, h - 4, fill="#d4ac0d", r=20)
    p.rect(16, 16, w - 16, h - 16, fill="#f4d03f", r=14, width=2)
    kx, ky = w * 0.72, h * 0.62
    p.ell(kx, ky - 10, 14, fill=INK, line=None)
    p.poly([(kx - 9, ky - 6), (kx + 9, ky - 6), (kx + 5, ky + 26), (kx - 5, ky + 26)], fill=INK, line=None)


def d_latch(p, w, h, look):
    p.rect(2, h * 0.2, w - 2, h * 0.8, fill="#95a5a6", r=h * 0.3)
    p.ell(h * 0.5, h / 2, h * 0.3, fill="#7f8c8d")


def d_key_frame(p, w, h, look):
    """The key going into the lock: 0 near, 1 in, 2 turned."""
    f = look.get("frame", 0)
    cy = h / 2
    if f == 2:
        p.ell(w * 0.72, cy, w * 0.05, h * 0.38, fill="#f1c40f")
        p.rect(w * 0.1, cy - 6, w * 0.7, cy + 6, fill="#f1c40f")
        return
    tip = 6 if f == 0 else w * 0.12
    p.rect(tip, cy - 7, w * 0.65, cy + 7, fill="#f1c40f")
    if f == 0:
        p.rect(tip + 10, cy, tip + 22, cy + 18, fill="#f1c40f", width=2)
        p.rect(tip + 30, cy, tip + 40, cy + 14, fill="#f1c40f", width=2)
    p.ell(w * 0.78, cy, w * 0.2, h * 0.4, fill="#f1c40f")
    p.ell(w * 0.82, cy, w * 0.06, h * 0.12, fill="#ffffff")


def d_dustbin(p, w, h, look):
    col = look.get("fill", "#27ae60")
    p.poly([(8, h * 0.18), (w - 8, h * 0.18), (w * 0.82, h - 4), (w * 0.18, h - 4)], fill=col)
    p.rect(3, h * 0.1, w - 3, h * 0.24, fill=shade(col, 0.8), r=6)
    for i in range(3):
        x = w * (0.35 + i * 0.15)
        p.line([(x, h * 0.35), (x - (i - 1) * 3, h * 0.85)], shade(col, 0.7), 4)


def d_chair(p, w, h, look):
    col = look.get("fill", "#a0522d")
    p.rect(w * 0.15, 4, w * 0.85, h * 0.5, fill=col, r=14)
    p.rect(w * 0.24, 18, w * 0.76, h * 0.42, fill=look.get("seat", "#e74c3c"), r=10, width=2)
    p.rect(w * 0.08, h * 0.5, w * 0.92, h * 0.62, fill=shade(col, 1.2), r=6)
    for x in (0.14, 0.8):
        p.rect(w * x, h * 0.62, w * x + w * 0.06, h - 3, fill=col)


def d_bench(p, w, h, look):
    """Wooden bench with a backrest (the dining chair)."""
    col = "#b9770e"
    p.rect(10, 6, w - 10, h * 0.45, fill=col, r=10)
    for i in range(3):
        p.line([(20, h * (0.12 + i * 0.11)), (w - 20, h * (0.12 + i * 0.11))], shade(col, 0.8), 3)
    p.rect(4, h * 0.45, w - 4, h * 0.6, fill=shade(col, 1.15), r=6)
    for x in (0.06, 0.9):
        p.rect(w * x, h * 0.6, w * x + 16, h - 3, fill=col)


def d_crack(p, w, h, look):
    rnd = _rnd(look)
    if look.get("tile"):
        p.rect(3, 3, w - 3, h - 3, fill=look["tile"], r=6)
    pts = [(6, h * 0.5)]
    for i in range(1, 8):
        pts.append((i * w / 8, h * 0.5 + rnd.uniform(-0.3, 0.3) * h))
    pts.append((w - 6, h * 0.5))
    p.line(pts, look.get("fill", INK), look.get("width", 5))
    for i in (2, 5):
        x, y = pts[i]
        p.line([(x, y), (x + 14, y + rnd.choice((-1, 1)) * h * 0.3)], look.get("fill", INK), 3)


def d_sheet(p, w, h, look):
    col = look.get("fill", "#e74c3c")
    p.rect(4, 4, w - 4, h - 4, fill=col, r=18)
    for i in range(1, 4):
        p.line([(w * i / 4, 12), (w * i / 4 + 10, h - 12)], shade(col, 0.85), 3)
    p.rect(4, h * 0.7, w - 4, h - 4, fill=shade(col, 1.2), r=10)
    for i in range(6):
        p.ell(w * (0.1 + i * 0.16), h * 0.4, 7, fill="#ffffff", width=2)


def d_pillow(p, w, h, look):
    col = look.get("fill", "#ffffff")
    p.rect(6, 6, w - 6, h - 6, fill=col, r=min(w, h) * 0.35)
    p.rect(w * 0.15, h * 0.3, w * 0.85, h * 0.7, fill=shade(col, 0.95), r=min(w, h) * 0.2, line=None, width=0)
    if look.get("torn"):
        p.poly([(w * 0.3, h * 0.5), (w * 0.4, h * 0.36), (w * 0.5, h * 0.58), (w * 0.6, h * 0.38), (w * 0.7, h * 0.52),
                (w * 0.6, h * 0.62), (w * 0.5, h * 0.68), (w * 0.4, h * 0.6)], fill="#fdfefe", width=3)
        for x in (0.42, 0.55):
            p.ell(w * x, h * 0.5, 6, fill="#ecf0f1", width=1)
    if look.get("stitched"):
        for i in range(6):
            x = w * (0.3 + i * 0.08)
            p.line([(x, h * 0.44), (x + w * 0.05, h * 0.56)], "#e74c3c", 3)


def d_stitches(p, w, h, look):
    p.line([(4, h / 2), (w - 4, h / 2)], "#e74c3c", 3)
    n = max(4, int(w / 24))
    for i in range(n):
        x = 8 + i * (w - 16) / n
        p.line([(x, h * 0.2), (x + 10, h * 0.8)], "#c0392b", 5)


def d_needle(p, w, h, look):
    """Needle pointing left with a thread trailing to the right."""
    p.poly([(2, h / 2), (w * 0.55, h / 2 - 5), (w * 0.55, h / 2 + 5)], fill="#bdc3c7")
    p.ell(w * 0.5, h / 2, 4, 2, fill="#ffffff", width=1)
    p.line([(w * 0.52, h / 2), (w * 0.7, h * 0.2), (w * 0.85, h * 0.8), (w - 4, h * 0.4)], "#e74c3c", 3)


def d_machine(p, w, h, look):
    """Floor scrubber: handle up, body and brush at the bottom."""
    p.line([(w * 0.7, 6), (w * 0.55, h * 0.5)], "#7f8c8d", 8)
    p.rect(w * 0.6, 2, w * 0.9, 16, fill="#2c3e50", r=6)
    p.rect(w * 0.1, h * 0.45, w * 0.9, h * 0.82, fill=look.get("fill", "#e67e22"), r=16)
    p.ell(w * 0.35, h * 0.6, 10, fill="#f4d03f")
    p.rect(w * 0.05, h * 0.8, w * 0.95, h - 4, fill="#34495e", r=8)
    for i in range(8):
        p.line([(w * (0.1 + i * 0.11), h * 0.9), (w * (0.1 + i * 0.11), h - 3)], "#5dade2", 2)


def d_magnifier(p, w, h, look):
    p.line([(w * 0.6, h * 0.6), (w - 8, h - 8)], "#8b4513", 12)
    p.ell(w * 0.4, h * 0.4, w * 0.34, fill="#aed6f1", line="#7f8c8d", width=7)
    p.ell(w * 0.3, h * 0.3, w * 0.08, fill="#ffffff", line=None)


def d_glass(p, w, h, look):
    rnd = _rnd(look)
    for i in range(5):
        x = w * (0.12 + i * 0.19)
        y = h * rnd.uniform(0.4, 0.6)
        s = rnd.uniform(0.13, 0.2) * w
        p.poly([(x - s * 0.5, y + s * 0.4), (x, y - s * 0.6), (x + s * 0.6, y + s * 0.3)], fill="#d6eaf8")


def d_basket(p, w, h, look):
    """Waste basket: look.part back (rim and inside) or front (woven wall)."""
    col = look.get("fill", "#d68910")
    if look.get("part") == "front":
        p.poly([(4, 4), (w - 4, 4), (w * 0.88, h - 4), (w * 0.12, h - 4)], fill=col)
        for i in range(1, 4):
            p.line([(10, h * i / 4), (w - 10, h * i / 4)], shade(col, 0.75), 3)
        for i in range(1, 7):
            p.line([(w * i / 7, 6), (w * i / 7, h - 6)], shade(col, 0.75), 2)
    else:
        p.poly([(4, h * 0.15), (w - 4, h * 0.15), (w * 0.88, h - 4), (w * 0.12, h - 4)], fill=shade(col, 0.7))
        p.ell(w / 2, h * 0.15, w / 2 - 4, h * 0.12, fill=shade(col, 0.5))


def d_grabber(p, w, h, look):
    """Litter picker, jaws at the bottom; look.glass adds shards in the jaws."""
    p.rect(w / 2 - 5, 4, w / 2 + 5, h * 0.75, fill="#7f8c8d", r=4)
    p.rect(w / 2 - 14, 4, w / 2 + 14, h * 0.2, fill="#e74c3c", r=6)
    p.line([(w / 2, h * 0.75), (w * 0.3, h - 6)], "#7f8c8d", 6)
    p.line([(w / 2, h * 0.75), (w * 0.7, h - 6)], "#7f8c8d", 6)
    if look.get("glass"):
        for x in (0.35, 0.5, 0.62):
            p.poly([(w * x - 8, h - 12), (w * x, h - 30), (w * x + 8, h - 10)], fill="#d6eaf8", width=2)


def d_spray(p, w, h, look):
    """Spray bottle; look.tilt leans it to pour left."""
    col = look.get("fill", "#3498db")
    p.rect(w * 0.25, h * 0.35, w * 0.75, h - 4, fill=col, r=14)
    p.rect(w * 0.38, h * 0.18, w * 0.62, h * 0.37, fill="#ecf0f1", r=4)
    p.poly([(w * 0.38, h * 0.18), (w * 0.1, h * 0.14), (w * 0.1, h * 0.24), (w * 0.38, h * 0.26)], fill="#ecf0f1")
    p.line([(w * 0.62, h * 0.25), (w * 0.72, h * 0.34)], INK, 4)
    p.rect(w * 0.32, h * 0.55, w * 0.68, h * 0.8, fill="#ffffff", r=4, width=2)


def d_mop(p, w, h, look):
    p.rect(w / 2 - 5, 3, w / 2 + 5, h * 0.7, fill="#2980b9", r=4)
    p.rect(w * 0.1, h * 0.68, w * 0.9, h * 0.78, fill="#7f8c8d", r=4)
    for i in range(7):
        x = w * (0.14 + i * 0.12)
        p.line([(x, h * 0.78), (x + (i - 3) * 2, h - 6)], "#f7f9f9", 7)
        p.line([(x, h * 0.78), (x + (i - 3) * 2, h - 6)], "#d0d3d4", 2)


def d_box(p, w, h, look):
    """Sack or box with a label; look.rot 90 draws it tipped over."""
    col = look.get("fill", "#95a5a6")
    if look.get("rot"):
        p.rect(4, h * 0.2, w - 4, h * 0.8, fill=col, r=8)
        p.rect(w * 0.3, h * 0.3, w * 0.7, h * 0.7, fill="#ffffff", r=4, width=2)
        p.fit_text(w / 2, h / 2, look.get("text", ""), w * 0.36, h * 0.16, INK)
        p.ell(w - 10, h / 2, 8, h * 0.2, fill=shade(col, 0.6))
        return
    p.rect(w * 0.12, 6, w * 0.88, h - 4, fill=col, r=8)
    p.rect(w * 0.2, h * 0.35, w * 0.8, h * 0.7, fill="#ffffff", r=4, width=2)
    p.fit_text(w / 2, h * 0.52, look.get("text", ""), w * 0.5, h * 0.16, INK)


def d_pail(p, w, h, look):
    """Bucket of water; look.rot tips it over to the right."""
    col = look.get("fill", "#e74c3c")
    if look.get("rot"):
        p.poly([(4, h * 0.3), (w * 0.8, h * 0.15), (w * 0.8, h * 0.85), (4, h * 0.7)], fill=col)
        p.ell(w * 0.8, h / 2, w * 0.12, h * 0.35, fill="#5dade2")
        return
    p.arc(w / 2, h * 0.3, w * 0.35, h * 0.3, 180, 360, fill=INK, width=4)
    p.poly([(6, h * 0.3), (w - 6, h * 0.3), (w * 0.82, h - 4), (w * 0.18, h - 4)], fill=col)
    p.ell(w / 2, h * 0.3, w / 2 - 6, h * 0.08, fill="#5dade2")


def d_bowl(p, w, h, look):
    p.pie(w / 2, 8, w / 2 - 4, h - 12, 0, 180, fill=look.get("fill", "#5d6d7e"))
    p.line([(4, 8), (w - 4, 8)], INK, 3)


def d_trowel(p, w, h, look):
    """Trowel lying flat, blade left, handle right."""
    p.poly([(4, h * 0.5), (w * 0.35, h * 0.2), (w * 0.6, h * 0.5), (w * 0.35, h * 0.8)], fill="#bdc3c7")
    p.line([(w * 0.6, h * 0.5), (w * 0.7, h * 0.5)], "#7f8c8d", 6)
    p.rect(w * 0.68, h * 0.36, w - 4, h * 0.64, fill="#c0392b", r=8)


def d_table(p, w, h, look):
    p.rect(4, 4, w - 4, h * 0.35, fill="#ca6f1e", r=10)
    for x in (0.06, 0.9):
        p.rect(w * x, h * 0.35, w * x + 22, h - 3, fill="#a04000")


def d_sponge(p, w, h, look):
    col = look.get("fill", "#f4d03f")
    p.rect(4, h * 0.2, w - 4, h - 4, fill=col, r=14)
    p.rect(4, h * 0.2, w - 4, h * 0.45, fill="#27ae60", r=10)
    rnd = _rnd(look)
    for _ in range(8):
        p.ell(rnd.uniform(12, w - 12), rnd.uniform(h * 0.55, h - 12), 4, fill=shade(col, 0.8), line=None)


def d_hammer(p, w, h, look):
    """Hammer, head at the top-left, handle down to the bottom right."""
    p.line([(w * 0.4, h * 0.3), (w - 8, h - 8)], "#b9770e", w * 0.12)
    p.poly([(w * 0.05, h * 0.3), (w * 0.35, 4), (w * 0.6, h * 0.3), (w * 0.3, h * 0.56)], fill="#7f8c8d")


def d_lamp(p, w, h, look):
    p.line([(w / 2, 0), (w / 2, h * 0.4)], INK, 4)
    p.pie(w / 2, h * 0.75, w / 2 - 6, h * 0.4, 180, 360, fill="#f39c12")
    p.ell(w / 2, h * 0.78, w * 0.14, fill="#fef9e7")


def d_painting(p, w, h, look):
    """Landscape picture; look.grey draws the black-and-white version."""
    grey = look.get("grey")

    def c(hexs):
        if not grey:
            return hexs
        r, g, b, _ = rgba(hexs)
        v = int(0.3 * r + 0.59 * g + 0.11 * b)
        return (v, v, v, 255)
    if look.get("frame", True):
        p.rect(2, 2, w - 2, h - 2, fill=c("#b9770e"))
        x0, y0, x1, y1 = w * 0.07, h * 0.09, w * 0.93, h * 0.91
    else:
        x0, y0, x1, y1 = 2, 2, w - 2, h - 2
    p.rect(x0, y0, x1, y1, fill=c("#85c1e9"), width=2)
    p.ell(x0 + (x1 - x0) * 0.75, y0 + (y1 - y0) * 0.25, (y1 - y0) * 0.12, fill=c("#f4d03f"), width=2)
    p.poly([(x0, y1), (x0 + (x1 - x0) * 0.35, y0 + (y1 - y0) * 0.35), (x0 + (x1 - x0) * 0.7, y1)], fill=c("#27ae60"))
    p.poly([(x0 + (x1 - x0) * 0.4, y1), (x0 + (x1 - x0) * 0.7, y0 + (y1 - y0) * 0.5), (x1, y1)], fill=c("#1e8449"))
    p.ell(x0 + (x1 - x0) * 0.2, y1 - (y1 - y0) * 0.1, (x1 - x0) * 0.06, fill=c("#e74c3c"), width=2)


def d_frame_ring(p, w, h, look):
    """A frame with a transparent middle; look.border pixels wide."""
    b = look.get("border", 24)
    p.rect(2, 2, w - 2, h - 2, fill=look.get("fill", "#b9770e"), r=look.get("radius", 6))
    p.rect(b, b, w - b, h - b, fill=CLEAR, line=INK, width=3)
    for x, y in ((b / 2, b / 2), (w - b / 2, b / 2), (b / 2, h - b / 2), (w - b / 2, h - b / 2)):
        p.ell(x, y, b * 0.3, fill=look.get("dot", "#f4d03f"), width=2)


def d_palette(p, w, h, look):
    p.ell(w / 2, h / 2, w / 2 - 4, h / 2 - 4, fill="#f5cba7")
    p.ell(w * 0.7, h * 0.65, w * 0.09, fill=CLEAR, line=INK, width=3)
    for i, col in enumerate(("#e74c3c", "#f1c40f", "#2ecc71", "#3498db", "#9b59b6")):
        a = math.radians(160 + i * 40)
        p.ell(w / 2 + math.cos(a) * w * 0.28, h / 2 + math.sin(a) * h * 0.26, w * 0.08, fill=col, width=2)


def d_pipe(p, w, h, look):
    """Hose from the left with a nozzle up on the right."""
    p.line([(4, h * 0.75), (w * 0.7, h * 0.75), (w * 0.8, h * 0.55)], "#27ae60", h * 0.22)
    p.rect(w * 0.75, h * 0.15, w - 8, h * 0.5, fill="#7f8c8d", r=6)
    p.ell(w - 12, h * 0.32, 8, fill="#34495e")


def d_ring(p, w, h, look):
    p.ell(w / 2, h / 2, w / 2 - 3, h / 2 - 3, fill=look.get("fill", "#ff7f3f"))
    p.ell(w / 2, h / 2, w * 0.22, h * 0.18, fill="#7fd3f5")
    for a in (30, 150, 210, 330):
        r = math.radians(a)
        p.ell(w / 2 + math.cos(r) * w * 0.36, h / 2 + math.sin(r) * h * 0.36, w * 0.06, h * 0.1, fill="#ffffff",
              line=None)


def d_ball(p, w, h, look):
    r = min(w, h) / 2 - 3
    cols = ("#e74c3c", "#ffffff", "#3498db", "#ffffff", "#f1c40f", "#ffffff")
    for i, c in enumerate(cols):
        p.pie(w / 2, h / 2, r, r, i * 60, (i + 1) * 60, fill=c, line=None)
    p.ell(w / 2, h / 2, r, fill=None)
    p.ell(w / 2, h / 2, r * 0.15, fill="#ffffff")


def d_umbrella(p, w, h, look):
    """Sunshade: canopy on a pole; look.broken bends the canopy and the pole."""
    broken = look.get("broken")
    pole_top = h * 0.35
    if broken:
        p.line([(w / 2, h - 6), (w / 2, h * 0.6), (w * 0.62, pole_top)], "#7f8c8d", 10)
    else:
        p.line([(w / 2, h - 6), (w / 2, pole_top)], "#7f8c8d", 10)
    cx = w * 0.62 if broken else w / 2
    cols = ("#e74c3c", "#ffffff", "#f1c40f", "#ffffff", "#3498db", "#ffffff")
    n = len(cols)
    span = w * 0.46
    for i, c in enumerate(cols):
        a0 = math.radians(180 + i * 180 / n)
        a1 = math.radians(180 + (i + 1) * 180 / n)
        droop = (h * 0.12 if (broken and i < 2) else 0)
        p.poly([(cx, pole_top - h * 0.25), (cx + math.cos(a0) * span, pole_top + math.sin(a0) * h * 0.25 + droop),
                (cx + math.cos(a1) * span, pole_top + math.sin(a1) * h * 0.25 + droop)], fill=c)
    if broken:
        p.line([(cx - span * 0.6, pole_top - h * 0.05), (cx - span * 0.3, pole_top + h * 0.04)], INK, 3)
    p.rect(w * 0.3, h - 16, w * 0.7, h - 4, fill="#7f8c8d", r=4)


def d_deckchair(p, w, h, look):
    broken = look.get("broken")
    col = "#3498db"
    p.line([(w * 0.15, h - 6), (w * 0.6, h * 0.45)], "#b9770e", 12)
    p.line([(w * 0.85, h - 6), (w * 0.45, h * 0.35)], "#b9770e", 12)
    if broken:
        p.poly([(w * 0.3, h * 0.15), (w * 0.55, h * 0.1), (w * 0.62, h * 0.5), (w * 0.4, h * 0.55)], fill=col)
        p.poly([(w * 0.55, h * 0.6), (w * 0.9, h * 0.55), (w * 0.88, h * 0.68), (w * 0.6, h * 0.75)], fill=col)
        p.line([(w * 0.5, h * 0.55), (w * 0.56, h * 0.62)], INK, 3)
    else:
        p.poly([(w * 0.3, h * 0.15), (w * 0.55, h * 0.1), (w * 0.72, h * 0.58), (w * 0.9, h * 0.55),
                (w * 0.88, h * 0.68), (w * 0.62, h * 0.72)], fill=col)
    for i in range(3):
        p.line([(w * (0.34 + i * 0.06), h * 0.2), (w * (0.4 + i * 0.06), h * 0.48)], "#ffffff", 4)


def d_tube(p, w, h, look):
    """Glue tube, nozzle to the left."""
    p.rect(w * 0.25, h * 0.2, w - 6, h * 0.8, fill="#ecf0f1", r=10)
    p.rect(w - 20, h * 0.15, w - 4, h * 0.85, fill="#95a5a6", r=4)
    p.poly([(w * 0.25, h * 0.3), (6, h * 0.45), (6, h * 0.55), (w * 0.25, h * 0.7)], fill="#e67e22")
    p.fit_text(w * 0.6, h / 2, word(look, "GLUE"), w * 0.5, h * 0.3, "#e67e22")


def d_tile_floor(p, w, h, look):
    a = look.get("fill", "#d6eaf8")
    b = shade(a, 0.9)
    n = look.get("n", 6)
    rows = look.get("rows", 3)
    tw, th = (w - 8) / n, (h - 8) / rows
    for j in range(rows):
        for i in range(n):
            p.rect(4 + i * tw, 4 + j * th, 4 + (i + 1) * tw, 4 + (j + 1) * th, fill=a if (i + j) % 2 == 0 else b,
                   line=shade(a, 0.75), width=2)


PALETTE = ["#f9e79f", "#aed6f1", "#f5b7b1", "#a9dfbf", "#d7bde2", "#fad7a0", "#a3e4d7", "#f8c471", "#d6eaf8",
           "#fadbd8", "#d5f5e3", "#e8daef"]


def d_wall_design(p, w, h, look):
    """Twelve wall designs: a base colour and one of six motifs."""
    n = look["n"] - 1
    base = PALETTE[n]
    accent = shade(base, 0.82)
    p.rect(0, 0, w, h, fill=base, line=None, width=0)
    motif = n % 6
    for j in range(0, h + 80, 80):
        for i in range(0, w + 80, 80):
            x, y = i + (40 if (j // 80) % 2 else 0), j
            if motif == 0:
                if j == 0:
                    p.rect(i, 0, i + 26, h, fill=accent, line=None, width=0)
            elif motif == 1:
                p.ell(x, y, 10, fill=accent, line=None)
            elif motif == 2:
                p.star(x, y, 14, fill=accent, line=None)
            elif motif == 3:
                icon(p, "heart", x, y, 26, accent)
            elif motif == 4:
                if (i // 80 + j // 80) % 2 == 0:
                    p.rect(i, j, i + 80, j + 80, fill=accent, line=None, width=0)
            else:
                p.arc(x, y, 30, 14, 0, 180, fill=accent, width=6)
    p.rect(0, h - 200, w, h - 176, fill=shade(base, 0.7), line=None, width=0)     # skirting above the floor


def d_floor_design(p, w, h, look):
    n = look["n"] - 1
    woods = ["#ca6f1e", "#a04000", "#dc7633", "#b9770e"]
    if n % 3 == 0:
        col = woods[n // 3 % 4]
        p.rect(0, 0, w, h, fill=col, line=None, width=0)
        for j in range(0, h, 30):
            p.line([(0, j), (w, j)], shade(col, 0.8), 2)
            for i in range((j // 30) % 2 * 60, w, 120):
                p.line([(i, j), (i, j + 30)], shade(col, 0.8), 2)
    elif n % 3 == 1:
        a = PALETTE[n]
        for j in range(0, h, 44):
            for i in range(0, w, 60):
                p.rect(i, j, i + 60, j + 44, fill=a if (i // 60 + j // 44) % 2 == 0 else shade(a, 0.85),
                       line=shade(a, 0.7), width=1)
    else:
        a = PALETTE[n]
        p.rect(0, 0, w, h, fill=shade(a, 0.9), line=None, width=0)
        p.rect(40, 14, w - 40, h - 14, fill=a, r=30, line=shade(a, 0.7), width=4)
        for i in range(60, w - 60, 70):
            p.ell(i, h / 2, 12, fill=shade(a, 0.75), line=None)


def d_blanket_design(p, w, h, look):
    n = look["n"] - 1
    col = ["#e74c3c", "#3498db", "#2ecc71", "#9b59b6", "#f39c12", "#1abc9c", "#e84393", "#34495e", "#f1c40f",
           "#16a085", "#d35400", "#8e44ad"][n]
    p.rect(4, 4, w - 4, h - 4, fill=col, r=22)
    p.rect(4, 4, w * 0.2, h - 4, fill=shade(col, 1.3), r=18)
    for i in range(5):
        x = w * 0.3 + i * w * 0.13
        if n % 3 == 0:
            p.star(x, h * 0.5, 12, fill="#ffffff", line=None)
        elif n % 3 == 1:
            p.ell(x, h * 0.5, 10, fill="#ffffff", line=None)
        else:
            p.line([(x, 14), (x, h - 14)], shade(col, 0.75), 8)


def d_pillow_design(p, w, h, look):
    n = look["n"] - 1
    col = ["#fdfefe", "#f5b7b1", "#aed6f1", "#f9e79f", "#a9dfbf", "#d7bde2", "#fad7a0", "#a3e4d7", "#fadbd8",
           "#f8c471", "#d5f5e3", "#e8daef"][n]
    p.rect(6, 6, w - 6, h - 6, fill=col, r=min(w, h) * 0.35)
    p.ell(w / 2, h / 2, min(w, h) * 0.16, fill=shade(col, 0.8), line=None)


def d_category(p, w, h, look):
    """Decoration category button: a small picture of what it changes."""
    col = look.get("fill", "#e67e22")
    p.ell(w / 2, h / 2, w / 2 - 3, fill=col)
    what = look["what"]
    k = w * 0.28
    cx, cy = w / 2, h / 2
    if what == "wall":
        for j in range(3):
            for i in range(3):
                x = cx - k + i * k * 0.7 + (k * 0.35 if j % 2 else 0) - k * 0.1
                p.rect(x - k * 0.3, cy - k + j * k * 0.66, x + k * 0.3, cy - k * 0.4 + j * k * 0.66, fill="#f5b7b1", width=2)
    elif what == "floor":
        for i in range(4):
            p.rect(cx - k + i * k * 0.5, cy - k * 0.7, cx - k * 0.5 + i * k * 0.5, cy + k * 0.7,
                   fill="#dc7633" if i % 2 else "#ca6f1e", width=2)
    elif what == "blanket":
        p.rect(cx - k, cy - k * 0.6, cx + k, cy + k * 0.6, fill="#f9e79f", r=8)
        p.line([(cx - k * 0.6, cy), (cx + k * 0.6, cy)], "#e74c3c", 5)
    else:
        p.rect(cx - k, cy - k * 0.55, cx + k, cy + k * 0.55, fill="#ffffff", r=k * 0.4)


def d_bed_frame(p, w, h, look):
    """Bed frame and night table drawn over the blanket and pillow (transparent
    where they show). Image y = 440 - design y (the sprite sits at y 220)."""
    def y(v):
        return h - v
    p.rect(600, y(300), 640, y(40), fill="#784212", r=10)                # headboard behind the pillow's right
    p.rect(150, y(210), 180, y(30), fill="#784212", r=8)                 # footboard
    p.rect(160, y(75), 610, y(45), fill="#a04000", r=6)                  # bed base under the blanket
    p.rect(700, y(180), 800, y(40), fill="#ca6f1e", r=6)                 # night table
    p.rect(715, y(160), 785, y(120), fill="#dc7633", r=4, width=2)
    p.ell(750, y(140), 6, fill="#f4d03f", width=2)
    p.rect(738, y(250), 762, y(180), fill="#7f8c8d", width=2)            # lamp
    p.pie(750, y(230), 44, 40, 180, 360, fill="#f39c12")
    p.rect(60, y(430), 260, y(300), fill="#f39c12", r=6)                  # picture on the wall
    p.rect(72, y(418), 248, y(312), fill="#aed6f1", width=2)
    p.poly([(72, y(312)), (140, y(390)), (210, y(312))], fill="#27ae60", width=2)


DRAWERS = {
    "blob": d_blob, "spider": d_spider, "bug": d_bug, "broom": d_broom, "paintbrush": d_paintbrush,
    "roller": d_roller, "watering_can": d_watering_can, "plant": d_plant, "door": d_door, "paint_can": d_paint_can,
    "lock": d_lock, "latch": d_latch, "key_frame": d_key_frame, "dustbin": d_dustbin, "chair": d_chair,
    "bench": d_bench, "crack": d_crack, "sheet": d_sheet, "pillow": d_pillow, "stitches": d_stitches,
    "needle": d_needle, "machine": d_machine, "magnifier": d_magnifier, "glass": d_glass, "basket": d_basket,
    "grabber": d_grabber, "spray": d_spray, "mop": d_mop, "box": d_box, "pail": d_pail, "bowl": d_bowl,
    "trowel": d_trowel, "table": d_table, "sponge": d_sponge, "hammer": d_hammer, "lamp": d_lamp,
    "painting": d_painting, "frame_ring": d_frame_ring, "palette": d_palette, "pipe": d_pipe, "ring": d_ring,
    "ball": d_ball, "umbrella": d_umbrella, "deckchair": d_deckchair, "tube": d_tube, "tile_floor": d_tile_floor,
    "wall_design": d_wall_design, "floor_design": d_floor_design, "blanket_design": d_blanket_design,
    "pillow_design": d_pillow_design, "category": d_category, "bed_frame": d_bed_frame,
}
