#!/usr/bin/env bash
# The Debian package as a new user meets it: scripts/package.sh packs the built tree, the package
# is unpacked into a temporary root (dpkg-deb -x), and its programs run from there with a fresh
# HOME and nothing of the build around them.
#   packagetest.sh BUILD_DIR SOURCE_DIR WORK_DIR
# Checks, in order: the package's files and declared dependencies; crownbook-cli makes a library
# from the installed template, imports a PDN file and tells its info; crownbook on the offscreen
# platform makes the user's program folder from the installation on its first start, opens its
# default library and writes its settings there, keeps them at the second start, and writes
# nothing into the installation; the desktop entry (desktop-file-validate), the AppStream
# metainfo (appstreamcli validate) and the PDN file type (update-mime-database) where those
# tools are installed.
set -euo pipefail
build=$1
source=$2
work=$3

step() { echo "--- $*"; }
fail() { echo "FAILED: $*" >&2; exit 1; }
expect_file() { [ -e "$root/$1" ] || fail "the package lacks /$1"; }

rm -rf "$work"
mkdir -p "$work"

step "building the package"
"$source/scripts/package.sh" --no-build --build-dir "$build" --output "$work/deb" >"$work/package.log" 2>&1 ||
  { cat "$work/package.log" >&2; fail "scripts/package.sh"; }
deb=$(tail -n 1 "$work/package.log")
[ -f "$deb" ] || fail "package.sh's last line names no package: $deb"
echo "$deb"

step "the package's control fields"
control=$(dpkg-deb -f "$deb" Package Version Architecture Depends)
echo "$control"
grep -q '^Package: crownbook$' <<<"$control" || fail "package name"
# From the binaries (dpkg-shlibdeps), and the plugins no binary links.
depends=$(sed -n 's/^Depends: //p' <<<"$control" | tr ',' '\n' | sed 's/^ *//; s/[ (].*//')
for dependency in libqt6core6 libqt6widgets6 libqt6sql6 libqt6charts6 libsqlite3-0 libstdc++6 libqt6sql6-sqlite qt6-qpa-plugins; do
  grep -qxF "$dependency" <<<"$depends" || fail "Depends does not name $dependency"
done

step "unpacking"
root="$work/root"
dpkg-deb -x "$deb" "$root"
for file in usr/bin/crownbook usr/bin/crownbook-cli \
            usr/share/crownbook/crownb2t.db usr/share/crownbook/crownb2.ini usr/share/crownbook/crownb2.html \
            usr/share/crownbook/vlt95def.gam usr/share/crownbook/crownbook-checkers.ttf \
            usr/share/fonts/truetype/crownbook/crownbook-checkers.ttf \
            usr/share/applications/org.crownbook.Crownbook.desktop \
            usr/share/metainfo/org.crownbook.Crownbook.metainfo.xml \
            usr/share/mime/packages/org.crownbook.Crownbook.xml \
            usr/share/icons/hicolor/scalable/apps/org.crownbook.Crownbook.svg; do
  expect_file "$file"
done
for picture in emptygry emptygrn rmc rkc rmm rkm wm wk; do expect_file "usr/share/crownbook/$picture.bmp"; done
for size in 16 22 24 32 48 64 128 256; do expect_file "usr/share/icons/hicolor/${size}x${size}/apps/org.crownbook.Crownbook.png"; done
# Only what is read is installed: the user's files are made on the first start.
for file in crownb2.db export; do
  [ ! -e "$root/usr/share/crownbook/$file" ] || fail "the package holds the user's /usr/share/crownbook/$file"
done
cmp -s "$root/usr/share/crownbook/crownbook-checkers.ttf" "$build/app/crownbook-checkers.ttf" ||
  fail "the installed font is not the one the build made"
snapshot() { (cd "$root" && find . -printf '%p %s %T@\n' | sort); }
installed=$(snapshot)

# A new user: a fresh HOME, no data home of its own, nothing of the build's environment.
home="$work/home"
mkdir -p "$home"
run() {
  env -i HOME="$home" PATH=/usr/bin:/bin LANG=C.UTF-8 QT_QPA_PLATFORM=offscreen "$@"
}
cli="$root/usr/bin/crownbook-cli"
gui="$root/usr/bin/crownbook"
user="$home/.local/share/Crownbook"
# The desktop program, started as by nobody at the screen: its modal windows are closed and
# written to the file $1, and it ends once its main window is up (main.cpp).
start_gui() {
  local status=0 out
  out=$(run CROWNBOOK_EXIT_AFTER_START=1 timeout 60 "$gui" 2>"$1") || status=$?
  [ "$status" -eq 0 ] || { cat "$1" >&2; fail "crownbook ended with status $status: $out"; }
  echo "$out"
}

