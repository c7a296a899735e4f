"""The boy and the girl guest, and the eye pieces that sit over their faces.

Face geometry is derived from the eye position the scenes use, so a body, its
eye whites, pupils, closed-eye overlay and lips line up wherever a scene puts
them. Positions in the manifest are in the sprite's own space, y up from the
bottom-left (the engine's convention); they are flipped here.
"""
from pen import INK, CLEAR, shade

SKIN = "#f7c9a1"
HAIR = {"boy": "#5a3319", "girl": "#9a3f1c"}
CLOTHES = {"boy": ("#3f8ed8", "#2d4f86"), "girl": ("#ef6fa3", "#ffd23f")}


def face_metrics(look):
    r = look["head"]
    return dict(R=r, gap=0.74 * r, erx=0.17 * r, ery=0.21 * r)


def _eyes_img(look, h):
    ex, ey = look["eyes"]
    return ex, h - ey


def _cap(cx, cy, r, yline):
    """Points of a circle's part above the line y = yline, left to right over the top."""
    import math
    pts = []
    for i in range(0, 181, 6):
        a = math.radians(180 + i)
        x, y = cx + r * math.cos(a), cy + r * math.sin(a)
        if y <= yline:
            pts.append((x, y))
    dy = yline - cy
    dx = math.sqrt(max(0.0, r * r - dy * dy))
    return [(cx - dx, yline)] + pts + [(cx + dx, yline)]


def draw_guest(p, w, h, look):
    """A standing (or swimming) guest. look: gender, eyes [x,y], head, eyes_mode
    'holes' (whites and pupils are separate sprites beneath) or 'drawn',
    mouth [x,y] or absent (lips are a separate sprite), pose stand|swim."""
    g = look["gender"]
    m = face_metrics(look)
    R = m["R"]
    ex, ey = _eyes_img(look, h)
    hx, hy = ex, ey + 0.22 * R                       # head centre
    shirt, pants = CLOTHES[g]
    hair = HAIR[g]
    pose = look.get("pose", "stand")
    cx = hx

    # long hair behind the head for the girl
    if g == "girl":
        p.rect(hx - R * 1.08, hy - R * 0.2, hx + R * 1.08, hy + R * 1.45, fill=hair, r=R * 0.5)

    neck_top = hy + R * 0.85
    body_top = hy + R * 1.0
    bottom = h - 4
    if pose == "swim":
        # upper body above a swim ring
        tw = min(w * 0.42, R * 1.3)
        p.rect(cx - tw, body_top, cx + tw, bottom - h * 0.12, fill=shirt, r=R * 0.35)
        ring_y = bottom - h * 0.16
        p.ell(cx, ring_y, min(w / 2 - 4, R * 1.7), h * 0.1, fill="#ff7f3f")
        p.ell(cx, ring_y, min(w / 2 - 4, R * 1.7) * 0.55, h * 0.045, fill="#7fd3f5")
        for ax in (-1, 1):
            p.line([(cx + ax * tw * 0.9, body_top + R * 0.3), (cx + ax * (tw + R * 0.35), ring_y - h * 0.1)],
                   SKIN, R * 0.28)
    else:
        legs_top = body_top + (bottom - body_top) * 0.5
        tw = min(w * 0.36, R * 1.05, (min(cx, w - cx) - 6) / (1.25 if g == "girl" else 1.3))
        # legs and shoes
        for lx in (-1, 1):
            x = cx + lx * tw * 0.45
            if g == "boy":
                p.rect(x - tw * 0.32, legs_top - 10, x + tw * 0.32, legs_top + (bottom - legs_top) * 0.45, fill=pants)
            p.rect(x - tw * 0.2, legs_top, x + tw * 0.2, bottom - 14, fill=SKIN)
            p.ell(x + lx * 6, bottom - 12, tw * 0.34, 11, fill="#8b4a2b")
        if g == "girl":
            p.poly([(cx - tw * 0.7, body_top + 5), (cx + tw * 0.7, body_top + 5),
                    (cx + tw * 1.25, legs_top + (bottom - legs_top) * 0.25),
                    (cx - tw * 1.25, legs_top + (bottom - legs_top) * 0.25)], fill=shirt)
        else:
            p.rect(cx - tw, body_top, cx + tw, legs_top + 6, fill=shirt, r=R * 0.3)
        # arms
        for ax in (-1, 1):
            sx = cx + ax * tw * 0.9
            p.line([(sx, body_top + R * 0.25), (sx + ax * R * 0.35, body_top + (legs_top - body_top) * 0.95)],
                   shirt, R * 0.3)
            p.ell(sx + ax * R * 0.35, body_top + (legs_top - body_top) * 1.02, R * 0.16, fill=SKIN)
        if g == "boy":
            p.ell(cx, body_top + R * 0.5, R * 0.2, R * 0.2, fill="#ffd23f")   # a badge
        else:
            p.ell(cx, body_top + R * 0.25, R * 0.16, fill="#ffffff")
    # neck and head
    p.rect(cx - R * 0.22, neck_top - 6, cx + R * 0.22, body_top + 8, fill=SKIN, width=0)
    for sx in (-1, 1):
        p.ell(hx + sx * R * 0.98, hy + R * 0.05, R * 0.18, R * 0.22, fill=SKIN)
    p.ell(hx, hy, R, R * 0.98, fill=SKIN)
    # hair on top, down to just above the brows
    line_y = ey - m["ery"] * 2.3
    cap = _cap(hx, hy, R * 1.04, line_y)
    fringe = [(hx + R * 1.04 * (1 - 2 * i / 8), line_y + (6 if i % 2 else 0)) for i in range(9)]
    p.poly(cap + fringe[1:-1], fill=hair)
    if g == "girl":
        bx, by = hx + R * 0.6, hy - R * 0.85
        p.poly([(bx, by), (bx - R * 0.35, by - R * 0.25), (bx - R * 0.35, by + R * 0.25)], fill="#ffd23f")
        p.poly([(bx, by), (bx + R * 0.35, by - R * 0.25), (bx + R * 0.35, by + R * 0.25)], fill="#ffd23f")
        p.ell(bx, by, R * 0.1, fill="#ffd23f")
    # cheeks
    for sx in (-1, 1):
        p.ell(hx + sx * R * 0.58, ey + R * 0.3, R * 0.14, R * 0.09, fill="#f59a8f", width=0)
    p.ell(hx, ey + R * 0.2, R * 0.07, R * 0.06, fill=shade(SKIN, 0.85), width=0)   # nose

    gap, erx, ery = m["gap"], m["erx"], m["ery"]
    for sx in (-1, 1):
        x = ex + sx * gap / 2
        if look.get("eyes_mode", "holes") == "holes":
            p.ell(x, ey, erx, ery, fill=CLEAR, line=INK, width=3)
            p.ell(x, ey, erx - 1.5, ery - 1.5, fill=CLEAR, line=None, width=0)
        else:
            p.ell(x, ey, erx, ery, fill="#ffffff")
            p.ell(x, ey + 1, erx * 0.55, fill="#3b2416", line=None)
            p.ell(x + erx * 0.2, ey - ery * 0.3, erx * 0.18, fill="#ffffff", line=None)
        p.arc(x, ey - ery * 1.6, erx * 1.1, ery * 0.7, 200, 340, fill=hair, width=3)   # brows
    if "mouth" in look:
        mx, my = look["mouth"][0], h - look["mouth"][1]
        p.pie(mx, my - R * 0.05, R * 0.28, R * 0.2, 0, 180, fill="#c0392b")


