"""Objects the child taps and drags. Each drawer fills its whole box so that
the sprite's bounding box (the hit and drop area) matches what is seen."""
import math
from pen import INK, CLEAR, rgba, shade, word
from art import icon

SKIN = "#f7c9a1"


def d_hand(p, w, h, look):
    """Pointing hand, fingertip at the bottom centre."""
    cx = w / 2
    p.rect(cx - w * 0.07, h * 0.12, cx + w * 0.16, h * 0.3, fill="#5dade2", r=4)          # cuff
    p.rect(cx - w * 0.32, h * 0.26, cx + w * 0.36, h * 0.66, fill=SKIN, r=w * 0.16)       # palm
    for i in range(3):
        x = cx + w * (0.1 + i * 0.12)
        p.ell(x, h * 0.62, w * 0.08, h * 0.07, fill=SKIN)
    p.rect(cx - w * 0.1, h * 0.5, cx + w * 0.1, h - 4, fill=SKIN, r=w * 0.1)              # index finger
    p.ell(cx, h - 12, w * 0.05, h * 0.03, fill="#fbe3d0", line=None)
    p.ell(cx - w * 0.32, h * 0.44, w * 0.09, h * 0.1, fill=SKIN)                           # thumb


def d_bag(p, w, h, look):
    col = look.get("fill", "#c0392b")
    style = look.get("style", "suitcase")
    if style == "suitcase":
        p.rect(w * 0.32, 4, w * 0.68, h * 0.28, fill=None, r=8, width=6)
        p.rect(4, h * 0.22, w - 4, h - 4, fill=col, r=10)
        p.rect(w * 0.2, h * 0.22, w * 0.3, h - 4, fill=shade(col, 0.8), width=2)
        p.rect(w * 0.7, h * 0.22, w * 0.8, h - 4, fill=shade(col, 0.8), width=2)
    elif style == "duffel":
        p.arc(w / 2, h * 0.45, w * 0.3, h * 0.35, 180, 360, fill=INK, width=6)
        p.rect(4, h * 0.35, w - 4, h - 4, fill=col, r=h * 0.25)
        p.line([(w * 0.15, h * 0.55), (w * 0.85, h * 0.55)], "#ffd23f", 4)
    else:   # backpack
        p.rect(6, h * 0.08, w - 6, h - 4, fill=col, r=w * 0.3)
        p.rect(w * 0.2, h * 0.5, w * 0.8, h * 0.85, fill=shade(col, 1.25), r=8)
        p.ell(w / 2, h * 0.3, w * 0.12, h * 0.06, fill="#ffd23f")


def d_xray(p, w, h, look):
    """Bag checker: a box with a screen and a tunnel."""
    p.rect(6, 4, w - 6, h - 6, fill="#95a5a6", r=14)
    p.rect(w * 0.12, h * 0.1, w * 0.88, h * 0.42, fill="#1f3a4d", r=8)
    for i in range(3):
        p.rect(w * (0.2 + i * 0.22), h * 0.18, w * (0.32 + i * 0.22), h * 0.34, fill="#48c9b0", r=4, width=2)
    p.rect(w * 0.1, h * 0.52, w * 0.9, h - 14, fill="#34495e", r=10)
    for i in range(7):
        x = w * 0.14 + i * (w * 0.72 / 7)
        p.rect(x, h * 0.55, x + w * 0.08, h - 20, fill="#5d6d7e", width=1)
    p.ell(w * 0.85, h * 0.47, 6, fill="#2ecc71")


def d_belt(p, w, h, look):
    """Conveyor belt in front of the checker."""
    top = h * 0.35
    p.rect(4, top, w - 4, h - 18, fill="#2c3e50", r=10)
    for i in range(14):
        x = 16 + i * (w - 32) / 14
        p.ell(x + 8, (top + h - 18) / 2, 7, fill="#7f8c8d", width=2)
    p.rect(w * 0.05, h - 20, w * 0.1, h - 2, fill="#7f8c8d", width=2)
    p.rect(w * 0.9, h - 20, w * 0.95, h - 2, fill="#7f8c8d", width=2)


def d_desk(p, w, h, look):
    """Reception desk seen from the front: a top surface and a panel."""
    top = look.get("top", h * 0.3)
    p.poly([(20, top), (w - 20, top), (w - 4, top + 70), (4, top + 70)], fill="#d35400")
    p.rect(4, top + 70, w - 4, h - 2, fill="#a04000")
    for i in range(1, 6):
        x = i * w / 6
        p.rect(x - 50, top + 100, x + 50, h - 30, fill=shade("#a04000", 1.15), r=10, width=2)
    p.fit_text(w / 2, top + 140, look.get("text", "RECEPTION"), w * 0.4, 40, "#ffd23f", INK, 2)


