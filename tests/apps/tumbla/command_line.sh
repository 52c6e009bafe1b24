#!/usr/bin/env bash
# The game's command line and start-up refusals, as a player meets them:
# each case's exit status and message, and that an existing save is left
# exactly as it was.
#   command_line.sh GAME DEVSERVER
set -uo pipefail
game="$1"
devserver="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export XDG_STATE_HOME="$work/state" XDG_CONFIG_HOME="$work/config" SDL_AUDIODRIVER=dummy
unset TUMBLA_ASSET_DIR
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# A data folder holding a save whose bytes must survive every refusal.
data="$work/data"
mkdir -p "$data"
printf 'player save\n' > "$data/config"
save_sum="$(sha256sum "$data/config")"

# run NAME EXPECTED-STATUS OUTPUT-REGEX COMMAND...: output is stdout and stderr together.
run() {
  local name="$1" want="$2" pattern="$3"; shift 3
  local out status
  out="$("$@" 2>&1)"; status=$?
  if [ "$status" -ne "$want" ]; then fail "$name: exit status $status, wanted $want"; echo "$out" | head -5; fi
  if ! grep -Eq -- "$pattern" <<<"$out"; then fail "$name: no line matching /$pattern/ in:"; echo "$out" | head -8; fi
  if [ "$(sha256sum "$data/config")" != "$save_sum" ]; then fail "$name: the save changed"; fi
  if [ "$(ls -A "$data")" != "config" ]; then fail "$name: the data folder gained files: $(ls -A "$data" | tr '\n' ' ')"; fi
}

export TUMBLA_DATA_DIR="$data"
run "--help" 0 '^usage: tumbla ' "$game" --help
run "-h lists the steps" 0 '^  hold X Y SECONDS | hold SECONDS ' "$game" -h
run "-h lists the game's own steps" 0 '^  set tokens' "$game" -h
run "--help lists --verbose" 0 '^  --verbose ' "$game" --help
run "--version" 0 '^Tumbla [0-9]+\.[0-9]+\.[0-9]+ \(build .+\)$' "$game" --version
run "unknown flag" 2 '^tumbla: unknown argument --bogus$' "$game" --bogus
run "unknown flag shows the usage" 2 '^usage: tumbla ' "$game" --headless --bogus
run "bad value" 2 '^tumbla: --frames needs a count' "$game" --frames zero
run "devserver --help" 0 '^usage: tumbla-devserver ' "$devserver" --help
run "devserver --version" 0 '^tumbla-devserver [0-9]+\.[0-9]+\.[0-9]+ \(build .+\)$' "$devserver" --version
run "devserver unknown flag" 2 '^tumbla-devserver: unknown argument --bogus$' "$devserver" --bogus
run "devserver bad port" 2 '^usage: tumbla-devserver ' "$devserver" --port 70000

# The built assets missing or incomplete.
mkdir -p "$work/assets-part/settings"
cp "$(dirname "$game")/../../assets/settings/default.json" "$work/assets-part/settings/"
run "incomplete assets" 1 "^tumbla: the asset folder $work/assets-part/ is incomplete \(missing scenes/Main.json" \
  env TUMBLA_ASSET_DIR="$work/assets-part" "$game" --headless --auto "wait 1; quit"
run "incomplete assets says how to build" 1 'Build the assets with "bash scripts/build.sh"' \
  env TUMBLA_ASSET_DIR="$work/assets-part" "$game" --headless --auto "wait 1; quit"
mkdir -p "$work/lone"
cp "$game" "$work/lone/tumbla"
run "no assets at all" 1 "^tumbla: no built assets were found in $work/lone/assets/ and up to three folders above" \
  "$work/lone/tumbla" --headless --auto "wait 1; quit"

# The data folder is a file.
printf 'not a folder\n' > "$work/file"
out="$(TUMBLA_DATA_DIR="$work/file" "$game" --headless --auto "wait 1; quit" 2>&1)"; status=$?
[ "$status" -eq 1 ] || fail "data folder is a file: exit status $status"
grep -q "^tumbla: the data folder $work/file/ is a file, not a folder" <<<"$out" || { fail "data folder is a file: message"; echo "$out"; }
[ "$(cat "$work/file")" = "not a folder" ] || fail "data folder is a file: the file changed"

# A read-only data folder holding the save. Root ignores permission bits, so
# as root the folder is a read-only bind mount in a private mount namespace.
ro_out="$work/ro.txt"
if [ "$(id -u)" -ne 0 ]; then
  chmod 0555 "$data"
  TUMBLA_DATA_DIR="$data" "$game" --headless --auto "wait 1; quit" >"$ro_out" 2>&1; status=$?
  chmod 0755 "$data"
elif unshare -m true 2>/dev/null; then
  unshare -m sh -c 'mount --bind "$1" "$1" && mount -o remount,bind,ro "$1" "$1" &&
                    TUMBLA_DATA_DIR="$1" "$2" --headless --auto "wait 1; quit"' sh "$data" "$game" >"$ro_out" 2>&1
  status=$?
else
  echo "SKIP: read-only data folder (root without a private mount namespace)"
  status=skip
fi
if [ "$status" != skip ]; then
  [ "$status" -eq 1 ] || { fail "read-only data folder: exit status $status"; cat "$ro_out"; }
  grep -q "^tumbla: the data folder $data/ cannot be written (" "$ro_out" || { fail "read-only data folder: message"; cat "$ro_out"; }
  [ "$(sha256sum "$data/config")" = "$save_sum" ] || fail "read-only data folder: the save changed"
fi

if [ "$failures" -ne 0 ]; then echo "$failures failed"; exit 1; fi
echo "command line: every case passed"
