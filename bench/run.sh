#!/usr/bin/env bash
# Runs every benchmark (ours and its anchors side by side in one binary, in
# interleaved rounds) pinned to one core, then to two, and prints a table for
# each: work, floor, anchors, ours, ratio.
#   bench/run.sh              5 rounds, medians
#   REPS=1 bench/run.sh       a quick look
#   bench/run.sh decode hub   only the benchmark programs whose names match
#   CORES=2 bench/run.sh      only pinned to two cores ("0": not pinned)
#   CPUS="6 7" bench/run.sh   these CPUs (default: the idlest the process may use)
#   BASE=../other/build bench/run.sh
#                             the same programs of another build (say main's)
#                             too, each run just before ours on the same CPUs:
#                             a "before" table above each of ours
# Other work on the machine makes the times noisy; the ratios within a run are
# what to read. The window's rows (bench_desktop) run under Xvfb where there is
# no display and xvfb-run is installed, else on SDL's dummy video driver.
# The raw results and the programs' logs stay in build/bench-results/, the
# worst frames of the frame-time run in its bench_frames.log.
set -euo pipefail
cd "$(dirname "$0")/.."
REPS=${REPS:-5}
MIN_TIME=${MIN_TIME:-0.2}
CORES=${CORES:-1 2}
[ -f build/build.ninja ] || scripts/setup.sh
ninja -C build $(sed -n 's/^build \(bench_[a-z_]*\): .*/\1/p' build/build.ninja | sort -u) >/dev/null
if [ -n "${BASE:-}" ]; then
  ninja -C "$BASE" $(sed -n 's/^build \(bench_[a-z_]*\): .*/\1/p' "$BASE/build.ninja" | sort -u) >/dev/null
fi

# The n CPUs that were idlest over a quarter of a second, among those allowed.
idlest() {
  python3 - "$1" <<'EOF'
import os, sys, time
def idle():
    out = {}
    with open("/proc/stat") as f:
        for line in f:
            p = line.split()
            if p[0].startswith("cpu") and p[0] != "cpu":
                out[int(p[0][3:])] = int(p[4]) + int(p[5])
    return out
a = idle(); time.sleep(0.25); b = idle()
allowed = sorted(os.sched_getaffinity(0))
best = sorted(allowed, key=lambda c: -(b.get(c, 0) - a.get(c, 0)))[: int(sys.argv[1])]
print(",".join(str(c) for c in sorted(best)))
EOF
}

results=build/bench-results
rm -rf "$results"
mkdir -p "$results"
for n in $CORES; do
  if [ "$n" = 0 ]; then pin=(); cpus="any"
  elif [ -n "${CPUS:-}" ]; then cpus=$(echo $CPUS | tr ' ' '\n' | head -n "$n" | paste -sd,); pin=(taskset -c "$cpus")
  else cpus=$(idlest "$n"); pin=(taskset -c "$cpus")
  fi
  for prog in build/bench_*; do
    [ -x "$prog" ] || continue
    name=$(basename "$prog")
    if [ $# -gt 0 ]; then
      match=0
      for want in "$@"; do case "$name" in *"$want"*) match=1 ;; esac; done
      [ $match = 1 ] || continue
    fi
    sides=(ours)
    [ -n "${BASE:-}" ] && [ -x "$BASE/$name" ] && sides=(base ours)
    for side in "${sides[@]}"; do
      dir="$results/$n/$side"
      mkdir -p "$dir"
      bin=$prog
      [ "$side" = base ] && bin=$BASE/$name
      echo "running $name ($side, cpus $cpus)" >&2
      # The window's figures want a real window system: Xvfb where there is no display and it is installed.
      wrap=()
      if [ "$name" = bench_desktop ] && [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
        wrap=(xvfb-run -a -s "-screen 0 1280x800x24")
      fi
      "${pin[@]}" "${wrap[@]}" "$bin" --benchmark_repetitions="$REPS" --benchmark_enable_random_interleaving=true \
        --benchmark_min_time="$MIN_TIME" --benchmark_report_aggregates_only=true \
        --benchmark_out="$dir/$name.json" --benchmark_out_format=json >/dev/null 2>"$dir/$name.log"
    done
  done
  echo "$cpus" >"$results/$n/cpus"
done
for n in $CORES; do
  cpus=$(cat "$results/$n/cpus")
  where="pinned to $n core(s), CPUs $cpus"
  [ "$n" = 0 ] && where="not pinned"
  for side in base ours; do
    [ -d "$results/$n/$side" ] || continue
    label="ours"
    [ "$side" = base ] && label="before: $BASE"
    echo "### $label, $where"
    echo
    python3 bench/table.py "$REPS" "$results/$n/$side"/*.json
    echo
  done
  for side in base ours; do
    log="$results/$n/$side/bench_frames.log"
    [ -f "$log" ] || continue
    echo "Frame times ($side, $where):"
    sed -n '/^frames: [0-9]/,$p' "$log"
    echo
  done
done
