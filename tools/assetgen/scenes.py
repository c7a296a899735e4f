"""Full-screen backdrops, 960 x 640 unless the manifest says otherwise.
Drawn in image coordinates (y down); design y is 640 - image y."""
import math
import random
from pen import INK, shade, word


def sky(p, w, h, top="#7fd3f5", bottom="#c9eefc", bands=8):
    for i in range(bands):
        t = i / (bands - 1)
        c = tuple(int(a + (b - a) * t) for a, b in zip(_c(top), _c(bottom)))
        p.rect(0, h * i / bands, w, h * (i + 1) / bands + 1, fill=c, line=None, width=0)


def _c(hexs):
    hexs = hexs.lstrip("#")
    return tuple(int(hexs[i:i + 2], 16) for i in (0, 2, 4))


def cloud(p, x, y, s, fill="#ffffff"):
    for dx, dy, r in ((0, 0, 0.5), (-0.45, 0.12, 0.36), (0.45, 0.12, 0.38), (0.2, -0.2, 0.36)):
        p.ell(x + dx * s, y + dy * s, r * s, r * s * 0.8, fill=fill, line=None)


def tiles(p, x0, y0, x1, y1, a="#f5cba7", b="#edbb99", n=10, rows=4):
    tw = (x1 - x0) / n
    th = (y1 - y0) / rows
    for j in range(rows):
        for i in range(n):
            p.rect(x0 + i * tw, y0 + j * th, x0 + (i + 1) * tw, y0 + (j + 1) * th,
                   fill=a if (i + j) % 2 == 0 else b, line=shade(b, 0.9), width=1)


def wallpaper(p, x0, y0, x1, y1, base, stripe, step=60):
    p.rect(x0, y0, x1, y1, fill=base, line=None, width=0)
    x = x0
    while x < x1:
        p.rect(x, y0, x + step / 3, y1, fill=stripe, line=None, width=0)
        x += step


def window(p, x, y, w, h):
    p.rect(x - 8, y - 8, x + w + 8, y + h + 8, fill="#ffffff")
    p.rect(x, y, x + w, y + h, fill="#aee4f8")
    cloud(p, x + w * 0.35, y + h * 0.35, w * 0.3)
    p.line([(x + w / 2, y), (x + w / 2, y + h)], "#ffffff", 8)
    p.line([(x, y + h / 2), (x + w, y + h / 2)], "#ffffff", 8)


def plant(p, x, base, s=1.0):
    p.poly([(x - 30 * s, base - 60 * s), (x + 30 * s, base - 60 * s), (x + 22 * s, base), (x - 22 * s, base)],
           fill="#e67e22")
    for a in (-60, -30, 0, 30, 60):
        r = math.radians(a - 90)
        p.ell(x + math.cos(r) * 45 * s, base - 90 * s + math.sin(r) * 40 * s, 22 * s, 14 * s, fill="#27ae60")


def frame_picture(p, x, y, w, h, col="#f39c12"):
    p.rect(x, y, x + w, y + h, fill=col)
    p.rect(x + 10, y + 10, x + w - 10, y + h - 10, fill="#aee4f8", width=2)
    p.poly([(x + 10, y + h - 10), (x + w * 0.4, y + h * 0.4), (x + w * 0.7, y + h - 10)], fill="#27ae60", width=2)
    p.ell(x + w * 0.72, y + h * 0.32, h * 0.1, fill="#f4d03f", width=2)


def grass(p, w, y, h, col="#7dcea0"):
    p.rect(0, y, w, h, fill=col, line=None, width=0)
    rnd = random.Random(int(y))
    for _ in range(int(w / 12)):
        x = rnd.uniform(0, w)
        yy = rnd.uniform(y + 10, h)
        p.line([(x, yy), (x - 4, yy - 10)], shade(col, 0.8), 2)


# --- the scenes -----------------------------------------------------------------

def s_loading(p, w, h, look):
    sky(p, w, h, "#8e44ad", "#d2b4de")
    rnd = random.Random(7)
    for _ in range(40):
        p.star(rnd.uniform(0, w), rnd.uniform(0, h), rnd.uniform(5, 12), fill="#fdebd0", line=None)
    for x, y, s in ((120, 520, 150), (820, 560, 180), (480, 600, 140)):
        cloud(p, x, y, s, "#e8daef")


def s_lobby(p, w, h, look):
    wallpaper(p, 0, 0, w, 420, "#f9e79f", "#f7dc6f")
    p.rect(0, 380, w, 420, fill="#b9770e", line=None, width=0)
    tiles(p, 0, 420, w, h, "#f5cba7", "#e59866", 12, 3)
    window(p, 640, 60, 240, 180)
    p.rect(120, 30, 520, 90, fill="#c0392b", r=20)
    p.fit_text(320, 60, word(look, "HOTEL"), 360, 40, "#ffd23f", INK, 2)
    for x in (560, 920):
        plant(p, x, 420, 1.0)
    # key board on the wall
    p.rect(40, 120, 150, 240, fill="#a04000", r=8)
    for i in range(3):
        for j in range(2):
            p.ell(65 + i * 30, 150 + j * 50, 6, fill="#f4d03f", width=2)


