#!/usr/bin/python3
"""Compares the voices Debian offers for each language on one prompt: sox's
statistics (peak, RMS, clipped samples) and the silence around and inside it.

    /usr/bin/python3 tools/assetgen/voices.py          every language
    /usr/bin/python3 tools/assetgen/voices.py de fr    only these

Needs espeak-ng, sox, flite, festival and festvox-us-slt-hts, festvox-kallpc16k
(only this comparison does; the generator needs the voices it uses).
"""
import array
import subprocess
import sys
import tempfile
import wave
from pathlib import Path

SENTENCE = {
    "en": "Welcome to our hotel! Let's check in our guests.",
    "es": "¡Bienvenidos a nuestro hotel! Vamos a registrar a nuestros huéspedes.",
    "fr": "Bienvenue dans notre hôtel ! Enregistrons nos clients.",
    "de": "Willkommen in unserem Hotel! Lass uns unsere Gäste einchecken.",
}
# (name, how): how is ("espeak", voice, speed, pitch), ("flite", voice) or ("festival", voice)
CANDIDATES = {
    "en": [("espeak-ng en-us+f3", ("espeak", "en-us+f3", 150, 62)),
           ("espeak-ng en-us+Annie", ("espeak", "en-us+Annie", 150, 62)),
           ("espeak-ng en-gb+f4", ("espeak", "en-gb+f4", 150, 62)),
           ("flite slt", ("flite", "slt")),
           ("festival kal_diphone", ("festival", "kal_diphone")),
           ("festival cmu_us_slt_arctic_hts", ("festival", "cmu_us_slt_arctic_hts"))],
}
for code, voice in (("es", "es"), ("fr", "fr"), ("de", "de")):
    CANDIDATES[code] = [("espeak-ng %s+%s" % (voice, v), ("espeak", "%s+%s" % (voice, v), 145, 62))
                        for v in ("f3", "f4", "Annie", "anika", "klatt4")]
CANDIDATES["es"].append(("espeak-ng es-419+f3", ("espeak", "es-419+f3", 145, 62)))
CANDIDATES["fr"].append(("espeak-ng fr-be+f3", ("espeak", "fr-be+f3", 145, 62)))


def speak(how, text, wav):
    if how[0] == "espeak":
        subprocess.run(["espeak-ng", "-v", how[1], "-s", str(how[2]), "-p", str(how[3]), "-w", str(wav), text],
                       check=True)
    elif how[0] == "flite":
        subprocess.run(["flite", "-voice", how[1], "-t", text, "-o", str(wav)], check=True)
    else:
        subprocess.run(["text2wave", "-eval", "(voice_%s)" % how[1], "-o", str(wav)], input=text.encode(),
                       check=True)


def samples(wav):
    with wave.open(str(wav)) as w:
        rate = w.getframerate()
        data = array.array("h", w.readframes(w.getnframes()))
    return rate, data


def silences(rate, data, floor=-45.0):
    """Leading, trailing and longest inner silence in ms (10 ms windows below floor dBFS)."""
    win = rate // 100
    limit = 32768 * 10 ** (floor / 20)
    loud = [max((abs(s) for s in data[i:i + win]), default=0) > limit for i in range(0, len(data), win)]
    if not any(loud):
        return len(loud) * 10, 0, 0
    first = loud.index(True)
    last = len(loud) - 1 - loud[::-1].index(True)
    inner = run = 0
    for x in loud[first:last + 1]:
        run = 0 if x else run + 1
        inner = max(inner, run)
    return first * 10, (len(loud) - 1 - last) * 10, inner * 10


def sox_stats(wav):
    out = subprocess.run(["sox", str(wav), "-n", "stats"], capture_output=True, text=True).stderr
    stats = {}
    for line in out.splitlines():
        parts = line.rsplit(None, 1)
        if len(parts) == 2:
            stats[parts[0].strip()] = parts[1]
    return stats


def main(argv):
    codes = argv[1:] or list(CANDIDATES)
    print("| language | voice | length s | peak dBFS | RMS dBFS | clipped | lead ms | tail ms | longest pause ms |")
    print("|---|---|---|---|---|---|---|---|---|")
    with tempfile.TemporaryDirectory() as td:
        for code in codes:
            for name, how in CANDIDATES[code]:
                wav = Path(td) / "v.wav"
                speak(how, SENTENCE[code], wav)
                rate, data = samples(wav)
                st = sox_stats(wav)
                clipped = sum(1 for s in data if s >= 32767 or s <= -32768)
                lead, tail, pause = silences(rate, data)
                print("| %s | %s | %s | %s | %s | %d | %d | %d | %d |" % (
                    code, name, st.get("Length s"), st.get("Pk lev dB"), st.get("RMS lev dB"), clipped,
                    lead, tail, pause))


if __name__ == "__main__":
    main(sys.argv)
