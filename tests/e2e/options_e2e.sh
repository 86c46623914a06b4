#!/usr/bin/env bash
# The options screen in the real kvl: Alt+O in flight shows it (green labels, yellow values) and its
# exit tab returns to flight, which goes on; a visit that changes a value but leaves without
# saving writes nothing to kvlconfig.ini; the save tab writes a changed value and the screen
# stays; a window close on the screen ends the game with status 0.
# The first visit's screen dump is taken as soon as the log says the page is shown: the values are
# on the window by then (the time from the key to that line is printed; the bench
# bench_frontend_screens measures the screen's speed).
# Usage: options_e2e.sh KVL MKDATA DATA-DIR
set -uo pipefail
KVL="$1"; MKDATA="$2"; DATA="$3"
HERE="$(cd "$(dirname "$0")" && pwd)"
WORK="$(mktemp -d "${TMPDIR:-/tmp}/kvl_options_e2e.XXXXXX")"
source "$HERE/e2e_game.sh"
count_frames() { grep -cE '^frame [0-9]+,' "$LOG"; }
CONFIG="$WORK/game/kvlconfig.ini"

# A short click (click_once) at a point of the page, then half a second for the screen.
click_at() {
  click_once "$1" "$2"
  sleep 0.5
}

start_game
wait_log '^frame 101,' 120
find_window

# Alt+O in flight shows the screen once more; with $1 "now", without the half second that lets
# the window settle (the first visit judges the first screen dump after the log line).
open_options() {
  xdotool mousemove --window "$WID" 600 300 || fail "xdotool mousemove failed"
  local shown start=$(date +%s%N)
  shown=$(log_count '^options page shown$')
  xdotool key --window "$WID" alt+o || fail "xdotool key failed"
  wait_log_more '^options page shown$' "$shown" 60
  echo "options page shown $(( ($(date +%s%N) - start) / 1000000 )) ms after Alt+O"
  [ "${1:-}" = now ] || sleep 0.5
}
# The exit tab (rows 430-456, columns 401-480) goes back to flight once more.
leave_options() {
  local back
  back=$(log_count '^Active Screen is 20$')
  click_at 440 443
  wait_log_more '^Active Screen is 20$' "$back" 60
}
# Row 0's right arrow (row 79, column 218) turns SOUND FX off once more.
effects_off() {
  local off
  off=$(log_count '^options: Effects shows OFF$')
  click_at 226 87
  wait_log_more '^options: Effects shows OFF$' "$off" 60
}

# First visit: the screen is shown; its exit returns to flight, which goes on. (Leaving the
# front end writes the player's part of kvlconfig.ini.)
open_options now
xwd -root -silent >"$WORK/screen.xwd" || fail "xwd failed"
window_geometry "$WID"
python3 "$HERE/options_shot_check.py" "$WORK/screen.xwd" "$X" "$Y" "$WIDTH" "$HEIGHT" "${SHOT_OUT:-$WORK/options.png}" ||
  fail "options screen not shown"
leave_options
before=$(count_frames)
log_watch '^frame [0-9]+,' 30 "$before"
[ "$(count_frames)" -gt "$before" ] || fail "flight did not go on after the options screen"

# Second visit: an arrow changes a value on the screen, but leaving without save writes nothing.
open_options
cp "$CONFIG" "$WORK/config.before"
grep -qi '^Effects=true' "$CONFIG" || fail "sound effects are not on before the change: $(grep -i '^Effects' "$CONFIG")"
effects_off
leave_options
cmp -s "$CONFIG" "$WORK/config.before" || fail "a visit without save changed kvlconfig.ini: $(diff "$WORK/config.before" "$CONFIG" | head -5 | tr '\n' ' ')"

# Third visit: the stored value is shown again; the arrow turns SOUND FX off, the save tab
# writes it and the screen stays. A window close then ends the game in order.
open_options
xwd -root -silent >"$WORK/before_step.xwd" || fail "xwd failed"
effects_off
# The page goes to the window with the screen's next present: dumps until one shows the change
# (a loaded machine may take a while), bounded.
changed=0
for ((end = SECONDS + 30; SECONDS < end; )); do
  xwd -root -silent >"$WORK/after_step.xwd" || fail "xwd failed"
  if python3 "$HERE/options_shot_check.py" "$WORK/before_step.xwd" "$X" "$Y" "$WIDTH" "$HEIGHT" - "$WORK/after_step.xwd" \
    >"$WORK/step_check.txt" 2>&1; then changed=1; break; fi
  sleep 0.2
done
[ "$changed" = 1 ] || fail "the arrow did not change the value shown: $(cat "$WORK/step_check.txt")"
# The save tab (idempotent), clicked again when a loaded machine's screen did not take the click.
back=$(log_count '^Active Screen is 20$')
click_until 266 443 '^options saved$'
grep -qi '^Effects=false' "$CONFIG" || fail "the save tab did not write the changed value: $(grep -i '^Effects' "$CONFIG")"
sleep 1
[ "$(log_count '^Active Screen is 20$')" -eq "$back" ] || fail "saving left the screen"
python3 "$HERE/close_window.py" "$WID" >"$WORK/close.txt" 2>&1 || fail "could not ask the window to close: $(cat "$WORK/close.txt")"
wait_exit 60
[ "$RC" -eq 0 ] || fail "exit code $RC"
echo "PASS"
