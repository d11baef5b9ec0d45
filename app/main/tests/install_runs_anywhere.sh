#!/usr/bin/env bash
# An install to a prefix other than the configured one runs from there: every
# file lands under the prefix, the program finds its library through its run
# path, the desktop entry starts it by name and names the icon installed at
# each hicolor size, and, started from another folder on a fresh data folder,
# takes the ephemeris files and the texts file of the install. With "package",
# the same holds for the build's Debian package unpacked into a scratch root,
# and lintian finds no error and no warning in it.
# Usage: install_runs_anywhere.sh BUILD_DIR [package]
set -euo pipefail
build=$1
work=$(mktemp -d)
pid=""
cleanup() {
  if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; [ -f "$work/out.log" ] && cat "$work/out.log" >&2; exit 1; }

if [ "${2:-}" = package ]; then
  # The Debian package of the build, unpacked into a scratch root.
  "${CPACK:-cpack}" --config "$build/CPackConfig.cmake" -G DEB -B "$work/deb" > "$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log" >&2; fail "cpack failed"; }
  deb=$(ls "$work"/deb/veroz_*.deb)
  [ "$(dpkg-deb -f "$deb" Package)" = veroz ] || fail "the package is not named veroz"
  depends=$(dpkg-deb -f "$deb" Depends)
  for dep in fonts-dejavu-core libqt6core6 libqt6gui6 libqt6widgets6 libqt6network6 libcups2; do
    [[ ", $depends," == *", $dep "* || ", $depends," == *", $dep,"* ]] ||
      fail "the package does not depend on $dep: $depends"
  done
  if dpkg-deb -c "$deb" | awk '{print $6}' | grep -v '^\./usr/'; then
    fail "the package has files outside /usr"
  fi
  # Debian's own check of a package: no error and no warning.
  command -v lintian > /dev/null || fail "no lintian (scripts/install-deps.sh installs it)"
  lintian --display-info --fail-on error,warning "$deb" > "$work/lintian.log" 2>&1 ||
    { cat "$work/lintian.log" >&2; fail "lintian finds errors or warnings in the package"; }
  dpkg -x "$deb" "$work/root"
  prefix="$work/root/usr"
else
  prefix="$work/prefix"
  cmake --install "$build" --prefix "$prefix" > "$work/install.log"
  # Nothing outside the prefix.
  if grep -E '^-- (Installing|Up-to-date):' "$work/install.log" | grep -v -- " $prefix/"; then
    fail "files installed outside $prefix"
  fi
fi
[ -x "$prefix/bin/veroz" ] || fail "no $prefix/bin/veroz"
installed=$(cd "$prefix/share/veroz/ephe" 2>/dev/null && ls LRZ5_* CHI_* 2>/dev/null | sort || true)
[ -n "$installed" ] || fail "no ephemeris files in $prefix/share/veroz/ephe"
for page in index 105 106 108 109 121 122 123 126 128; do
  [ -f "$prefix/share/veroz/help/Veroz/$page.html" ] || fail "no help page $page in $prefix/share/veroz/help/Veroz"
done
[ -f "$prefix/share/veroz/help/Veroz/veroz.css" ] || fail "no stylesheet of the help pages"
[ -s "$prefix/share/veroz/texts/Ks_Text.DAT" ] && [ -s "$prefix/share/veroz/texts/Ks_Text.IX" ] ||
  fail "no texts file in $prefix/share/veroz/texts"
[ -s "$prefix/share/veroz/places/CITIES.ASC" ] || fail "no places file in $prefix/share/veroz/places"
[ -s "$prefix/share/doc/veroz/copyright" ] || fail "no copyright file in $prefix/share/doc/veroz"
gzip -t "$prefix/share/doc/veroz/changelog.gz" 2>/dev/null || fail "no changelog in $prefix/share/doc/veroz"
gzip -t "$prefix/share/man/man1/veroz.1.gz" 2>/dev/null || fail "no manual page in $prefix/share/man/man1"
# Read whole: grep -q ending early would break ldd's pipe, a failure under pipefail.
libs=$(ldd "$prefix/bin/veroz")
[[ "$libs" == *"libzerovez.so => $prefix/"* ]] || fail "the program does not take the planet library of $prefix"

