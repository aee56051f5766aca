#!/usr/bin/env bash
# Sets up and builds, then starts the desktop program on its default library (build/app/crownb2.db).
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$top/scripts/setup.sh"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display found: set DISPLAY (or run under xvfb-run) to see the program's window." >&2
fi
exec "$top/build/app/crownbook" "$@"
