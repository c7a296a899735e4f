"""Flat drawing on a supersampled RGBA canvas.

Coordinates are output pixels, y down (PIL's), so drawers read like the final
image. Everything is drawn S times larger and reduced once at the end, which
gives smooth edges without any antialiasing support in ImageDraw.
"""
import math
from PIL import Image, ImageDraw, ImageFont
from system import FONT_BOLD

INK = (60, 40, 32, 255)          # the outline colour of every drawing
CLEAR = (0, 0, 0, 0)


def word(look, w):
    """A word a drawer writes by itself, in the look's language (look.words maps it)."""
    return look.get("words", {}).get(w, w)


def rgba(c, a=255):
    if isinstance(c, tuple):
        return c if len(c) == 4 else c + (a,)
    c = c.lstrip("#")
    if len(c) == 8:
        return tuple(int(c[i:i + 2], 16) for i in (0, 2, 4, 6))
    return tuple(int(c[i:i + 2], 16) for i in (0, 2, 4)) + (a,)


def shade(c, f):
    """Lighter (f > 1) or darker (f < 1) version of a colour."""
    r, g, b, a = rgba(c)
    if f >= 1:
        t = f - 1
        return (int(r + (255 - r) * t), int(g + (255 - g) * t), int(b + (255 - b) * t), a)
    return (int(r * f), int(g * f), int(b * f), a)


class Pen:
    def __init__(self, w, h, bg=CLEAR):
        self.w, self.h = w, h
        self.S = 2 if max(w, h) <= 1400 else 1
        self.img = Image.new("RGBA", (w * self.S, h * self.S), rgba(bg))
        self.d = ImageDraw.Draw(self.img)

    # --- geometry helpers -------------------------------------------------
    def _p(self, pts):
        return [(x * self.S, y * self.S) for x, y in pts]

    def _w(self, width):
        return max(1, int(round(width * self.S)))

    # --- primitives ---------------------------------------------------------
    def ell(self, cx, cy, rx, ry=None, fill=None, line=INK, width=3):
        ry = rx if ry is None else ry
        box = [(cx - rx) * self.S, (cy - ry) * self.S, (cx + rx) * self.S, (cy + ry) * self.S]
        self.d.ellipse(box, fill=rgba(fill) if fill else None,
                       outline=rgba(line) if line and width else None, width=self._w(width) if width else 0)

    def rect(self, x0, y0, x1, y1, fill=None, r=0, line=INK, width=3):
        box = [x0 * self.S, y0 * self.S, x1 * self.S, y1 * self.S]
        kw = dict(fill=rgba(fill) if fill else None,
                  outline=rgba(line) if line and width else None, width=self._w(width) if width else 0)
        if r:
            self.d.rounded_rectangle(box, radius=r * self.S, **kw)
        else:
            self.d.rectangle(box, **kw)

    def poly(self, pts, fill=None, line=INK, width=3):
        self.d.polygon(self._p(pts), fill=rgba(fill) if fill else None)
        if line and width:
            self.line(list(pts) + [pts[0]], line, width)

    def line(self, pts, fill=INK, width=3):
        pts = self._p(pts)
        wd = self._w(width)
        self.d.line(pts, fill=rgba(fill), width=wd, joint="curve")
        r = wd / 2
        for x, y in (pts[0], pts[-1]):
            self.d.ellipse([x - r, y - r, x + r, y + r], fill=rgba(fill))

    def arc(self, cx, cy, rx, ry, a0, a1, fill=INK, width=3):
        box = [(cx - rx) * self.S, (cy - ry) * self.S, (cx + rx) * self.S, (cy + ry) * self.S]
        self.d.arc(box, a0, a1, fill=rgba(fill), width=self._w(width))

    def pie(self, cx, cy, rx, ry, a0, a1, fill, line=INK, width=3):
        box = [(cx - rx) * self.S, (cy - ry) * self.S, (cx + rx) * self.S, (cy + ry) * self.S]
        self.d.pieslice(box, a0, a1, fill=rgba(fill),
                        outline=rgba(line) if line and width else None, width=self._w(width) if width else 0)

    def star(self, cx, cy, ro, ri=None, n=5, fill="#ffd23f", line=INK, width=3, rot=-90):
        ri = ro * 0.45 if ri is None else ri
        pts = []
        for i in range(2 * n):
            r = ro if i % 2 == 0 else ri
            a = math.radians(rot + i * 180 / n)
            pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
        self.poly(pts, fill, line, width)

    def text(self, cx, cy, s, size, fill="#ffffff", line=INK, width=0):
        font = ImageFont.truetype(FONT_BOLD, int(size * self.S))
        kw = {}
        if width:
            kw = dict(stroke_width=self._w(width), stroke_fill=rgba(line))
        self.d.text((cx * self.S, cy * self.S), s, font=font, fill=rgba(fill), anchor="mm", **kw)

    def fit_text(self, cx, cy, s, max_w, size, fill="#ffffff", line=INK, width=0):
        """Text shrunk until it fits max_w."""
        while size > 6:
            font = ImageFont.truetype(FONT_BOLD, int(size * self.S))
            if font.getlength(s) <= max_w * self.S:
                break
            size -= 1
        self.text(cx, cy, s, size, fill, line, width)

    # --- finishing ----------------------------------------------------------
    def image(self):
        if self.S == 1:
            return self.img
        small = self.img.convert("RGBa").resize((self.w, self.h), Image.LANCZOS)
        return small.convert("RGBA")


def save_png(img, path):
    path.parent.mkdir(parents=True, exist_ok=True)
    img.save(path, format="PNG", optimize=True)