def d_passport(p, w, h, look):
    """Closed booklet."""
    col = look.get("fill", "#1f618d")
    p.rect(4, 4, w - 4, h - 4, fill=col, r=8)
    p.ell(w / 2, h * 0.42, min(w, h) * 0.22, fill="#f4d03f", width=2)
    p.line([(w / 2 - min(w, h) * 0.22, h * 0.42), (w / 2 + min(w, h) * 0.22, h * 0.42)], col, 2)
    p.fit_text(w / 2, h * 0.8, word(look, "PASSPORT"), w * 0.8, h * 0.14, "#f4d03f")


def d_passport_page(p, w, h, look):
    """Open passport with the guest's photo."""
    p.rect(4, 4, w - 4, h - 4, fill="#1f618d", r=16)
    p.rect(16, 14, w / 2 - 2, h - 14, fill="#fdfefe", r=8)
    p.rect(w / 2 + 2, 14, w - 16, h - 14, fill="#fdfefe", r=8)
    # photo on the left page
    px, py = w * 0.26, h * 0.4
    p.rect(px - w * 0.14, py - h * 0.25, px + w * 0.14, py + h * 0.25, fill="#d6eaf8", width=2)
    girl = look.get("gender") == "girl"
    hair = "#9a3f1c" if girl else "#5a3319"
    if girl:
        p.rect(px - w * 0.09, py - h * 0.12, px + w * 0.09, py + h * 0.12, fill=hair, r=12, width=0)
    p.ell(px, py - h * 0.02, w * 0.07, fill=SKIN)
    p.pie(px, py - h * 0.05, w * 0.075, w * 0.07, 180, 360, fill=hair)
    for sx in (-1, 1):
        p.ell(px + sx * w * 0.025, py - h * 0.005, 3, fill=INK, line=None)
    p.arc(px, py + h * 0.02, w * 0.025, h * 0.02, 20, 160, fill="#a8322a", width=2)
    p.rect(px - w * 0.12, py + h * 0.12, px + w * 0.12, py + h * 0.25, fill="#ef6fa3" if girl else "#3f8ed8",
           width=2)
    for i in range(4):
        y = h * (0.22 + i * 0.1)
        p.line([(w * 0.56, y), (w * 0.86, y)], "#aab7b8", 3)
    p.fit_text(w * 0.26, h * 0.82, word(look, "GIRL" if girl else "BOY"), w * 0.2, h * 0.07, "#1f618d")
    p.fit_text(w * 0.72, h * 0.1 + 14, word(look, "VISA"), w * 0.2, h * 0.06, "#1f618d")


def d_stamp(p, w, h, look):
    """Rubber stamp: knob on top, rubber at the bottom."""
    p.ell(w / 2, h * 0.15, w * 0.22, h * 0.13, fill="#8b4a2b")
    p.rect(w * 0.4, h * 0.22, w * 0.6, h * 0.55, fill="#a0522d")
    p.rect(w * 0.12, h * 0.52, w * 0.88, h * 0.8, fill="#e74c3c", r=8)
    p.rect(w * 0.06, h * 0.78, w * 0.94, h - 4, fill="#34495e", r=4)


def d_approved(p, w, h, look):
    col = look.get("fill", "#27ae60")
    p.rect(6, 6, w - 6, h - 6, fill=None, r=12, line=col, width=6)
    p.fit_text(w / 2, h / 2, look.get("text", "APPROVED"), w - 30, h * 0.45, col)


def d_key(p, w, h, look):
    """Room key with a round tag."""
    icon(p, "key", w * 0.55, h * 0.55, min(w * 0.8, h * 1.3))
    p.ell(w * 0.15, h * 0.35, min(w, h) * 0.14, fill="#e74c3c")
    p.fit_text(w * 0.15, h * 0.35, look.get("text", "1"), min(w, h) * 0.2, min(w, h) * 0.16, "#ffffff")


def d_bucket(p, w, h, look):
    """Coin bucket full of coins."""
    for i, (x, y) in enumerate([(0.3, 0.3), (0.5, 0.22), (0.7, 0.3), (0.4, 0.38), (0.6, 0.38)]):
        p.ell(w * x, h * y, w * 0.12, h * 0.1, fill="#f1c40f")
    p.poly([(6, h * 0.38), (w - 6, h * 0.38), (w * 0.85, h - 6), (w * 0.15, h - 6)], fill="#3498db")
    p.rect(2, h * 0.34, w - 2, h * 0.44, fill="#2e86c1", r=6)
    p.ell(w / 2, h * 0.68, w * 0.12, fill="#f1c40f")
    p.text(w / 2, h * 0.68, "$", w * 0.14, "#b7950b")


