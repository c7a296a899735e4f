#!/usr/bin/env bash
# A short, bounded fuzzing run of the inbound envelope entry:
#   fuzz/run_fuzz.sh [SECONDS]     (default 60)
# New inputs go to build-fuzz/corpus; crashes to build-fuzz/crash-*.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
CC=clang CXX=clang++ cmake -S fuzz -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C build-fuzz envelope_fuzz
mkdir -p build-fuzz/corpus
# The 1 MB seed is made here, not kept in the repository.
python3 -c "import sys; sys.stdout.write('{\"calling_method_name\":\"returnFromAD\",\"calling_method_params\":{\"s\":\"' + 'a' * 1048576 + '\"}}')" > build-fuzz/corpus/huge_string
build-fuzz/envelope_fuzz -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 \
  -artifact_prefix=build-fuzz/ -dict=fuzz/envelope.dict \
  build-fuzz/corpus fuzz/corpus/envelope 2> >(grep -v '^error: on line\|^bundleid is not\|^ad size\|^device scene\|^scale of scene\|^breaked here' >&2)
