#!/usr/bin/env bash
# The long monkey run: random play under AddressSanitizer + UBSan for as long
# as asked, seed after seed, relaunching after every "yes"; odd seeds follow
# the activities' hints, so scenes get finished and paid.
#   tools/monkey.sh [SECONDS] [FIRST_SEED]     (default: 300 s from seed 1000)
# Prints the figures (seeds, virtual minutes, launches, activities finished,
# coin awards, scenes, faults) and each fault with its seed and launch; a
# seed replays exactly. Each run plays in a folder of its own
# (build-asan/monkey-long-XXXXXX, removed at the end): runs may overlap.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-300}
seed=${2:-1000}
scripts/setup.sh --asan >/dev/null
HOTEL_MONKEY_SECONDS=$seconds HOTEL_MONKEY_SEED=$seed \
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  build-asan/test_monkey --gtest_filter=Monkey.RandomPlayKeepsTheInvariants 2>/dev/null \
  | grep -E '^monkey:|seed [0-9]+ launch|more faults|FAILED|PASSED'