# The desktop entry starts the program by name and shows the icon of the install.
entry="$prefix/share/applications/veroz.desktop"
[ -f "$entry" ] || fail "no desktop entry in $prefix/share/applications"
if command -v desktop-file-validate > /dev/null; then
  desktop-file-validate "$entry" || fail "the desktop entry is not valid"
fi
key() { sed -n "/^\[Desktop Entry\]/,/^\[/s/^$1=//p" "$entry"; }
[ "$(grep -v '^#' "$entry" | grep -v '^$' | head -n 1)" = "[Desktop Entry]" ] ||
  fail "the desktop entry does not begin with its group"
[ "$(key Type)" = Application ] || fail "the desktop entry is not of an application"
[ -n "$(key Name)" ] || fail "the desktop entry has no name"
[ "$(key Exec | cut -d' ' -f1)" = veroz ] && [ -x "$prefix/bin/$(key Exec | cut -d' ' -f1)" ] ||
  fail "the desktop entry does not start the installed program"
[[ "$(key Categories)" == *\; ]] || fail "the desktop entry's categories do not end with ;"
icon=$(key Icon)
[ -n "$icon" ] && [[ "$icon" != */* ]] || fail "the desktop entry names no icon of the theme"
for size in 32 48 64 128; do
  png="$prefix/share/icons/hicolor/${size}x${size}/apps/$icon.png"
  [ -f "$png" ] || fail "no ${size}x${size} icon $icon.png"
  # The PNG header: the signature, then width and height in the IHDR chunk.
  [ "$(od -An -tx1 -N8 "$png" | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "$png is no PNG"
  dims=$(od -An -tu1 -j16 -N8 "$png" | awk '{print $3*256+$4, $7*256+$8}')
  [ "$dims" = "$size $size" ] || fail "$png is $dims, not ${size}x${size}"
done

# A fresh data folder, named relatively from the folder the program starts in,
# and a runtime folder of its own for the single-instance lock and socket.
mkdir -p "$work/elsewhere" "$work/home"
mkdir -m 700 "$work/run"
cd "$work/elsewhere"
export VEROZ_HOME=../home/data XDG_RUNTIME_DIR="$work/run" QT_QPA_PLATFORM=offscreen
"$prefix/bin/veroz" > "$work/out.log" 2>&1 &
pid=$!

# The program copies the install's ephemeris files into the data folder once
# its main window is being built.
for _ in $(seq 600); do
  kill -0 "$pid" 2>/dev/null || { wait "$pid" || true; pid=""; fail "the installed program ended"; }
  copied=$(cd "$work/home/data" 2>/dev/null && ls LRZ5_* CHI_* 2>/dev/null | sort || true)
  [ "$copied" = "$installed" ] && break
  sleep 0.1
done
[ "$copied" = "$installed" ] || fail "the ephemeris files did not reach the data folder"
for _ in $(seq 600); do
  [ -f "$work/home/data/Ks_Text.DAT" ] && break
  sleep 0.1
done
cmp -s "$prefix/share/veroz/texts/Ks_Text.DAT" "$work/home/data/Ks_Text.DAT" ||
  fail "the texts file did not reach the data folder"
# A relative data folder made current stays the same folder.
[ ! -e "$work/home/home" ] || fail "a second data folder was made inside the first"

# It runs: a second start on the same data folder hands over to it and ends.
"$prefix/bin/veroz" >> "$work/out.log" 2>&1 || fail "the second start did not hand over"
kill -0 "$pid" 2>/dev/null || fail "the installed program ended"
echo "installed program runs from $prefix"
