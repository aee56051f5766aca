#!/usr/bin/env bash
# Sets up and builds, then runs every test through CTest; exits non-zero on any failure.
# Widget tests always run on the offscreen platform, so no display is needed.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$top/scripts/setup.sh"
export QT_QPA_PLATFORM=offscreen
jobs=$(nproc 2>/dev/null || echo 2)
ctest --test-dir "$top/build" --output-on-failure -j "$jobs" "$@"
