#!/usr/bin/env bash
# Ending the game from outside must save like a window close: the terminal
# closing (SIGHUP, headless and with a window) and the X server going away
# (this test starts its own Xvfb and kills it). The player file must be
# written again after start-up.
#   quit_saves.sh GAME
set -uo pipefail
game="$1"
work="$(mktemp -d)"
xvfb_pid=""
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
export SDL_AUDIODRIVER=dummy XDG_CONFIG_HOME="$work/config"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

mtime() { stat -c '%.9Y' "$1" 2>/dev/null || echo 0; }

# Waits (up to 60 s) until the game wrote its player file at start-up.
wait_for_start() {
  local data="$1" pid="$2"
  for _ in $(seq 600); do
    [ -s "$data/config" ] && return 0
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

# start NAME [ENV...]: the game in real time in a fresh data folder.
start() {
  local name="$1"; shift
  data="$work/$name/data"
  state="$work/$name/state"
  mkdir -p "$data" "$state"
  env TUMBLA_DATA_DIR="$data" XDG_STATE_HOME="$state" "$@" "$game" >"$work/$name/out.txt" 2>&1 &
  pid=$!
  if ! wait_for_start "$data" "$pid"; then fail "$name: the game did not start"; cat "$work/$name/out.txt"; return 1; fi
  sleep 1.5  # play on a little after the start-up save
  before="$(mtime "$data/config")"
}

# finish NAME EXPECTED-STATUS: waits (up to 60 s) and checks the save.
finish() {
  local name="$1" want="$2" status
  for _ in $(seq 600); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$pid" 2>/dev/null; then kill -9 "$pid"; fail "$name: the game did not end"; fi
  wait "$pid"; status=$?
  [ "$status" -eq "$want" ] || { fail "$name: exit status $status, wanted $want"; tail -5 "$work/$name/out.txt"; }
  local after
  after="$(mtime "$data/config")"
  if [ "$(awk -v a="$after" -v b="$before" 'BEGIN { print (a > b) }')" != 1 ]; then
    fail "$name: the player file was not written at the end ($before -> $after)"
  fi
}

if start hup-headless env -u DISPLAY; then
  kill -HUP "$pid"
  finish hup-headless 0
fi

if ! command -v Xvfb >/dev/null; then
  echo "SKIP: no Xvfb: the windowed cases"
else
  exec 3>"$work/display"
  Xvfb -displayfd 3 -screen 0 540x960x24 -nolisten tcp >"$work/xvfb.txt" 2>&1 &
  xvfb_pid=$!
  exec 3>&-
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  display=":$(head -1 "$work/display")"
  if [ "$display" = ":" ]; then fail "Xvfb did not start"; cat "$work/xvfb.txt"; else
    if start hup-window DISPLAY="$display"; then
      kill -HUP "$pid"
      finish hup-window 0
    fi
    if start x-killed DISPLAY="$display"; then
      grep -q "started with a window" "$work/x-killed/out.txt" || fail "x-killed: the game has no window"
      kill "$xvfb_pid"
      wait "$xvfb_pid" 2>/dev/null
      xvfb_pid=""
      finish x-killed 1
      grep -q "the connection to the X server was lost; saving and quitting" "$state/tumbla2/tumbla.log" ||
        fail "x-killed: the log file does not tell"
    fi
  fi
fi

if [ "$failures" -ne 0 ]; then echo "$failures failed"; exit 1; fi
echo "quit saves: every case passed"
