#!/usr/bin/env bash
# Load shedding in the real kvl, with a prepared commander aboard the sample carrier whose solar
# reactor is lost (every consumer at its minimum, a few raised once the crew ask for power: well
# within the nuclear reactor's 100 units): the first frames leave the levels alone; Shift+R stops
# the nuclear reactor (or starts it first when it is not running, then stops it) and the next
# frame's power step switches every consumer off, last first, until net power is 0 again. A
# window close then ends the game with status 0.
# Usage: power_e2e.sh KVL MKDATA DATA-DIR
set -uo pipefail
KVL="$1"; MKDATA="$2"; DATA="$3"
HERE="$(cd "$(dirname "$0")" && pwd)"
WORK="$(mktemp -d "${TMPDIR:-/tmp}/kvl_power_e2e.XXXXXX")"
source "$HERE/e2e_game.sh"

make_game
printf '[config]\nResolution=640x480\n' >"$WORK/game/kvlconfig.ini"
profile_prepare "$WORK/game" carrier-dark 0
start_kvl "$WORK/game" -w -N -R -d 2
wait_log '^frame 101,' 120
find_window
grep -q '^power: load shed' "$LOG" && fail "load shed while the reactor makes more than the consumers take"

xdotool mousemove --window "$WID" 320 300 || fail "xdotool mousemove failed"
for _ in $(seq 1 10); do
  grep -q '^power: load shed' "$LOG" && break
  xdotool key --window "$WID" shift+r
  log_watch '^power: load shed' 3 && break
done
wait_log '^power: load shed from [0-9]+ to 0 units, net power 0$' 10

python3 "$HERE/close_window.py" "$WID" >"$WORK/close.txt" 2>&1 || fail "could not ask the window to close: $(cat "$WORK/close.txt")"
wait_exit 60
[ "$RC" -eq 0 ] || fail "exit code $RC"
[ "$(grep -c '^power: load shed' "$LOG")" -eq 1 ] || fail "load shed more than once: $(grep '^power: load shed' "$LOG")"
echo "PASS"