def d_loading_strip(p, w, h, look):
    # A frame only: it sits above the progress bar, which shows through the middle.
    p.rect(2, 2, w - 2, h - 2, fill=None, r=h / 2, line="#5b2c6f", width=9)
    p.rect(10, 9, w - 10, h - 9, fill=None, r=(h - 18) / 2, width=2)


def d_loading_bar(p, w, h, look):
    p.rect(0, 0, w, h, fill="#f39c12", r=h / 2, width=0, line=None)
    for i in range(0, int(w), 28):
        p.poly([(i, h), (i + 14, 0), (i + 26, 0), (i + 12, h)], fill="#f7c55c", line=None, width=0)
    p.rect(0, 0, w, h, fill=None, r=h / 2, width=2)


def d_speech(p, w, h, look):
    """Speech bubble with text (tail bottom-left)."""
    p.poly([(w * 0.2, h * 0.7), (w * 0.1, h - 4), (w * 0.38, h * 0.72)], fill="#ffffff")
    p.rect(4, 4, w - 4, h * 0.78, fill="#ffffff", r=h * 0.2)
    lines = look["text"].split("\n")
    size = look.get("text_size", h * 0.2)
    for i, s in enumerate(lines):
        p.fit_text(w / 2, h * 0.39 + (i - (len(lines) - 1) / 2) * size * 1.2, s, w - 30, size,
                   look.get("text_fill", "#c0392b"))


def d_tunnel(p, w, h, look):
    """Front of the bag checker's tunnel: frame, curtain strips, belt."""
    p.rect(4, 4, w - 4, h - 4, fill="#7f8c8d", r=12)
    p.rect(w * 0.12, h * 0.14, w * 0.88, h * 0.78, fill="#1c2833", r=6)
    n = 8
    for i in range(n):
        x = w * 0.12 + i * (w * 0.76 / n)
        p.rect(x + 2, h * 0.14, x + w * 0.76 / n - 2, h * 0.7, fill="#5d6d7e", width=1)
    p.rect(0, h * 0.78, w, h - 2, fill="#2c3e50", r=6)
    for i in range(10):
        p.ell(12 + i * (w - 24) / 9, h * 0.89, 5, fill="#95a5a6", width=1)


def d_mascot(p, w, h, look):
    """The maker's mascot: a round orange bird."""
    cx, cy = w / 2, h * 0.55
    r = min(w, h) * 0.4
    p.poly([(cx - r * 0.2, cy - r * 0.95), (cx, cy - r * 1.3), (cx + r * 0.15, cy - r * 0.95)], fill="#e74c3c")
    p.ell(cx, cy, r, fill="#f39c12")
    p.ell(cx, cy + r * 0.35, r * 0.6, r * 0.5, fill="#fdebd0", line=None)
    for sx in (-1, 1):
        p.ell(cx + sx * r * 0.35, cy - r * 0.25, r * 0.2, fill="#ffffff")
        p.ell(cx + sx * r * 0.3, cy - r * 0.22, r * 0.1, fill=INK, line=None)
        p.ell(cx + sx * r * 1.0, cy + r * 0.1, r * 0.25, r * 0.4, fill="#e67e22")
    p.poly([(cx - r * 0.18, cy), (cx + r * 0.18, cy), (cx, cy + r * 0.22)], fill="#f1c40f")


def d_podium(p, w, h, look):
    p.ell(w / 2, h - 22, w / 2 - 4, 18, fill="#6c3483")
    p.rect(4, h * 0.3, w - 4, h - 22, fill="#8e44ad", line=None, width=0)
    p.line([(4, h * 0.3), (4, h - 22)], INK, 3)
    p.line([(w - 4, h * 0.3), (w - 4, h - 22)], INK, 3)
    p.ell(w / 2, h * 0.3, w / 2 - 4, h * 0.22, fill="#bb8fce")
    for i in range(7):
        p.star(w * (0.12 + i * 0.127), h * 0.68, 9, fill="#f7dc6f", width=2)


