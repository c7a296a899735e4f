"""Generic pieces: panels, buttons with icons, word art, particle textures,
sprite sheets. Objects and backgrounds live in props.py and scenes.py."""
import math
from pen import INK, CLEAR, rgba, shade


def d_solid(p, w, h, look):
    p.rect(0, 0, w, h, fill=look.get("fill", "#000000"), line=None, width=0)


def d_panel(p, w, h, look):
    fill = look.get("fill", "#fff4d6")
    border = look.get("border", "#f39c12")
    r = look.get("radius", min(w, h) * 0.12)
    p.rect(3, 3, w - 3, h - 3, fill=border, r=r, width=3)
    inset = look.get("inset", max(6, min(w, h) * 0.05))
    p.rect(inset, inset, w - inset, h - inset, fill=fill, r=max(2, r - inset / 2), width=2)
    if "ribbon" in look:
        rw, rh = w * 0.7, min(64, h * 0.2)
        y = look.get("ribbon_y", rh * 0.55)
        p.poly([(w / 2 - rw / 2 - 30, y), (w / 2 - rw / 2, y - rh / 2 + 6), (w / 2 - rw / 2, y + rh / 2 + 6)],
               fill=shade(look.get("ribbon_fill", "#e74c3c"), 0.75))
        p.poly([(w / 2 + rw / 2 + 30, y), (w / 2 + rw / 2, y - rh / 2 + 6), (w / 2 + rw / 2, y + rh / 2 + 6)],
               fill=shade(look.get("ribbon_fill", "#e74c3c"), 0.75))
        p.rect(w / 2 - rw / 2, y - rh / 2, w / 2 + rw / 2, y + rh / 2, fill=look.get("ribbon_fill", "#e74c3c"), r=8)
        p.fit_text(w / 2, y, look["ribbon"], rw - 20, rh * 0.55, "#ffffff", INK, 2)
    if "text" in look:
        lines = look["text"].split("\n")
        size = look.get("text_size", 30)
        y0 = look.get("text_y", h / 2) - (len(lines) - 1) * size * 0.6
        for i, s in enumerate(lines):
            p.fit_text(w / 2, y0 + i * size * 1.2, s, w - 2 * inset - 20, size,
                       look.get("text_fill", "#6b3b1f"), INK, look.get("text_line", 0))
    for d in look.get("dots", []):       # decorations: [x, y, r, colour]
        p.ell(d[0], d[1], d[2], fill=d[3])


def d_words(p, w, h, look):
    size = look.get("size", h * 0.7)
    lines = look["text"].split("\n")
    y0 = h / 2 - (len(lines) - 1) * size * 0.55
    for i, s in enumerate(lines):
        p.fit_text(w / 2, y0 + i * size * 1.1, s, w - 8, size, look.get("fill", "#ffd23f"),
                   look.get("line", INK), look.get("stroke", max(2, size * 0.08)))


# --- icons, drawn into a box (x0, y0, size) -------------------------------------

