"""Layout files (.csb, JSON): node trees and their timelines.

Dialog rule: containers ("text", "modal") sit at the identity transform of a
960 x 640 root, and the timelines move the leaves. So a node's box is the same
whether a caller tests it in the container's space or on the screen, and the
closed pose (frame 0) parks every button far below the screen where no finger
reaches it.
"""

OFF = -1400          # how far below its open place a closed leaf waits


def sprite(name, image, x, y, **kw):
    n = {"name": name, "type": "sprite", "image": image, "position": [x, y]}
    n.update(kw)
    return n


def group(name, children, size=(960, 640)):
    return {"name": name, "type": "node", "size": list(size), "anchor": [0, 0], "position": [0, 0],
            "children": children}


def doc(root, duration, animations, tracks):
    return {"format": "hotel-layout 1", "root": root,
            "timeline": {"duration": duration,
                         "animations": [{"name": n, "start": s, "end": e} for n, s, e in animations],
                         "tracks": tracks}}


def slide(path, x, y, t_in, t_out):
    """Closed below the screen, in at t_in[1] (with a small overshoot), out at t_out[1]."""
    a, b = t_in
    c, d = t_out
    return {"node": path, "property": "position",
            "keys": [[a, x, y + OFF], [b - 6, x, y + 14], [b, x, y], [c, x, y], [d, x, y + OFF]]}


def fade(path, a, b, c, d, top=255):
    return {"node": path, "property": "opacity", "keys": [[a, 0], [b, top], [c, top], [d, 0]]}


# --- level-complete popup ---------------------------------------------------------

def level_up():
    stars = [("star_1", 150, 236), ("star_2", 250, 262), ("star_3", 350, 236)]
    children = [sprite("bg", "levelUp/panel.png", 250, 190),
                sprite("well_done", "levelUp/welldone.png", 250, 118)]
    tracks = []
    for i, (n, x, y) in enumerate(stars):
        children.append(sprite(n, "levelUp/star.png", x, y, scale=[0, 0]))
        t = 8 + i * 10
        tracks.append({"node": n, "property": "scale",
                       "keys": [[0, 0, 0], [t, 0, 0], [t + 8, 1.35, 1.35], [t + 12, 1, 1]]})
        tracks.append({"node": n, "property": "rotation", "keys": [[t, -90], [t + 12, 0]]})
    root = {"name": "root", "type": "node", "size": [500, 380], "anchor": [0.5, 0.5], "position": [0, 0],
            "children": children}
    return doc(root, 48, [("starAnimation", 0, 48)], tracks)


# --- exit dialogs ----------------------------------------------------------------

def _exit(promo):
    kids = [sprite("dim", "exitMenu/dim.png", 480, 320, scale=[9.6, 6.4], opacity=0)]
    if promo:
        kids += [sprite("bg", "exitMenu/panelLand.png", 480, 320),
                 sprite("exitAd_0", "exitMenu/adSlot.png", 330, 330, scale=[0.6, 0.6]),
                 sprite("rateus", "exitMenu/rateus.png", 480, 330),
                 sprite("exitAd_1", "exitMenu/adSlot.png", 630, 330, scale=[0.6, 0.6]),
                 sprite("yes", "exitMenu/yes.png", 390, 180),
                 sprite("no", "exitMenu/no.png", 570, 180)]
    else:
        kids += [sprite("bg", "exitMenu/panel.png", 480, 320),
                 sprite("yes", "exitMenu/yes.png", 390, 250),
                 sprite("no", "exitMenu/no.png", 570, 250)]
    tracks = [fade("text/dim", 0, 20, 30, 50, 160)]
    for k in kids[1:]:
        x, y = k["position"]
        tracks.append(slide("text/" + k["name"], x, y, (0, 24), (30, 54)))
    root = group("root", [group("text", kids)])
    return doc(root, 54, [("exitIn", 0, 24), ("exitOut", 30, 54)], tracks)


