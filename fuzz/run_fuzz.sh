#!/usr/bin/env bash
# A short, bounded fuzzing run:
#   fuzz/run_fuzz.sh [envelope|promotion] [SECONDS]     (default: envelope, 60 s)
# New inputs go to build-fuzz/corpus-<target>; crashes to build-fuzz/crash-*.
# HOTEL_FUZZ_BUILD=DIR builds and works in DIR instead of build-fuzz;
# HOTEL_FUZZ_RUNS=N makes N executions from seed 1 instead of a timed run
# (the suite does that, so a fuzz target that no longer builds fails it).
set -euo pipefail
cd "$(dirname "$0")/.."
target=${1:-envelope}
seconds=${2:-60}
case "$target" in envelope|promotion) ;; *) echo "usage: $0 [envelope|promotion] [SECONDS]" >&2; exit 2 ;; esac
build=${HOTEL_FUZZ_BUILD:-build-fuzz}
CC=clang CXX=clang++ cmake -S fuzz -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C "$build" ${HOTEL_FUZZ_JOBS:+-j "$HOTEL_FUZZ_JOBS"} "${target}_fuzz"
corpus=$build/corpus-$target
# A counted run starts from the seeds alone, the same every time.
if [ -n "${HOTEL_FUZZ_RUNS:-}" ]; then rm -rf "$corpus"; fi
mkdir -p "$corpus"
extra=()
if [ "$target" = envelope ]; then
  # The 1 MB seed is made here, not kept in the repository.
  { printf '{"calling_method_name":"returnFromAD","calling_method_params":{"s":"'
    head -c 1048576 /dev/zero | tr '\0' a
    printf '"}}'; } > "$corpus/huge_string"
  extra=(-dict=fuzz/envelope.dict)
fi
if [ -n "${HOTEL_FUZZ_RUNS:-}" ]; then
  bound=(-runs="$HOTEL_FUZZ_RUNS" -seed=1)
else
  bound=(-max_total_time="$seconds")
fi
# The game's own diagnostics are expected on bad input; keep libFuzzer's output readable.
# A plain pipe on standard error (no /dev/fd needed); the status is the fuzzer's.
{ "$build/${target}_fuzz" "${bound[@]}" -timeout=10 -rss_limit_mb=4096 \
    -artifact_prefix="$build/" "${extra[@]}" "$corpus" "fuzz/corpus/$target" 2>&1 1>&3 |
  { grep -v '^error: on line\|^bundleid is not\|^ad size\|^device scene\|^scale of scene\|^breaked here\|^promotion' || true; } >&2
} 3>&1
