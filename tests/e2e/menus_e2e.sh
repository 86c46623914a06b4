#!/usr/bin/env bash
# The pop-up menus in the real kvl: in flight a right press opens "Fleet Orders"; the pointer walks
# down the chain (the objects of the region, a ship of the fleet, "Attack", an enemy) and the
# ordered ship turns on its target. Rows are found from the "menu row" lines the game log holds at
# level 2 (id, x0, y0, x1, y1, text).
# Usage: menus_e2e.sh KVL MKDATA DATA-DIR
set -uo pipefail
KVL="$1"; MKDATA="$2"; DATA="$3"
WORK="$(mktemp -d "${TMPDIR:-/tmp}/kvl_menus_e2e.XXXXXX")"
KVL_PID=""
cleanup() {
  if [ -n "$KVL_PID" ] && kill -0 "$KVL_PID" 2>/dev/null; then kill -9 "$KVL_PID" 2>/dev/null; fi
  if [ "${KEEP:-0}" != 1 ]; then rm -rf "$WORK"; fi
}
trap cleanup EXIT
LOG="$WORK/game/kvldebug.log"
fail() { echo "FAIL: $*"; for f in "$LOG" "$WORK/err.txt"; do [ -f "$f" ] && { echo "--- $f"; grep -v '^frame ' "$f" | tail -60; }; done; exit 1; }

export SDL_AUDIODRIVER=dummy
export LIBGL_ALWAYS_SOFTWARE=1
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
[ -n "${DISPLAY:-}" ] || fail "no DISPLAY (run through scripts/test.sh)"

"$MKDATA" "$DATA" "$WORK/game" >"$WORK/mkdata.txt" 2>&1 || fail "mkdata failed: $(tail -5 "$WORK/mkdata.txt")"
printf '[config]\nResolution=640x480\n' >"$WORK/game/kvlconfig.ini"
( cd "$WORK/game" && exec "$KVL" -w -N -R -d 2 >"$WORK/out.txt" 2>"$WORK/err.txt" ) &
KVL_PID=$!

wait_log() {  # pattern, seconds
  local i
  for ((i = 0; i < $2 * 10; i++)); do
    grep -qE "$1" "$LOG" 2>/dev/null && return 0
    kill -0 "$KVL_PID" 2>/dev/null || fail "kvl ended while waiting for '$1'"
    sleep 0.1
  done
  fail "no log line '$1' within $2 s"
}

WID=""
for ((i = 0; i < 300; i++)); do
  WID=$(xdotool search --pid "$KVL_PID" --name "Korvane Quelith" 2>/dev/null | head -1)
  [ -n "$WID" ] && break
  sleep 0.1
done
[ -n "$WID" ] || fail "no game window"
wait_log '^frame 101,' 120

press() {  # x y button
  xdotool mousemove --window "$WID" "$1" "$2" || fail "xdotool mousemove failed"
  sleep 0.3
  xdotool mousedown "$3"; sleep 0.3; xdotool mouseup "$3"; sleep 0.3
}
# Clicks the centre of the newest logged row whose text matches the pattern; prints the text.
pick() {  # text pattern, seconds
  wait_log "^menu row [0-9]+ -?[0-9]+ -?[0-9]+ -?[0-9]+ -?[0-9]+ $1\$" "$2"
  local line
  line=$(grep -E "^menu row [0-9]+ -?[0-9]+ -?[0-9]+ -?[0-9]+ -?[0-9]+ $1\$" "$LOG" | tail -1)
  set -- $line
  press $(( ($4 + $6) / 2 )) $(( ($5 + $7) / 2 )) 1
  echo "${line#menu row * * * * * }"
}

press 320 240 3
pick 'Objects in region' 30 >/dev/null
SHIP=$(pick '.+' 30)  # the first ship listed: the fleet's
wait_log '^menu row [0-9]+ .* Attack$' 30
pick 'Attack' 30 >/dev/null
pick 'Raider.*' 30 >/dev/null
wait_log '^order 3 executed for 1 object\(s\) against a target$' 30
# The ordered ship acts on its order: it pursues its new target.
wait_log "^${SHIP} pursues " 60

xdotool key --window "$WID" Escape
for ((i = 0; i < 600; i++)); do kill -0 "$KVL_PID" 2>/dev/null || break; sleep 0.1; done
kill -0 "$KVL_PID" 2>/dev/null && fail "kvl did not end"
wait "$KVL_PID"; RC=$?; KVL_PID=""
[ "$RC" -eq 0 ] || fail "exit code $RC"
echo "PASS"
