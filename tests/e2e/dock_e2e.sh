#!/usr/bin/env bash
# Docking at the headquarters in the real kvl: after the quick start's launch run the left display's
# target keys step to the station VIDEZOHQ; Alt+D (the range check is skipped while the game log is open)
# docks, the log shows the headquarters docking message, and the management screens open (screen
# 1). "RETURN TO FLIGHT" goes back to flight and the game quits with exit code 0.
# Usage: dock_e2e.sh KVL MKDATA DATA-DIR
set -uo pipefail
KVL="$1"; MKDATA="$2"; DATA="$3"
HERE="$(cd "$(dirname "$0")" && pwd)"
WORK="$(mktemp -d "${TMPDIR:-/tmp}/kvl_dock_e2e.XXXXXX")"
source "$HERE/e2e_game.sh"
start_game
wait_log '^frame 101,' 120
wait_launched
find_window

# J gives the left display (stations and gates) the focus; '.' steps through its objects until the
# station is the target.
left_target '^target: ([A-Z]+/[A-Z]+ )?VIDEZOHQ$'

xdotool key --window "$WID" alt+d || fail "xdotool key failed"
wait_log '^docking at the headquarters VIDEZOHQ$' 30
wait_log '^crew message -1: .+' 10
wait_log '^Initializing frontend with 1$' 30
wait_log '^frontend_dispatch: screen 1$' 30
wait_log '^screen DOCK shown$' 60
sleep 1

# "RETURN TO FLIGHT" is centred at row 300, column 320 of the 640 x 480 page.
xdotool mousemove --window "$WID" 320 306 || fail "xdotool mousemove failed"
sleep 0.3
xdotool mousedown 1; sleep 0.3; xdotool mouseup 1
wait_log '^Active Screen is 20$' 60
quit_game
echo "PASS"
