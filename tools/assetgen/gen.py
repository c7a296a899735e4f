#!/usr/bin/python3
"""Writes the game's files from manifest.json.

    /usr/bin/python3 tools/assetgen/gen.py              everything, then the contact sheets
    /usr/bin/python3 tools/assetgen/gen.py Dress/ coins  only paths starting with these (and their translations)
    /usr/bin/python3 tools/assetgen/gen.py lang/         only the languages

Same manifest, same bytes: no clocks, seeded randomness, fixed encoder options.
"""
import copy
import gzip
import json
import shutil
import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))

import system   # noqa: E402


def load_manifest():
    with open(HERE / "manifest.json") as f:
        return json.load(f)["assets"]


def load_languages():
    with open(HERE / "languages.json") as f:
        return json.load(f)


# The font entries copy files from the system too (their licence beside them).
system.check([(e[k], "fonts-comfortaa") for e in load_manifest() if e["kind"] == "font"
              for k in ("source", "licence_source")])

import art      # noqa: E402
import audio    # noqa: E402
import data     # noqa: E402
import layouts  # noqa: E402
import people   # noqa: E402
import props    # noqa: E402
import scenes   # noqa: E402
import things   # noqa: E402
import sheet    # noqa: E402
from pen import Pen, save_png  # noqa: E402

REPO = HERE.parent.parent
DRAWERS = {}
for mod in (art, props, people, things):
    DRAWERS.update(mod.DRAWERS)
DRAWERS["scene"] = scenes.d_scene


def render(size, look):
    w, h = size
    p = Pen(w, h, look.get("bg", (0, 0, 0, 0)))
    if look["draw"] == "thumb":
        thumb(p, w, h, look)
    else:
        DRAWERS[look["draw"]](p, w, h, look)
    return p.image()


def thumb(p, w, h, look):
    """A framed, reduced picture of another drawing (the decoration thumbnails)."""
    p.rect(2, 2, w - 2, h - 2, fill="#ffffff", r=12, width=3)
    inner = render(look["of_size"], look["of"])
    inner.thumbnail((int(w - 20), int(h - 20)))
    p.img.alpha_composite(inner.resize((inner.width * p.S, inner.height * p.S)),
                          (int((w - inner.width) / 2 * p.S), int((h - inner.height) / 2 * p.S)))


def out_path(e):
    return REPO / e.get("root", "assets") / e["path"]


def make(e):
    out = out_path(e)
    kind = e["kind"]
    out.parent.mkdir(parents=True, exist_ok=True)
    if kind == "image":
        save_png(render(e["size"], e["look"]), out)
    elif kind == "framelist":
        out.write_text(data.framelist(e["frames"], e["texture"]))
    elif kind == "particle":
        out.write_text(data.particle(e["look"]))
    elif kind == "layout":
        doc = layouts.LAYOUTS[e["look"]["layout"]]()
        have = set(layouts.names(doc["root"]))
        missing = [n for n in e["nodes"] if n not in have]
        anims = {a["name"] for a in doc["timeline"]["animations"]}
        if missing or set(e["animations"]) - anims:
            raise SystemExit("%s: manifest names %s / %s not in the layout" % (e["path"], missing, e["animations"]))
        out.write_text(json.dumps(doc, indent=1) + "\n")
    elif kind == "sound":
        if "say" in e:
            audio.voice(e["say"], e.get("voice", "narrator"), out, e.get("lang", "en"))
        else:
            audio.effect(e["look"], e["path"], out)
    elif kind == "font":
        shutil.copyfile(e["source"], out)
        lic = out.parent / e["licence"]
        text = e.get("licence_head", "")
        src = e["licence_source"]
        body = gzip.open(src, "rt").read() if src.endswith(".gz") else open(src).read()
        lic.write_text(text + body)
    elif kind == "text":
        out.write_text(e["text"])
    else:
        raise SystemExit("unknown kind " + kind)


def translations(entries, langs):
    """Each language's copy of the entries that carry words: assets/lang/<code>/<path>,
    the same entry with the language's words (a sound's "say", an image's look fields;
    "words" maps the words a drawer writes by itself)."""
    by_path = {e["path"]: e for e in entries if "root" not in e}
    for path, per_lang in langs["files"].items():
        base = by_path.get(path)
        if base is None:
            raise SystemExit("languages.json: %s is not in the manifest" % path)
        for code, words in per_lang.items():
            if code not in langs["languages"]:
                raise SystemExit("languages.json: %s: unknown language %s" % (path, code))
            e = copy.deepcopy(base)
            e["root"] = "assets/lang/" + code
            e["lang"] = code
            if base["kind"] == "sound" and set(words) == {"say"} and "say" in base:
                e["say"] = words["say"]
            elif base["kind"] == "image" and "say" not in words:
                e["look"].update(words)
            else:
                raise SystemExit("languages.json: %s: %s does not fit a %s" % (path, sorted(words), base["kind"]))
            yield e


def write_words(langs):
    """lang/<code>/words.json: the text drawn at run time, English -> the language's."""
    for code in langs["languages"]:
        table = {en: per[code] for en, per in sorted(langs["words"].items()) if code in per}
        out = REPO / "assets" / "lang" / code / "words.json"
        out.parent.mkdir(parents=True, exist_ok=True)
        out.write_text(json.dumps(table, ensure_ascii=False, indent=1, sort_keys=True) + "\n")


def main(argv):
    entries = load_manifest()
    langs = load_languages()
    prefixes = argv[1:]
    seen = set()
    for e in entries:
        if e["path"] in seen:
            raise SystemExit("duplicate manifest path " + e["path"])
        seen.add(e["path"])
        if not prefixes or any(e["path"].startswith(x) for x in prefixes):
            make(e)
    for e in translations(entries, langs):
        whole = "lang/%s/%s" % (e["lang"], e["path"])
        if not prefixes or any(e["path"].startswith(x) or whole.startswith(x) for x in prefixes):
            make(e)
    if not prefixes or any("lang/".startswith(x) or x.startswith("lang/") for x in prefixes):
        write_words(langs)
    if not prefixes:
        sheet.contact_sheets([e for e in entries if e["kind"] == "image"], out_path, REPO / "docs")


if __name__ == "__main__":
    main(sys.argv)
