#!/usr/bin/env bash
# The installed game: cmake --install into an empty prefix, then the game
# runs from another working folder, finding its assets beside itself; the
# desktop files are where desktops look and validate where the validators
# are installed.
#   install.sh BUILD-DIR
set -uo pipefail
build="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

if ! cmake --install "$build" --prefix "$prefix" >"$work/install.txt" 2>&1; then
  cat "$work/install.txt"
  echo "FAIL: cmake --install"
  exit 1
fi

for f in bin/tumbla bin/tumbla-devserver share/tumbla/settings/default.json share/tumbla/scenes/Main.json \
         share/tumbla/icons/window.png share/applications/org.tumbla.Tumbla.desktop \
         share/metainfo/org.tumbla.Tumbla.metainfo.xml share/man/man6/tumbla.6 \
         share/icons/hicolor/scalable/apps/org.tumbla.Tumbla.svg share/icons/hicolor/48x48/apps/org.tumbla.Tumbla.png \
         share/icons/hicolor/256x256/apps/org.tumbla.Tumbla.png; do
  [ -e "$prefix/$f" ] || fail "not installed: $f"
done
leftovers="$(find "$prefix/share/tumbla" -name CMakeFiles -o -name Makefile -o -name '*.cmake' | head -3)"
[ -z "$leftovers" ] || fail "build-system files installed with the assets: $leftovers"

# From an unrelated folder, with nothing pointing at the build tree.
mkdir -p "$work/elsewhere"
out="$(cd "$work/elsewhere" && env -u TUMBLA_ASSET_DIR TUMBLA_DATA_DIR="$work/data" XDG_STATE_HOME="$work/state" \
       XDG_CONFIG_HOME="$work/config" SDL_AUDIODRIVER=dummy "$prefix/bin/tumbla" --headless --auto "wait 1; quit" 2>&1)"
status=$?
[ "$status" -eq 0 ] || { fail "installed game: exit status $status"; echo "$out" | tail -8; }
[ -s "$work/data/config" ] || fail "installed game: no player file written"
[ -z "$(ls -A "$work/elsewhere")" ] || fail "installed game wrote into the working folder: $(ls -A "$work/elsewhere")"

if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$prefix/share/applications/org.tumbla.Tumbla.desktop" || fail "desktop-file-validate"
else
  echo "SKIP: desktop-file-validate is not installed"
fi
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "$prefix/share/metainfo/org.tumbla.Tumbla.metainfo.xml" || fail "appstreamcli validate"
else
  echo "SKIP: appstreamcli is not installed"
fi
if command -v groff >/dev/null; then
  warnings="$(groff -man -Tutf8 -ww -z "$prefix/share/man/man6/tumbla.6" 2>&1)"
  [ -z "$warnings" ] || fail "the manual page has warnings: $warnings"
fi

if [ "$failures" -ne 0 ]; then echo "$failures failed"; exit 1; fi
echo "install: every case passed"