def s_splash(p, w, h, look):
    sky(p, w, h, "#fef9e7", "#fad7a0")
    for i in range(12):
        a = math.radians(i * 30)
        p.poly([(w / 2, h * 0.55), (w / 2 + math.cos(a) * 900, h * 0.55 + math.sin(a) * 900),
                (w / 2 + math.cos(a + 0.2) * 900, h * 0.55 + math.sin(a + 0.2) * 900)], fill="#fdebd0", line=None)


def building(p, x, base, bw, bh, wall, roof, door=True, windows=2, label=None):
    p.rect(x - bw / 2, base - bh, x + bw / 2, base, fill=wall)
    p.poly([(x - bw / 2 - 20, base - bh), (x, base - bh - bh * 0.45), (x + bw / 2 + 20, base - bh)], fill=roof)
    for i in range(windows):
        wx = x - bw / 2 + (i + 1) * bw / (windows + 1)
        p.rect(wx - 22, base - bh * 0.8, wx + 22, base - bh * 0.5, fill="#aee4f8")
        p.line([(wx, base - bh * 0.8), (wx, base - bh * 0.5)], "#ffffff", 4)
    if door:
        p.rect(x - 24, base - 70, x + 24, base, fill="#a0522d")
        p.ell(x + 14, base - 35, 4, fill="#f1c40f", width=1)
    if label:
        p.fit_text(x, base - bh + 24, label, bw - 20, 22, "#ffffff", INK, 2)


def s_hotel_front(p, w, h, look):
    sky(p, w, h * 0.7)
    for x, y, s in ((150, 90, 110), (800, 70, 130), (470, 40, 90)):
        cloud(p, x, y, s)
    grass(p, w, h * 0.68, h)
    building(p, 480, h * 0.72, 560, 300, "#f5b7b1", "#c0392b", door=False, windows=4)
    p.rect(400, h * 0.72 - 120, 560, h * 0.72, fill="#a0522d")
    p.line([(480, h * 0.72 - 120), (480, h * 0.72)], INK, 3)
    p.rect(330, h * 0.72 + 4, 630, h, fill="#f0b27a", line=None, width=0)
    for x in (120, 840):
        p.ell(x, h * 0.75, 70, 40, fill="#27ae60")


def s_grounds(p, w, h, look):
    """The wide hub picture: the hotel's buildings from left to right."""
    sky(p, w, h * 0.55, bands=6)
    for x in range(150, w, 520):
        cloud(p, x, 70 + (x % 3) * 25, 120)
    grass(p, w, h * 0.5, h)
    # the path
    p.rect(0, h * 0.82, w, h * 0.92, fill="#f0b27a", line=None, width=0)
    base = h * 0.5
    # reception, outside door, room, washroom (upper row)
    building(p, 513, base + 40, 300, 190, "#f9e79f", "#c0392b", label=word(look, "RECEPTION"))
    building(p, 999, base + 40, 260, 170, "#d6eaf8", "#2e86c1", label=word(look, "ROOMS"))
    building(p, 1912, base + 20, 220, 150, "#d1f2eb", "#16a085", label=word(look, "WASHROOM"))
    building(p, 2428, base + 30, 280, 170, "#fadbd8", "#cb4335", label=word(look, "DINING"))
    building(p, 3118, base + 30, 300, 180, "#e8daef", "#7d3c98", label=word(look, "DECOR"))
    # the room inside (lower left) and the pool (lower middle)
    building(p, 1638, h * 0.78, 260, 150, "#fdebd0", "#ca6f1e", label=word(look, "BEDROOM"))
    p.rect(2238 - 200, h * 0.66, 2238 + 200, h * 0.88, fill="#5dade2", r=30)
    p.rect(2238 - 180, h * 0.69, 2238 + 180, h * 0.85, fill="#85c1e9", r=24, width=2)
    for x in (2238 - 260, 2238 + 260):
        p.arc(x, h * 0.7, 18, 50, 180, 360, fill="#bdc3c7", width=5)
    rnd = random.Random(3)
    for _ in range(60):
        x = rnd.uniform(0, w)
        y = rnd.uniform(h * 0.93, h - 5)
        p.ell(x, y, 6, fill=rnd.choice(["#f1948a", "#f7dc6f", "#bb8fce", "#ffffff"]), width=1)


