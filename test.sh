#!/usr/bin/env bash
# Sets up, then runs every test twice: in the normal build and in the
# AddressSanitizer + UBSan build; then the browser build's (the WebAssembly
# driver under Node against the native one, the page in headless Chromium).
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh --asan

JOBS=$(nproc)
status=0
for dir in build build-asan build-web; do
  echo "== tests in $dir"
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir "$dir" --output-on-failure -j "$JOBS" || status=1
done
exit $status
