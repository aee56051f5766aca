#!/usr/bin/env bash
# Sets up and builds, then runs every test through CTest; exits non-zero on any failure.
# Widget tests always run on the offscreen platform, so no display is needed. Where clang is
# installed, the fuzz targets of fuzz/ are built in build-fuzz/ as well and each runs a few
# thousand executions from its seed corpus. The data-layer and command-line tests run once on
# SQLite and once on a throw-away PostgreSQL cluster (scripts/pgcluster.sh), which is stopped and
# removed at the end whatever the outcome; without server binaries those runs are skipped.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$top/scripts/setup.sh"
export QT_QPA_PLATFORM=offscreen
source "$top/scripts/pgcluster.sh"
trap pg_cluster_stop EXIT
trap 'exit 130' INT TERM
pg_cluster_start || true
jobs=$(nproc 2>/dev/null || echo 2)
ctest --test-dir "$top/build" --output-on-failure -j "$jobs" "$@"

if command -v clang++ >/dev/null 2>&1; then
  CC=clang CXX=clang++ cmake -S "$top" -B "$top/build-fuzz" -DCB_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$top/build-fuzz" -j "$jobs" --target cb_fuzz_targets >/dev/null
  ctest --test-dir "$top/build-fuzz" --output-on-failure -j "$jobs" -L fuzz
else
  echo "Fuzz targets skipped: clang++ is not installed."
fi