def s_room_out(p, w, h, look):
    """Outside the guests' room: a wall with the door on the left, a path."""
    sky(p, w, 140)
    wallpaper(p, 0, 60, w, 470, "#fad7a0", "#f8c471", 80)
    p.rect(0, 40, w, 75, fill="#c0392b", line=None, width=0)
    window(p, 330, 150, 200, 150)
    p.rect(0, 470, w, h, fill="#d5dbdb", line=None, width=0)
    tiles(p, 0, 480, w, h, "#d5dbdb", "#bfc9ca", 10, 2)
    p.rect(10, 80, 220, 425, fill="#784212")          # door frame
    plant(p, 800, 470, 0.9)


def s_bedroom(p, w, h, look):
    wallpaper(p, 0, 0, w, 440, "#d6eaf8", "#c2dcf2", 70)
    window(p, 620, 70, 220, 170)
    frame_picture(p, 120, 90, 160, 120)
    p.rect(0, 430, w, h, fill="#ca6f1e", line=None, width=0)
    for i in range(8):
        p.line([(i * 130, 430), (i * 130 - 60, h)], "#a04000", 3)
    # bed: headboard on the right, mattress under the sheet and pillow
    p.rect(590, 330, 640, 560, fill="#784212", r=10)
    p.rect(170, 470, 600, 560, fill="#a04000", r=8)
    p.rect(170, 440, 600, 480, fill="#fdfefe", r=10)
    p.rect(150, 420, 185, 590, fill="#784212", r=8)


def s_washroom(p, w, h, look):
    tiles(p, 0, 0, w, 440, "#d1f2eb", "#a3e4d7", 12, 6)
    p.rect(0, 430, w, h, fill="#e5e8e8", line=None, width=0)
    tiles(p, 0, 440, w, h, "#f2f3f4", "#d5d8dc", 10, 3)
    # tub and basin
    p.rect(480, 240, 900, 360, fill="#ffffff", r=40)
    p.line([(860, 200), (860, 250)], "#95a5a6", 8)
    p.rect(240, 150, 340, 230, fill="#ffffff", r=20)
    p.rect(250, 40, 330, 140, fill="#aed6f1", r=10)      # mirror


def s_dining(p, w, h, look):
    wallpaper(p, 0, 0, w, 420, "#fdebd0", "#fad7a0", 90)
    p.rect(0, 380, w, 420, fill="#a04000", line=None, width=0)
    p.rect(0, 420, w, h, fill="#d35400", line=None, width=0)
    tiles(p, 0, 420, w, h, "#e59866", "#dc7633", 10, 3)
    window(p, 60, 80, 170, 140)
    p.rect(430, 440, 720, 470, fill="#a04000", r=8)       # table
    for x in (450, 690):
        p.rect(x, 470, x + 18, 560, fill="#784212")


def s_pool(p, w, h, look):
    """Pool deck with the pool cut out: the floor and water sprites show through."""
    sky(p, w, 230)
    cloud(p, 200, 80, 120)
    cloud(p, 720, 60, 100)
    p.rect(0, 200, w, 250, fill="#7dcea0", line=None, width=0)
    tiles(p, 0, 250, w, h, "#f9e79f", "#f7dc6f", 12, 5)
    p.rect(312, 362, 948, 598, fill="#ffffff", r=24, width=4)
    p.rect(320, 370, 940, 590, fill=(0, 0, 0, 0), r=20, line=INK, width=3)
    for x in (330, 930):
        p.arc(x, 380, 16, 40, 180, 360, fill="#bdc3c7", width=5)


def s_closeup(p, w, h, look):
    """Close-up backdrop: a soft vignette in the given colour."""
    col = look.get("fill", "#fdebd0")
    p.rect(0, 0, w, h, fill=shade(col, 0.75), line=None, width=0)
    p.rect(24, 24, w - 24, h - 24, fill=col, r=40, width=4)
    for i in range(6):
        p.ell(60 + i * 168, 48, 10, fill=shade(col, 0.85), line=None)


def s_wood(p, w, h, look):
    """A door seen up close (the lock close-up)."""
    p.rect(0, 0, w, h, fill="#a0522d", line=None, width=0)
    for i in range(9):
        p.line([(i * 120 + 40, 0), (i * 120 + 60, h)], "#8b4513", 6)
    p.rect(30, 30, w - 30, h - 30, fill=None, r=30, line="#6e2c00", width=10)


def s_dress_room(p, w, h, look):
    wallpaper(p, 0, 0, w, 470, "#f5eef8", "#ebdef0", 80)
    p.rect(0, 464, w, h, fill="#dc7633", line=None, width=0)


SCENES = {"loading": s_loading, "lobby": s_lobby, "splash": s_splash, "hotel_front": s_hotel_front,
          "grounds": s_grounds, "room_out": s_room_out, "bedroom": s_bedroom, "washroom": s_washroom,
          "dining": s_dining, "pool": s_pool, "closeup": s_closeup, "wood": s_wood, "dress_room": s_dress_room}


def d_scene(p, w, h, look):
    SCENES[look["scene"]](p, w, h, look)