def draw_eye_whites(p, w, h, look):
    m = face_metrics(look)
    for sx in (-1, 1):
        p.ell(w / 2 + sx * m["gap"] / 2, h / 2, m["erx"] + 3, m["ery"] + 3, fill="#ffffff", line=None)


def draw_pupils(p, w, h, look):
    m = face_metrics(look)
    for sx in (-1, 1):
        x = w / 2 + sx * m["gap"] / 2
        p.ell(x, h / 2, m["erx"] * 0.62, fill="#3b2416", line=None)
        p.ell(x + m["erx"] * 0.22, h / 2 - m["erx"] * 0.25, m["erx"] * 0.2, fill="#ffffff", line=None)


def draw_closed_eyes(p, w, h, look):
    """Lids over the eyes; look.offset = eye centre minus this sprite's
    position (y up), so the lids land on the eyes."""
    m = face_metrics(look)
    dx, dy = look.get("offset", (0, 0))
    cx, cy = w / 2 + dx, h / 2 - dy
    for sx in (-1, 1):
        x = cx + sx * m["gap"] / 2
        p.ell(x, cy, m["erx"] + 3, m["ery"] + 3, fill=SKIN, line=None)
        p.arc(x, cy - m["ery"] * 0.2, m["erx"], m["ery"] * 0.7, 20, 160, fill=INK, width=3)


def draw_lips(p, w, h, look):
    """Frame 0 smiles, 1 is wide open, 2 half open."""
    f = look.get("frame", 0)
    cx, cy = w / 2, h / 2
    if f == 0:
        p.arc(cx, cy - h * 0.2, w * 0.32, h * 0.4, 20, 160, fill="#a8322a", width=4)
    elif f == 1:
        p.ell(cx, cy, w * 0.26, h * 0.36, fill="#8e2a22")
        p.ell(cx, cy + h * 0.18, w * 0.14, h * 0.12, fill="#f06e6e", line=None)
    else:
        p.ell(cx, cy, w * 0.3, h * 0.2, fill="#8e2a22")


def eyepiece_size(look, kind):
    m = face_metrics(look)
    if kind == "closed":
        dx, dy = look.get("offset", (0, 0))
        return (int(m["gap"] + 2 * (m["erx"] + 5) + 2 * abs(dx) + 4),
                int(2 * (m["ery"] + 5) + 2 * abs(dy) + 4))
    return int(m["gap"] + 2 * (m["erx"] + 5)), int(2 * (m["ery"] + 5))


DRAWERS = {
    "guest": draw_guest,
    "eye_whites": draw_eye_whites,
    "pupils": draw_pupils,
    "closed_eyes": draw_closed_eyes,
    "lips": draw_lips,
}
