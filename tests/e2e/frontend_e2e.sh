#!/usr/bin/env bash
# The management screens in the real kvl: in flight the roster key (F6) opens the roster
# screen, which shows on the window; its "RETURN TO FLIGHT" button goes back to flight, which
# keeps drawing frames until Esc quits.
# Usage: frontend_e2e.sh KVL MKDATA DATA-DIR
set -uo pipefail
KVL="$1"; MKDATA="$2"; DATA="$3"
HERE="$(cd "$(dirname "$0")" && pwd)"
WORK="$(mktemp -d "${TMPDIR:-/tmp}/kvl_fe_e2e.XXXXXX")"
source "$HERE/e2e_game.sh"
start_game
count_frames() { grep -cE '^frame [0-9]+,' "$LOG"; }

wait_log '^frame 101,' 120
find_window

xdotool key --window "$WID" F6 || fail "xdotool key failed"
wait_log '^screen ROSTER shown$' 60
sleep 1
# The screen is on the window: the title's light text in the middle, the green button below.
xwd -root -silent >"$WORK/screen.xwd" || fail "xwd failed"
window_geometry "$WID"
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

quit_game
grep -qx "Initializing frontend with 11" "$LOG" || fail "front end not entered with 11"
echo "PASS"