def icon(p, name, cx, cy, s, col="#ffffff"):
    """A white glyph about s pixels across centred at (cx, cy)."""
    k = s / 2
    if name in ("back", "next", "left", "right"):
        d = -1 if name in ("back", "left") else 1
        p.poly([(cx + d * k, cy), (cx - d * k * 0.1, cy - k * 0.8), (cx - d * k * 0.1, cy - k * 0.32),
                (cx - d * k, cy - k * 0.32), (cx - d * k, cy + k * 0.32), (cx - d * k * 0.1, cy + k * 0.32),
                (cx - d * k * 0.1, cy + k * 0.8)], fill=col)
    elif name in ("up", "down"):
        d = -1 if name == "up" else 1
        p.poly([(cx, cy + d * k), (cx - k * 0.8, cy - d * k * 0.1), (cx - k * 0.32, cy - d * k * 0.1),
                (cx - k * 0.32, cy - d * k), (cx + k * 0.32, cy - d * k), (cx + k * 0.32, cy - d * k * 0.1),
                (cx + k * 0.8, cy - d * k * 0.1)], fill=col)
    elif name == "play":
        p.poly([(cx - k * 0.6, cy - k * 0.85), (cx + k * 0.9, cy), (cx - k * 0.6, cy + k * 0.85)], fill=col)
    elif name == "home":
        p.poly([(cx, cy - k), (cx + k, cy - k * 0.05), (cx + k * 0.7, cy - k * 0.05), (cx + k * 0.7, cy + k * 0.85),
                (cx - k * 0.7, cy + k * 0.85), (cx - k * 0.7, cy - k * 0.05), (cx - k, cy - k * 0.05)], fill=col)
        p.rect(cx - k * 0.22, cy + k * 0.25, cx + k * 0.22, cy + k * 0.85, fill="#c0392b", width=2)
    elif name == "refresh":
        p.arc(cx, cy, k * 0.75, k * 0.75, 40, 330, fill=col, width=k * 0.32)
        p.poly([(cx + k * 0.95, cy - k * 0.55), (cx + k * 0.35, cy - k * 0.05), (cx + k * 0.98, cy + k * 0.15)],
               fill=col, width=2)
    elif name == "camera":
        p.rect(cx - k, cy - k * 0.55, cx + k, cy + k * 0.75, fill=col, r=k * 0.2)
        p.rect(cx - k * 0.35, cy - k * 0.8, cx + k * 0.35, cy - k * 0.5, fill=col, r=4)
        p.ell(cx, cy + k * 0.1, k * 0.45, fill="#5dade2")
    elif name == "save":
        p.rect(cx - k * 0.9, cy - k * 0.9, cx + k * 0.9, cy + k * 0.9, fill=col, r=k * 0.15)
        p.rect(cx - k * 0.5, cy - k * 0.9, cx + k * 0.5, cy - k * 0.3, fill="#5dade2", width=2)
        p.rect(cx - k * 0.6, cy + k * 0.1, cx + k * 0.6, cy + k * 0.75, fill="#ecf0f1", width=2)
    elif name == "cross":
        p.line([(cx - k * 0.6, cy - k * 0.6), (cx + k * 0.6, cy + k * 0.6)], col, k * 0.35)
        p.line([(cx + k * 0.6, cy - k * 0.6), (cx - k * 0.6, cy + k * 0.6)], col, k * 0.35)
    elif name == "check":
        p.line([(cx - k * 0.7, cy), (cx - k * 0.15, cy + k * 0.55), (cx + k * 0.75, cy - k * 0.6)], col, k * 0.3)
    elif name == "star":
        p.star(cx, cy, k, fill=col)
    elif name == "shield":
        p.poly([(cx, cy - k), (cx + k * 0.8, cy - k * 0.6), (cx + k * 0.65, cy + k * 0.3), (cx, cy + k),
                (cx - k * 0.65, cy + k * 0.3), (cx - k * 0.8, cy - k * 0.6)], fill=col)
        p.line([(cx - k * 0.35, cy), (cx - k * 0.05, cy + k * 0.3), (cx + k * 0.4, cy - k * 0.3)], "#27ae60", k * 0.18)
    elif name == "stamp":
        p.rect(cx - k * 0.25, cy - k, cx + k * 0.25, cy - k * 0.2, fill="#8b4a2b", r=k * 0.2)
        p.rect(cx - k * 0.8, cy - k * 0.25, cx + k * 0.8, cy + k * 0.35, fill="#e74c3c", r=k * 0.1)
        p.rect(cx - k * 0.9, cy + k * 0.35, cx + k * 0.9, cy + k * 0.6, fill="#34495e", r=3)
    elif name == "key":
        p.ell(cx - k * 0.5, cy, k * 0.42, fill="#f1c40f")
        p.ell(cx - k * 0.5, cy, k * 0.15, fill="#ffffff")
        p.rect(cx - k * 0.1, cy - k * 0.12, cx + k * 0.95, cy + k * 0.12, fill="#f1c40f")
        p.rect(cx + k * 0.55, cy, cx + k * 0.7, cy + k * 0.4, fill="#f1c40f", width=2)
        p.rect(cx + k * 0.78, cy, cx + k * 0.93, cy + k * 0.3, fill="#f1c40f", width=2)
    elif name == "hammer":
        p.rect(cx - k * 0.1, cy - k * 0.4, cx + k * 0.1, cy + k, fill="#b9770e", r=3)
        p.rect(cx - k * 0.75, cy - k * 0.85, cx + k * 0.75, cy - k * 0.35, fill="#95a5a6", r=4)
    elif name == "needle":
        p.line([(cx - k * 0.8, cy + k * 0.8), (cx + k * 0.8, cy - k * 0.8)], "#bdc3c7", k * 0.14)
        p.ell(cx + k * 0.62, cy - k * 0.62, k * 0.14, k * 0.14, fill="#ffffff")
        p.arc(cx + k * 0.1, cy - k * 0.1, k * 0.6, k * 0.9, 240, 330, fill="#e74c3c", width=3)
    elif name == "glue":
        p.rect(cx - k * 0.45, cy - k * 0.4, cx + k * 0.45, cy + k * 0.9, fill="#ecf0f1", r=k * 0.2)
        p.poly([(cx - k * 0.2, cy - k * 0.4), (cx, cy - k), (cx + k * 0.2, cy - k * 0.4)], fill="#e67e22")
        p.text(cx, cy + k * 0.3, "G", k * 0.7, "#e67e22")
    elif name == "heart":
        p.ell(cx - k * 0.45, cy - k * 0.25, k * 0.5, fill=col, line=None)
        p.ell(cx + k * 0.45, cy - k * 0.25, k * 0.5, fill=col, line=None)
        p.poly([(cx - k * 0.93, cy - k * 0.1), (cx, cy + k * 0.9), (cx + k * 0.93, cy - k * 0.1)], fill=col,
               line=None)
    else:
        raise KeyError("unknown icon " + name)


