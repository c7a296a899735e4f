#!/usr/bin/env bash
# Runs every benchmark (ours and its anchors side by side in one binary, in
# interleaved rounds) and prints one table: work, floor, anchors, ours, ratio.
#   bench/run.sh              5 rounds, medians
#   REPS=1 bench/run.sh       a quick look
#   bench/run.sh decode hub   only the benchmark programs whose names match
# Other work on the machine makes the times noisy; the ratios within a run are
# what to read. The window's rows (bench_desktop) run under Xvfb where there is
# no display and xvfb-run is installed, else on SDL's dummy video driver.
# The raw results and the programs' logs stay in build/bench-results/.
set -euo pipefail
cd "$(dirname "$0")/.."
REPS=${REPS:-5}
MIN_TIME=${MIN_TIME:-0.2}
[ -f build/build.ninja ] || scripts/setup.sh
ninja -C build $(sed -n 's/^build \(bench_[a-z_]*\): .*/\1/p' build/build.ninja | sort -u) >/dev/null
results=build/bench-results
rm -rf "$results"
mkdir -p "$results"
for prog in build/bench_*; do
  [ -x "$prog" ] || continue
  name=$(basename "$prog")
  if [ $# -gt 0 ]; then
    match=0
    for want in "$@"; do case "$name" in *"$want"*) match=1 ;; esac; done
    [ $match = 1 ] || continue
  fi
  echo "running $name" >&2
  # The window's figures want a real window system: Xvfb where there is no display and it is installed.
  wrap=()
  if [ "$name" = bench_desktop ] && [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
    wrap=(xvfb-run -a -s "-screen 0 1280x800x24")
  fi
  "${wrap[@]}" "$prog" --benchmark_repetitions="$REPS" --benchmark_enable_random_interleaving=true \
    --benchmark_min_time="$MIN_TIME" --benchmark_report_aggregates_only=true \
    --benchmark_out="$results/$name.json" --benchmark_out_format=json >/dev/null 2>"$results/$name.log"
done
python3 bench/table.py "$REPS" "$results"/*.json