def d_tree(p, w, h, look):
    """A round tree; trunk at 40 % of the width (the hub's anchor)."""
    tx = w * 0.4
    p.rect(tx - w * 0.07, h * 0.5, tx + w * 0.07, h - 3, fill="#8b5a2b", r=6)
    col = look.get("fill", "#2ecc71")
    for dx, dy, r in ((0, 0.28, 0.3), (-0.22, 0.4, 0.22), (0.22, 0.4, 0.24), (0, 0.15, 0.22)):
        p.ell(tx + dx * w, dy * h, r * w, r * w, fill=col)
    for dx, dy in ((-0.12, 0.25), (0.1, 0.38), (0.02, 0.12)):
        p.ell(tx + dx * w, dy * h, w * 0.04, fill="#e74c3c", width=2)


def d_cloud(p, w, h, look):
    for dx, dy, r in ((0.5, 0.55, 0.24), (0.28, 0.62, 0.18), (0.72, 0.62, 0.2), (0.58, 0.38, 0.18)):
        p.ell(w * dx, h * dy, w * r, w * r * 0.8, fill="#ffffff", line="#aed6f1", width=3)


def room_glyph(p, name, cx, cy, s):
    k = s / 2
    if name == "reception":
        p.rect(cx - k, cy + k * 0.2, cx + k, cy + k * 0.6, fill="#a04000")
        p.pie(cx, cy + k * 0.2, k * 0.6, k * 0.6, 180, 360, fill="#f1c40f")
        p.ell(cx, cy - k * 0.45, k * 0.1, fill="#f1c40f")
    elif name == "door":
        p.rect(cx - k * 0.5, cy - k, cx + k * 0.5, cy + k * 0.8, fill="#a0522d")
        p.ell(cx + k * 0.3, cy, k * 0.08, fill="#f1c40f")
    elif name == "bed":
        p.rect(cx - k, cy - k * 0.1, cx + k, cy + k * 0.5, fill="#e74c3c", r=6)
        p.rect(cx - k, cy - k * 0.6, cx - k * 0.75, cy + k * 0.8, fill="#a0522d")
        p.ell(cx - k * 0.45, cy - k * 0.25, k * 0.25, k * 0.15, fill="#ffffff")
    elif name == "bath":
        p.rect(cx - k, cy - k * 0.1, cx + k, cy + k * 0.5, fill="#ffffff", r=10)
        for i in range(3):
            p.ell(cx - k * 0.4 + i * k * 0.4, cy - k * 0.35, k * 0.18, fill="#aed6f1")
    elif name == "pool":
        p.rect(cx - k, cy - k * 0.2, cx + k, cy + k * 0.6, fill="#5dade2", r=8)
        p.arc(cx + k * 0.4, cy - k * 0.2, k * 0.25, k * 0.6, 180, 360, fill="#bdc3c7", width=4)
    elif name == "dining":
        p.ell(cx, cy, k * 0.7, fill="#ffffff")
        p.ell(cx, cy, k * 0.45, fill="#f5cba7")
        p.line([(cx - k * 0.95, cy - k * 0.6), (cx - k * 0.95, cy + k * 0.7)], "#95a5a6", 4)
        p.line([(cx + k * 0.95, cy - k * 0.6), (cx + k * 0.95, cy + k * 0.7)], "#95a5a6", 4)
    elif name == "decorate":
        p.ell(cx, cy, k * 0.85, k * 0.7, fill="#f5cba7")
        for i, c in enumerate(("#e74c3c", "#3498db", "#2ecc71", "#f1c40f")):
            a = math.radians(200 + i * 45)
            p.ell(cx + math.cos(a) * k * 0.5, cy + math.sin(a) * k * 0.4, k * 0.13, fill=c, width=2)
    else:
        raise KeyError(name)


def d_room_sign(p, w, h, look):
    """Hub room button: a sign with a picture and a name."""
    col = look.get("fill", "#e67e22")
    p.rect(6, 6, w - 6, h - 6, fill=col, r=22)
    p.rect(16, 16, w - 16, h * 0.68, fill="#fef9e7", r=14)
    room_glyph(p, look["glyph"], w / 2, h * 0.4, min(w, h) * 0.42)
    p.fit_text(w / 2, h * 0.82, look["text"], w - 30, h * 0.16, "#ffffff", INK, 2)


DRAWERS = {
    "hand": d_hand, "bag": d_bag, "xray": d_xray, "belt": d_belt, "desk": d_desk, "passport": d_passport,
    "passport_page": d_passport_page, "stamp": d_stamp, "approved": d_approved, "key": d_key,
    "bucket": d_bucket, "loading_strip": d_loading_strip, "loading_bar": d_loading_bar, "speech": d_speech,
    "tunnel": d_tunnel, "mascot": d_mascot, "podium": d_podium, "tree": d_tree, "cloud": d_cloud,
    "room_sign": d_room_sign,
}