def d_button(p, w, h, look):
    """Round, pill or square button with an icon and/or text."""
    fill = look.get("fill", "#2ecc71")
    shape = look.get("shape", "circle")
    if shape == "circle":
        r = min(w, h) / 2 - 3
        p.ell(w / 2, h / 2 + 3, r - 1, fill=shade(fill, 0.7), line=None)
        p.ell(w / 2, h / 2, r - 3, fill=fill)
        p.ell(w / 2 - r * 0.3, h / 2 - r * 0.45, r * 0.32, r * 0.16, fill=shade(fill, 1.4), line=None)
    else:
        rr = (h / 2 - 4) if shape == "pill" else min(w, h) * 0.2
        p.rect(3, 7, w - 3, h - 3, fill=shade(fill, 0.7), r=rr, line=None, width=0)
        p.rect(3, 3, w - 3, h - 7, fill=fill, r=rr)
        p.rect(w * 0.15, 8, w * 0.5, 14, fill=shade(fill, 1.35), r=3, line=None, width=0)
    ic = look.get("icon")
    txt = look.get("text")
    if ic and txt:
        s = min(w, h) * 0.5
        icon(p, ic, h * 0.5, h / 2 - 2, s, look.get("icon_fill", "#ffffff"))
        p.fit_text(h * 0.5 + (w - h * 0.5) / 2, h / 2 - 2, txt, w - h - 10, h * 0.36, "#ffffff", INK, 2)
    elif ic:
        icon(p, ic, w / 2, h / 2 - 1, min(w, h) * look.get("icon_scale", 0.5), look.get("icon_fill", "#ffffff"))
    elif txt:
        p.fit_text(w / 2, h / 2 - 2, txt, w - 24, look.get("text_size", h * 0.42), "#ffffff", INK, 2)


def d_plate(p, w, h, look):
    """Round plate that a tool button stands on."""
    fill = look.get("fill", "#fdebd0")
    p.rect(4, 6, w - 4, h - 2, fill=shade(fill, 0.75), r=min(w, h) * 0.28, line=None, width=0)
    p.rect(4, 3, w - 4, h - 6, fill=fill, r=min(w, h) * 0.28, width=4, line=look.get("line", "#e67e22"))


def d_icon_button(p, w, h, look):
    """A tool picture on a transparent background (tool slots)."""
    icon(p, look["icon"], w / 2, h / 2, min(w, h) * 0.8, look.get("fill", "#ffffff"))


