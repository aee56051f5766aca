#!/usr/bin/env bash
# Builds the Debian package of the program with CPack and prints its path as the last line.
#   scripts/package.sh [--no-build] [--build-dir DIR] [--output DIR]
# It sets up and builds first (setup.sh) unless --no-build says the build tree is complete, as
# the package test does while other tests run from that tree. The build tree is build/ and the
# package goes to build/package/ unless the options name other folders.
# Install it with: sudo apt install ./build/package/crownbook_<version>_<architecture>.deb
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$top/build"
output=""
setup=1
while [ $# -gt 0 ]; do
  case "$1" in
    --no-build) setup=0 ;;
    --build-dir) build=$(cd "$2" && pwd); shift ;;
    --output) output="$2"; shift ;;
    *) echo "usage: scripts/package.sh [--no-build] [--build-dir DIR] [--output DIR]" >&2; exit 2 ;;
  esac
  shift
done
[ -n "$output" ] || output="$build/package"

if [ "$setup" = 1 ]; then
  "$top/scripts/setup.sh"
fi
if [ ! -f "$build/CPackConfig.cmake" ]; then
  echo "package.sh: $build is no configured build tree (run scripts/setup.sh)" >&2
  exit 1
fi
mkdir -p "$output"
output=$(cd "$output" && pwd)
rm -f "$output"/crownbook_*.deb
# The library dependencies come from dpkg-shlibdeps (dpkg-dev, which setup.sh installs).
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$output" 2>&1
shopt -s nullglob
packages=("$output"/crownbook_*.deb)
if [ ${#packages[@]} -ne 1 ]; then
  echo "package.sh: CPack made no package in $output" >&2
  exit 1
fi
echo "${packages[0]}"
