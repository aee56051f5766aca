#!/usr/bin/env bash
# Installs what a fresh Debian machine lacks, then configures and builds everything into build/.
# The program folder is laid out at build/app/. Used by run.sh and test.sh.
set -euo pipefail

top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# postgresql, libqt6sql6-psql and libpq-dev: the server the tests run a throw-away cluster of, Qt's
# driver for server libraries, and the client library of their bulk path. python3-fonttools: the
# build's checker font. dpkg-dev (dpkg-shlibdeps, for the package's library dependencies),
# desktop-file-utils, appstream and shared-mime-info: the Debian package and its checks.
# poppler-utils and chromium: the printed pages are read back through pdftotext and pdftoppm,
# and the web page is replayed in a headless browser.
packages=(cmake g++ make pkg-config qt6-base-dev libqt6sql6-sqlite libsqlite3-dev qt6-charts-dev googletest libgtest-dev xdg-utils
          postgresql libqt6sql6-psql libpq-dev
          python3 python3-fonttools dpkg-dev desktop-file-utils appstream shared-mime-info
          poppler-utils chromium)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y "${missing[@]}"
fi

jobs=$(nproc 2>/dev/null || echo 2)
cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$top/build" -j "$jobs"
