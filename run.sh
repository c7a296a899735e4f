#!/usr/bin/env bash
# Sets up, then plays the game: a window where there is a display, otherwise
# a headless demo play-through with screenshots in out/.
#   ./run.sh --web [--port N]   serves the web page (and the promotion) on 127.0.0.1
#                               instead, on a free port unless given, printing the address
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh

if [ "${1:-}" = "--web" ]; then
  port=0   # a free one
  [ "${2:-}" = "--port" ] && port=${3:?--port needs a number}
  echo "The game in a web page: open the address below in a browser (Ctrl-C ends the server)"
  exec build/promo-server --root promo --site build-web/site --port "$port"
fi

# A local promotion server, so promotions show out of the box.
portfile=$(mktemp)
build/promo-server --root promo --port 0 >"$portfile" 2>/dev/null &
server=$!
trap 'kill $server 2>/dev/null || true; rm -f "$portfile"' EXIT
for _ in $(seq 50); do grep -q listening "$portfile" && break; sleep 0.1; done
promo=$(sed -n 's/^listening on //p' "$portfile" | head -n 1)
promo_args=()
[ -n "$promo" ] && promo_args=(--promo-server "$promo")

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -x build/hotel-desktop ]; then
  build/hotel-desktop "${promo_args[@]}" "$@"
else
  # A fresh writable folder each run, kept so that the saved photo can be looked at.
  rm -rf out && mkdir -p out/writable
  echo "No display: playing the whole game headless (debug log in out/driver.log)"
  build/hotel-driver "${promo_args[@]}" --script apps/driver/demo.script --writable out/writable \
    --trace out/trace.jsonl "$@" 2>out/driver.log
  cp out/writable/GalleryImageName.png out/13-saved-photo.png 2>/dev/null || true
  echo "Headless demo finished. Screenshots: $(pwd)/out/*.png  Trace: $(pwd)/out/trace.jsonl"
fi
