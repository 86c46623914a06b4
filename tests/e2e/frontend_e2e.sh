#!/usr/bin/env bash
# The management screens in the real kvl: in flight the roster key (F6) opens the roster
# screen, which shows on the window; its "RETURN TO FLIGHT" button goes back to flight, which
# keeps drawing frames until Esc quits.
# Usage: frontend_e2e.sh KVL MKDATA DATA-DIR
set -uo pipefail
KVL="$1"; MKDATA="$2"; DATA="$3"
HERE="$(cd "$(dirname "$0")" && pwd)"
WORK="$(mktemp -d "${TMPDIR:-/tmp}/kvl_fe_e2e.XXXXXX")"
KVL_PID=""
cleanup() {
  if [ -n "$KVL_PID" ] && kill -0 "$KVL_PID" 2>/dev/null; then kill -9 "$KVL_PID" 2>/dev/null; fi
  if [ "${KEEP:-0}" != 1 ]; then rm -rf "$WORK"; fi
}
trap cleanup EXIT
LOG="$WORK/game/kvldebug.log"
fail() { echo "FAIL: $*"; for f in "$LOG" "$WORK/err.txt"; do [ -f "$f" ] && { echo "--- $f"; tail -40 "$f"; }; done; exit 1; }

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
count_frames() { grep -cE '^frame [0-9]+,' "$LOG"; }

WID=""
for ((i = 0; i < 300; i++)); do
  WID=$(xdotool search --pid "$KVL_PID" --name "Korvane Quelith" 2>/dev/null | head -1)
  [ -n "$WID" ] && break
  sleep 0.1
done
[ -n "$WID" ] || fail "no game window"
wait_log '^frame 101,' 120

xdotool key --window "$WID" F6 || fail "xdotool key failed"
wait_log '^screen ROSTER shown$' 60
sleep 1
# The screen is on the window: the title's light text in the middle, the green button below.
xwd -root -silent >"$WORK/screen.xwd" || fail "xwd failed"
eval "$(xdotool getwindowgeometry --shell "$WID")"
python3 "$HERE/frontend_shot_check.py" "$WORK/screen.xwd" "$X" "$Y" "$WIDTH" "$HEIGHT" || fail "roster screen not shown"

# "RETURN TO FLIGHT" is centred at row 300, column 320 of the 640 x 480 page (the window's size).
xdotool mousemove --window "$WID" 320 306 || fail "xdotool mousemove failed"
sleep 0.3
xdotool mousedown 1; sleep 0.3; xdotool mouseup 1
wait_log '^screen ROSTER left with 20$' 30
wait_log '^Active Screen is 20$' 30
before=$(count_frames)
sleep 2
after=$(count_frames)
[ "$after" -gt "$before" ] || fail "flight did not go on after the screen ($before frames, then $after)"

xdotool key --window "$WID" Escape
for ((i = 0; i < 600; i++)); do kill -0 "$KVL_PID" 2>/dev/null || break; sleep 0.1; done
kill -0 "$KVL_PID" 2>/dev/null && fail "kvl did not end"
wait "$KVL_PID"; RC=$?; KVL_PID=""
[ "$RC" -eq 0 ] || fail "exit code $RC"
grep -qx "Initializing frontend with 11" "$LOG" || fail "front end not entered with 11"
echo "PASS"