step "crownbook-cli: new-library, import-pdn, info"
library="$home/club.db"
out=$(run "$cli" new-library "$library") || fail "new-library: $out"
echo "$out"
[ "$out" = "Created the library $library" ] || fail "new-library said: $out"
out=$(run "$cli" import-pdn "$library" "$source/tests/cli/find_games.pdn") || fail "import-pdn: $out"
echo "$out"
grep -q "3 games imported" <<<"$out" || fail "import-pdn said: $out"
out=$(run "$cli" info "$library") || fail "info: $out"
echo "$out"
grep -Eq '^Database contains 3 games and [1-9][0-9]* unique positions\.$' <<<"$out" || fail "info said: $out"

step "crownbook: the first start of a new user"
[ ! -e "$user" ] || fail "$user exists before the first start"
out=$(start_gui "$work/gui.err")
echo "$out"
cat "$work/gui.err"
[ "$out" = "crownbook: opened the library $user/crownb2.db" ] || fail "crownbook did not open the user's default library"
grep -q 'closed "About' "$work/gui.err" || fail "the start-up banner was not shown"
if grep -q 'closed "Error' "$work/gui.err"; then fail "the start showed an error"; fi
for file in crownb2.ini crownb2.db export; do
  [ -e "$user/$file" ] || fail "the first start did not make $user/$file"
done
# The settings file is the user's: the shutdown wrote the window state into it.
grep -q '^Windowstate=' "$user/crownb2.ini" || fail "no Windowstate in the user's settings file"
grep -q '^Width=' "$user/crownb2.ini" || fail "the shutdown did not write the placement"
out=$(run "$cli" info "$user/crownb2.db")
[ "$out" = "Database contains 0 games and 0 unique positions." ] || fail "the user's default library: $out"

step "crownbook: the second start keeps the user's files"
run "$cli" import-pdn "$user/crownb2.db" "$source/tests/cli/find_games.pdn" >/dev/null
echo "Left=1500" >>"$user/crownb2.ini"
out=$(start_gui "$work/gui2.err")
[ "$out" = "crownbook: opened the library $user/crownb2.db" ] || fail "the second start: $out"
out=$(run "$cli" info "$user/crownb2.db")
grep -q "^Database contains 3 games" <<<"$out" || fail "the second start replaced the user's library: $out"
[ "$installed" = "$(snapshot)" ] || fail "the programs wrote into the installation"

desktop="$root/usr/share/applications/org.crownbook.Crownbook.desktop"
step "the desktop entry"
grep -qx 'Exec=crownbook %f' "$desktop" || fail "the desktop entry does not hand the file to crownbook"
grep -qx 'Icon=org.crownbook.Crownbook' "$desktop" || fail "the desktop entry's icon"
mime_type=$(sed -n 's/.*<mime-type type="\([^"]*\)".*/\1/p' "$root/usr/share/mime/packages/org.crownbook.Crownbook.xml")
grep -qx "MimeType=$mime_type;" "$desktop" || fail "the desktop entry does not declare $mime_type"
if command -v desktop-file-validate >/dev/null 2>&1; then
  desktop-file-validate "$desktop" || fail "desktop-file-validate"
  echo "desktop-file-validate: no complaints"
else
  echo "desktop-file-validate is not installed: not run"
fi

step "the AppStream metainfo"
if command -v appstreamcli >/dev/null 2>&1; then
  appstreamcli validate --no-net "$root/usr/share/metainfo/org.crownbook.Crownbook.metainfo.xml" ||
    fail "appstreamcli validate"
else
  echo "appstreamcli is not installed: not run"
fi

step "the PDN file type"
if command -v update-mime-database >/dev/null 2>&1; then
  mkdir -p "$work/mime/packages"
  cp "$root/usr/share/mime/packages/org.crownbook.Crownbook.xml" "$work/mime/packages/"
  update-mime-database "$work/mime" >/dev/null || fail "update-mime-database"
  grep -q "^50:$mime_type:\*\.pdn$" "$work/mime/globs2" || fail "*.pdn is not $mime_type"
  echo "*.pdn is $mime_type"
else
  echo "update-mime-database is not installed: not run"
fi

echo "the package works"
