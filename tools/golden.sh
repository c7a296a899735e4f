#!/usr/bin/env bash
# Draws every golden frame anew into tests/golden/frames/ (the game's key
# moments and the renderer's own cases), for review when the art or the
# renderer changes on purpose:  tools/golden.sh && git diff --stat tests/golden
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh >/dev/null
export HOTEL_GOLDEN_UPDATE=1
build/test_golden --gtest_brief=1 2>/dev/null
build/test_graphics --gtest_filter='RenderTest.*' --gtest_brief=1 2>/dev/null
ls -l tests/golden/frames
