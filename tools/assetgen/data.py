"""Property lists (frame lists, particle descriptions) in our plist dialect."""
from xml.sax.saxutils import escape


def _value(v, ind):
    if isinstance(v, bool):
        return ind + ("<true/>" if v else "<false/>")
    if isinstance(v, int):
        return ind + "<integer>%d</integer>" % v
    if isinstance(v, float):
        return ind + "<real>%s</real>" % repr(v)
    if isinstance(v, str):
        return ind + "<string>%s</string>" % escape(v)
    if isinstance(v, dict):
        return _dict(v, ind)
    raise TypeError(v)


def _dict(d, ind):
    out = [ind + "<dict>"]
    for k, v in d.items():
        out.append(ind + "  <key>%s</key>" % escape(k))
        out.append(_value(v, ind + "  "))
    out.append(ind + "</dict>")
    return "\n".join(out)


def plist(d):
    return ('<?xml version="1.0" encoding="UTF-8"?>\n<plist version="1.0">\n'
            + _dict(d, "") + "\n</plist>\n")


def framelist(frames, texture):
    """frames: name -> [x, y, w, h] from the sheet's top-left."""
    fr = {name: {"frame": "{{%d,%d},{%d,%d}}" % tuple(r)} for name, r in frames.items()}
    return plist({"frames": fr, "metadata": {"textureFileName": texture}})


REALS = {"emissionRate", "duration", "life", "lifeVariance", "speed", "speedVariance", "angle",
         "angleVariance", "gravityX", "gravityY", "tangentialAccel", "tangentialAccelVariance", "radialAccel",
         "radialAccelVariance", "startSize", "startSizeVariance", "endSize", "endSizeVariance",
         "positionVarianceX", "positionVarianceY", "startSpin", "startSpinVariance", "endSpin",
         "endSpinVariance"}


def particle(cfg):
    out = {}
    for k, v in cfg.items():
        if k in REALS:
            out[k] = float(v)
        elif k == "maxParticles":
            out[k] = int(v)
        elif k.endswith("Color") or k.endswith("ColorVariance"):
            out[k] = ",".join(repr(float(x)) for x in v)
        else:
            out[k] = v
    if "emissionRate" not in out:
        raise ValueError("a particle description needs emissionRate")
    return plist(out)