def exit_menu():
    return _exit(False)


def exit_menu_land():
    return _exit(True)


# --- more-apps panel ------------------------------------------------------------------

def main_ad():
    # privacy popup: frames 0-60; promotion picture: frames 60-120 (before its first
    # key the picture holds that key's pose: hidden)
    modal = [sprite("dim", "mainAd/dim.png", 480, 320, scale=[9.6, 6.4], opacity=0),
             sprite("bg", "mainAd/modal.png", 480, 320),
             sprite("cross", "mainAd/cross.png", 724, 482),
             sprite("link", "mainAd/link.png", 480, 300),
             sprite("btnOk", "mainAd/ok.png", 480, 190)]
    tracks = [fade("modal/dim", 0, 20, 30, 50, 150)]
    for k in modal[1:]:
        x, y = k["position"]
        tracks.append(slide("modal/" + k["name"], x, y, (0, 24), (30, 54)))
    ad = sprite("ad", "mainAd/ad.png", 480, 320, opacity=0,
                children=[sprite("cross", "mainAd/cross.png", 580, 380)])
    tracks += [
        {"node": "ad", "property": "position", "keys": [[60, 480, 320 + OFF], [61, 480, 320], [119, 480, 320],
                                                       [120, 480, 320 + OFF]]},
        {"node": "ad", "property": "opacity", "keys": [[60, 0], [61, 0], [80, 255], [96, 255], [116, 0]]},
        {"node": "ad", "property": "scale", "keys": [[61, 0.6, 0.6], [74, 1.05, 1.05], [80, 1, 1]]},
    ]
    thumb = sprite("newImg", "mainAd/newImg.png", 892, 566, scale=[0.7, 0.7],
                   children=[sprite("newAppImages", "mainAd/newFrame.png", 75, 85)])
    root = group("root", [sprite("privacyBtn", "mainAd/privacy.png", 52, 590), thumb, ad,
                          group("modal", modal)])
    return doc(root, 120, [("policyInComing", 0, 24), ("policyOutGoing", 30, 54),
                           ("adIncoming", 60, 80), ("adOutGoing", 96, 120)], tracks)


# --- splash logo --------------------------------------------------------------------

def splash():
    kids = [sprite("bg", "splash/bg.png", 480, 320),
            sprite("podium", "splash/podium.png", 480, 200),
            sprite("logo", "splash/logo.png", 480, 370, scale=[0, 0]),
            sprite("name", "splash/name.png", 480, 545),
            sprite("sub", "splash/sub.png", 480, 80, opacity=0)]
    tracks = [
        {"node": "logo", "property": "scale", "keys": [[0, 0, 0], [10, 0, 0], [26, 1.2, 1.2], [34, 1, 1]]},
        {"node": "logo", "property": "rotation", "keys": [[70, 0], [76, -8], [82, 8], [88, 0]]},
        {"node": "name", "property": "position", "keys": [[0, 480, 900], [30, 480, 900], [46, 480, 530],
                                                          [52, 480, 545]]},
        {"node": "sub", "property": "opacity", "keys": [[0, 0], [52, 0], [68, 255]]},
    ]
    root = {"name": "root", "type": "node", "size": [960, 640], "anchor": [0.5, 0.5], "position": [0, 0],
            "children": kids}
    return doc(root, 100, [("timeLineSN", 0, 100)], tracks)


LAYOUTS = {"levelUp": level_up, "exitMenu": exit_menu, "exitMenuLand": exit_menu_land, "mainAd": main_ad,
           "splash": splash}


def names(node, prefix=""):
    """Every name path in a tree (the root itself excluded)."""
    out = []
    for c in node.get("children", []):
        path = prefix + c["name"]
        out.append(path)
        out += names(c, path + "/")
    return out


def images(node):
    out = [node["image"]] if node.get("type") == "sprite" else []
    for c in node.get("children", []):
        out += images(c)
    return out