def d_spark(p, w, h, look):
    """Soft round particle: concentric rings of falling alpha."""
    col = rgba(look.get("fill", "#ffffff"))
    n = 12
    for i in range(n):
        r = (w / 2) * (1 - i / n)
        a = int(255 * ((i + 1) / n) ** 1.6)
        p.ell(w / 2, h / 2, r, h / 2 * (1 - i / n), fill=col[:3] + (a,), line=None)


def d_star(p, w, h, look):
    p.star(w / 2, h / 2 + h * 0.04, w / 2 - 2, fill=look.get("fill", "#ffd23f"),
           line=look.get("line", INK), width=look.get("width", 2))


def d_drop(p, w, h, look):
    col = look.get("fill", "#5dade2")
    p.poly([(w / 2, 1), (w * 0.85, h * 0.6), (w * 0.15, h * 0.6)], fill=col, line=None)
    p.ell(w / 2, h * 0.62, w * 0.36, h * 0.36, fill=col, line=None)
    p.ell(w * 0.4, h * 0.6, w * 0.1, fill="#ffffff", line=None)


def d_flower(p, w, h, look):
    col = look.get("fill", "#ff7fbf")
    for i in range(5):
        a = math.radians(i * 72 - 90)
        p.ell(w / 2 + math.cos(a) * w * 0.24, h / 2 + math.sin(a) * h * 0.24, w * 0.2, fill=col, line=None)
    p.ell(w / 2, h / 2, w * 0.16, fill="#ffd23f", line=None)


def d_digits(p, w, h, look):
    """Digit sheet: cells of look.cell pixels, glyphs in order."""
    cw, ch = look["cell"]
    for i, g in enumerate(look["glyphs"]):
        p.text(i * cw + cw / 2, ch / 2, g, ch * 0.8, look.get("fill", "#ffd23f"), INK, ch * 0.07)


def d_coins(p, w, h, look):
    """Spinning-coin sheet: the coin's width follows a cosine over the frames."""
    cw, ch = look["cell"]
    n = look["count"]
    for i in range(n):
        k = abs(math.cos(math.pi * i / n))
        rx = max(4, (cw / 2 - 3) * k)
        cx, cy = i * cw + cw / 2, ch / 2
        p.ell(cx, cy, rx, ch / 2 - 3, fill="#f1c40f")
        if rx > 10:
            p.ell(cx, cy, rx * 0.7, (ch / 2 - 3) * 0.7, fill="#f7dc6f", line="#d4ac0d", width=2)
            p.text(cx, cy, "$", ch * 0.4 * max(k, 0.3), "#d4ac0d")


def d_thumb_frame(p, w, h, look):
    """A frame around a 150 x 150 picture (picture area 10..w-10, 30..h-10) with a tag on top."""
    p.rect(2, 24, w - 2, h - 2, fill="#f39c12", r=16)
    p.rect(10, 30, w - 10, h - 10, fill=CLEAR, r=8, line=INK, width=2)
    p.rect(w * 0.25, 2, w * 0.75, 40, fill="#e74c3c", r=10)
    p.fit_text(w / 2, 21, look.get("text", "NEW"), w * 0.45, 24, "#ffffff", INK, 1)


def d_app_icons(p, w, h, look):
    """Promotion picture of app icons in a grid, row by row from the top-left."""
    cw, ch = look["cell"]
    cols = int(w // cw)
    for i, (name, fill, glyph) in enumerate(look["apps"]):
        x, y = (i % cols) * cw, (i // cols) * ch
        p.rect(x + cw * 0.06, y + ch * 0.06, x + cw * 0.94, y + ch * 0.94, fill=fill, r=cw * 0.18)
        icon(p, glyph, x + cw / 2, y + ch * 0.42, cw * 0.42)
        p.fit_text(x + cw / 2, y + ch * 0.8, name, cw * 0.8, ch * 0.12, "#ffffff", INK, 2)


DRAWERS = {
    "app_icons": d_app_icons,
    "thumb_frame": d_thumb_frame,
    "solid": d_solid, "panel": d_panel, "words": d_words, "button": d_button, "plate": d_plate,
    "icon": d_icon_button, "spark": d_spark, "star": d_star, "drop": d_drop, "flower": d_flower,
    "digits": d_digits, "coins": d_coins,
}
