#!/usr/bin/env bash
# Pictures of the privacy popup and the grown-ups' gate in the languages
# given (default: de es), drawn by the headless driver into docs/:
# docs/privacy-LANG.png and docs/gate-LANG.png. Run from the source root
# after a build.
set -euo pipefail
driver=${DRIVER:-build/hotel-driver}
script=$(mktemp)
trap 'rm -f "$script"' EXIT
for lang in "${@:-de es}"; do
  for l in $lang; do
    # The popup is up 2 s after the title screen; its link asks the gate.
    printf 'wait 2.5\ncapture docs/privacy-%s.png\ntap 480 302\nwait 0.5\ncapture docs/gate-%s.png\n' "$l" "$l" > "$script"
    "$driver" --lang "$l" --start MainMenu --parental-gate --seed 1 --script "$script" --trace none > /dev/null
    echo "docs/privacy-$l.png docs/gate-$l.png"
  done
done
