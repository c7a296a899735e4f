"""Voices (festival, espeak-ng) and synthesized effects, encoded by lame as small mono MP3s.

Effects are sums of a few generators (tones, noise bursts) with envelopes,
seeded from the file name so every run gives the same samples."""
import math
import random
import struct
import subprocess
import tempfile
import wave
import zlib
from pathlib import Path

RATE = 22050
# Per language and speaker: ("festival", voice) or ("espeak", voice+variant, words a minute, pitch 0-99).
# tools/assetgen/voices.py compares the candidates; docs/languages.md says why these.
GUESTS = {"boy": ("m3", 165, 85), "girl": ("f4", 165, 90)}
VOICES = {"en": {"narrator": ("festival", "cmu_us_slt_arctic_hts")}}
for _code, _espeak in (("es", "es"), ("fr", "fr"), ("de", "de")):
    VOICES[_code] = {"narrator": ("espeak", _espeak + "+f4", 150, 60)}
for _code, _espeak in (("en", "en-us"), ("es", "es"), ("fr", "fr"), ("de", "de")):
    VOICES[_code].update({who: ("espeak", _espeak + "+" + v, speed, pitch) for who, (v, speed, pitch) in GUESTS.items()})


def _write_wav(path, samples):
    with wave.open(str(path), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", max(-32767, min(32767, int(s * 30000)))) for s in samples))


def _lame(wav, mp3, kbps):
    subprocess.run(["lame", "--quiet", "-m", "m", "-b", str(kbps), "--resample", "22.05", "-t",
                    "--noreplaygain", str(wav), str(mp3)], check=True)


def voice(text, who, out, lang="en"):
    how = VOICES[lang][who]
    with tempfile.TemporaryDirectory() as td:
        raw, wav = Path(td) / "raw.wav", Path(td) / "v.wav"
        if how[0] == "festival":
            subprocess.run(["text2wave", "-eval", "(voice_%s)" % how[1], "-o", str(raw)], input=text.encode(),
                           check=True)
        else:
            subprocess.run(["espeak-ng", "-v", how[1], "-s", str(how[2]), "-p", str(how[3]), "-w", str(raw), text],
                           check=True)
        # One rate and one loudness for every voice: the silence after the last word cut
        # (espeak-ng leaves 0.4 s, which the next prompt may need), peaks at -3 dBFS, no
        # dither (same bytes every run).
        subprocess.run(["sox", "-D", str(raw), "-r", str(RATE), "-b", "16", "-c", "1", str(wav),
                        "reverse", "silence", "1", "0.02", "-50d", "reverse", "gain", "-n", "-3"], check=True)
        with wave.open(str(wav)) as w:
            assert w.getframerate() == RATE and w.getsampwidth() == 2
        out.parent.mkdir(parents=True, exist_ok=True)
        _lame(wav, out, 32)


# --- effect generators (t in seconds, return a list of floats) -----------------------

def _n(dur):
    return int(dur * RATE)


def tone(buf, start, dur, f0, f1=None, amp=0.5, decay=6.0, shape="sine", attack=0.005):
    f1 = f0 if f1 is None else f1
    ph = 0.0
    s0 = _n(start)
    for i in range(_n(dur)):
        t = i / RATE
        f = f0 + (f1 - f0) * (t / dur)
        ph += 2 * math.pi * f / RATE
        env = min(1.0, t / attack) * math.exp(-decay * t)
        v = math.sin(ph)
        if shape == "square":
            v = 0.6 if v > 0 else -0.6
        elif shape == "tri":
            v = 2 / math.pi * math.asin(math.sin(ph))
        if s0 + i < len(buf):
            buf[s0 + i] += amp * env * v


def noise(buf, rnd, start, dur, amp=0.4, lp=0.3, hp=0.0, decay=4.0, attack=0.01, wobble=0.0):
    """Filtered noise: one-pole low-pass coefficient lp (0..1, higher = brighter),
    optional high-pass, envelope, optional tremolo (Hz)."""
    s0 = _n(start)
    lo = prev_in = prev_hp = 0.0
    for i in range(_n(dur)):
        t = i / RATE
        x = rnd.uniform(-1, 1)
        lo += lp * (x - lo)
        y = lo
        if hp:
            prev_hp = hp * (prev_hp + y - prev_in)
            prev_in = y
            y = prev_hp
        env = min(1.0, t / attack) * math.exp(-decay * t)
        if wobble:
            env *= 0.6 + 0.4 * math.sin(2 * math.pi * wobble * t)
        if s0 + i < len(buf):
            buf[s0 + i] += amp * env * y


NOTE = {n: 440 * 2 ** ((i - 9) / 12) for i, n in enumerate(["C", "C#", "D", "D#", "E", "F", "F#", "G", "G#",
                                                            "A", "A#", "B"])}


def _f(name):   # "E5"
    return NOTE[name[:-1]] * 2 ** (int(name[-1]) - 4)


def fx(recipe, name):
    rnd = random.Random(zlib.crc32(name.encode()))
    kind = recipe["fx"]
    dur = recipe.get("dur", 1.0)
    buf = [0.0] * _n(dur)
    if kind == "click":
        tone(buf, 0, 0.12, 1400, 900, 0.6, 35)
        tone(buf, 0.02, 0.1, 2100, 1800, 0.3, 40)
    elif kind == "arpeggio":
        for i, n in enumerate(recipe["notes"]):
            tone(buf, i * recipe.get("step", 0.1), 0.6, _f(n), amp=0.35, decay=5, shape="tri")
    elif kind == "coins":
        for i in range(recipe.get("count", 6)):
            t = i * 0.09 + rnd.uniform(0, 0.03)
            f = rnd.choice([2600, 3100, 3500, 2900])
            tone(buf, t, 0.3, f, amp=0.25, decay=14)
            tone(buf, t, 0.3, f * 1.5, amp=0.1, decay=18)
    elif kind == "thump":
        for t in recipe.get("at", [0]):
            tone(buf, t, 0.3, 140, 50, 0.9, 14)
            noise(buf, rnd, t, 0.08, 0.5, 0.5, decay=40)
    elif kind == "hammer":
        for t in recipe["at"]:
            tone(buf, t, 0.25, 180, 90, 0.7, 18)
            noise(buf, rnd, t, 0.06, 0.6, 0.8, decay=50)
            tone(buf, t, 0.2, 2300, amp=0.15, decay=25)
    elif kind == "ping":
        tone(buf, 0, dur, recipe.get("f", 1800), amp=0.4, decay=recipe.get("decay", 6))
        tone(buf, 0, dur, recipe.get("f", 1800) * 2.7, amp=0.15, decay=9)
    elif kind == "unlock":
        for t in (0, 0.18):
            noise(buf, rnd, t, 0.05, 0.7, 0.9, decay=60)
            tone(buf, t, 0.08, 900, 600, 0.4, 40)
        tone(buf, 0.35, 0.5, 1500, amp=0.3, decay=8)
    elif kind == "hiss":           # water, spray, pour, brush, sweep: noise bands
        noise(buf, rnd, 0, dur, recipe.get("amp", 0.5), recipe.get("lp", 0.3), recipe.get("hp", 0.0),
              decay=recipe.get("decay", 0.0), attack=recipe.get("attack", 0.05), wobble=recipe.get("wobble", 0.0))
        for t in recipe.get("blips", []):
            tone(buf, t, 0.15, rnd.uniform(500, 900), rnd.uniform(900, 1400), 0.2, 20)
    elif kind == "strokes":        # brushing / rubbing: a few noise strokes
        n = recipe.get("count", 3)
        for i in range(n):
            noise(buf, rnd, i * dur / n, dur / n * 0.9, 0.5, recipe.get("lp", 0.35), decay=3, attack=0.08)
    elif kind == "hum":            # machines
        tone(buf, 0, dur, recipe.get("f", 110), amp=0.25, decay=0, shape="square", attack=0.05)
        noise(buf, rnd, 0, dur, 0.25, 0.2, decay=0, attack=0.05, wobble=recipe.get("wobble", 8))
        for t in recipe.get("beeps", []):
            tone(buf, t, 0.15, 1200, amp=0.3, decay=2)
    elif kind == "boing":
        tone(buf, 0, 0.5, 420, 180, 0.6, 5)
        tone(buf, 0.3, 0.4, 380, 160, 0.3, 6)
    elif kind == "zip":
        for i in range(recipe.get("count", 4)):
            tone(buf, i * dur / 4, dur / 5, 600, 1500, 0.25, 8)
            noise(buf, rnd, i * dur / 4, dur / 5, 0.15, 0.7, decay=10)
    elif kind == "shutter":
        noise(buf, rnd, 0, 0.06, 0.8, 0.9, decay=50)
        noise(buf, rnd, 0.12, 0.08, 0.7, 0.7, decay=40)
        tone(buf, 0.12, 0.1, 500, 300, 0.3, 30)
    elif kind == "song":
        _song(buf, recipe)
    else:
        raise KeyError("unknown effect " + kind)
    # fade out the last 20 ms so loops and cuts do not click
    for i in range(min(len(buf), _n(0.02))):
        buf[-1 - i] *= i / _n(0.02)
    peak = max(1e-9, max(abs(s) for s in buf))
    gain = min(1.0, 0.9 / peak)
    return [s * gain for s in buf]


def _song(buf, recipe):
    """A cheerful loop: melody over a bass line, one note per beat."""
    beat = 60.0 / recipe.get("bpm", 120)
    mel = recipe["melody"].split()
    bass = recipe["bass"].split()
    for i, n in enumerate(mel):
        if n != "-":
            tone(buf, i * beat / 2, beat * 0.9, _f(n), amp=0.28, decay=4, shape="tri")
    for i, n in enumerate(bass):
        tone(buf, i * beat * 2, beat * 1.9, _f(n), amp=0.3, decay=1.5, shape="sine")


def effect(recipe, name, out):
    samples = fx(recipe, name)
    with tempfile.TemporaryDirectory() as td:
        wav = Path(td) / "e.wav"
        _write_wav(wav, samples)
        out.parent.mkdir(parents=True, exist_ok=True)
        _lame(wav, out, recipe.get("kbps", 40))
