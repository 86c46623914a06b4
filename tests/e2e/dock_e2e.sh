#!/usr/bin/env bash
# Docking at the headquarters in the real kvl: after the quick start's launch run the left display's
# target keys step to the station VIDEZOHQ; Alt+D (the range check is skipped while the game log is open)
# docks, the log shows the headquarters docking message, and the dock screen shows the headquarters
# (screen 1). Its LAUNCH button leaves (ExitOption 1) and the game quits with exit code 0.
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

# Only lines written from Alt+D on count (crew messages and the flight's screen line come before).
messages=$(log_count '^crew message -1: .+')
screens=$(log_count '^Active Screen is 20$')
exits=$(log_count '^Exit_option is 1$')
xdotool key --window "$WID" alt+d || fail "xdotool key failed"
wait_log '^docking at the headquarters VIDEZOHQ$' 30
wait_log_more '^crew message -1: .+' "$messages" 10
wait_log '^Initializing frontend with 1$' 30
wait_log '^frontend_dispatch: screen 1$' 30
wait_log '^dock screen shown at VIDEZOHQ$' 60

# The dock menu's second button (rows 442-473, columns 545-639) leaves and launches.
hold_click 590 457 '^dock screen left with 10$' 6
wait_log_more '^Exit_option is 1$' "$exits" 60
wait_log_more '^Active Screen is 20$' "$screens" 60
quit_game
echo "PASS"
