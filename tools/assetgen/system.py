"""What the generator takes from the Debian system rather than the repository.

Checked before anything is written, so a machine without one of these stops
at once with the package to install instead of failing halfway through.
"""
import importlib.util
import shutil
from pathlib import Path

FONT_BOLD = "/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf"
FONT_CAPTION = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"

# (kind, what, Debian package)
NEEDS = [
    ("module", "PIL", "python3-pil"),
    ("program", "espeak-ng", "espeak-ng"),
    ("program", "text2wave", "festival"),
    ("file", "/usr/share/festival/voices/us/cmu_us_slt_arctic_hts/festvox/cmu_us_slt_arctic_hts.scm", "festvox-us-slt-hts"),
    ("program", "sox", "sox"),
    ("program", "lame", "lame"),
    ("file", FONT_BOLD, "fonts-comfortaa"),
    ("file", FONT_CAPTION, "fonts-dejavu-core"),
]


def present(kind, what):
    if kind == "module":
        return importlib.util.find_spec(what) is not None
    if kind == "program":
        return shutil.which(what) is not None
    return Path(what).is_file()


def check(extra_files=()):
    """Stops the run when something is missing; extra_files: (path, package) pairs."""
    needs = NEEDS + [("file", f, p) for f, p in extra_files]
    missing = [(what, pkg) for kind, what, pkg in needs if not present(kind, what)]
    if missing:
        lines = "\n".join("  %s (Debian package %s)" % m for m in missing)
        raise SystemExit("assetgen: missing from this system:\n%s\ninstall: apt-get install %s"
                         % (lines, " ".join(sorted({p for _, p in missing}))))
