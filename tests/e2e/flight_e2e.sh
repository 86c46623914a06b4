#!/usr/bin/env bash
# Flying the craft in the real kvl: holding Right turns the craft, so the HUD's heading tape moves
# (two screen shots judged by flight_check.py), holding '=' raises the engine thrust the game
# log writes, and Alt+D held asks to dock once.
# Usage: flight_e2e.sh KVL MKDATA DATA-DIR
set -uo pipefail
KVL="$1"; MKDATA="$2"; DATA="$3"
HERE="$(cd "$(dirname "$0")" && pwd)"
WORK="$(mktemp -d "${TMPDIR:-/tmp}/kvl_flight_e2e.XXXXXX")"
source "$HERE/e2e_game.sh"

start_game
wait_log "^Launch from station : " 120
wait_log '^frame 101,' 120
# The first shot shows the cockpit's forward view with its tape: a frame drawn after the launch
# run has ended there.
wait_launched
find_window
frame_drawn
shoot
FIRST="$SHOT"

# The thrust keys: '=' held raises the thrust a step a frame; held 2 s, and on until the log shows
# step 5 (the frames a loaded machine manages set how long that takes).
RAISED='thrust ([5-9]|[1-9][0-9]+)$'
raised=$(log_count "$RAISED")
xdotool keydown --window "$WID" equal || fail "xdotool keydown failed"
sleep 2
log_watch "$RAISED" 60 "$raised"
xdotool keyup --window "$WID" equal
last=$(grep -aoE 'thrust [0-9]+$' "$LOG" | tail -1 | awk '{print $2}')
[ -n "$last" ] || fail "no thrust logged"
[ "$last" -ge 5 ] || fail "thrust rose only to $last"
first=$(grep -aoE 'thrust [0-9]+$' "$LOG" | head -1 | awk '{print $2}')
[ "$first" -lt "$last" ] || fail "thrust did not rise ($first to $last)"

# A key that makes one request acts once however long it is held: X drops the target, then Alt+D
# held 2 s (dozens of keyboard auto-repeats) answers "No target selected for docking." once.
cleared=$(log_count '^key 45$')
xdotool key --window "$WID" x || fail "xdotool key failed"
wait_log_more '^key 45$' "$cleared" 30
ANSWER='^crew message 2: No target selected for docking\.$'
answers=$(log_count "$ANSWER")
{ xdotool keydown --window "$WID" alt && xdotool keydown --window "$WID" d; } || fail "xdotool keydown failed"
sleep 2
{ xdotool keyup --window "$WID" d && xdotool keyup --window "$WID" alt; } || fail "xdotool keyup failed"
wait_log_more "$ANSWER" "$answers" 30
frame_drawn
[ "$(log_count "$ANSWER")" -eq $((answers + 1)) ] ||
  fail "Alt+D held answered $(( $(log_count "$ANSWER") - answers )) times, not once"

# Right held turns the craft: short holds until a shot shows the heading tape moved (the turn
# rate depends on the frame rate the machine manages).
turned=0
for ((n = 1; n <= 20 && !turned; n++)); do
  xdotool keydown --window "$WID" Right || fail "xdotool keydown failed"
  sleep 0.4
  xdotool keyup --window "$WID" Right
  sleep 0.5
  shoot
  python3 "$HERE/flight_check.py" "$FIRST" "$SHOT" && turned=1
done
[ "$turned" -eq 1 ] || fail "the craft did not turn: the heading tape stood still"

quit_game
echo "PASS"
