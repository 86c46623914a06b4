#!/usr/bin/env bash
# The dock, commlink and mission screens in the real kvl, with a prepared commander of the sample
# carrier saved at the dock screen of ASHBY DOCK (profile state "carrier:docked"):
#   dock     the game starts at the station's picture; the first button opens the logistics
#            computer, the icon bar's FLIGHT entry there comes back to the dock, and the second button leaves: ExitOption
#            1 in kvlconfig.ini and the flight's frames go on; quitting ends with status 0.
#   screens  from the logistics computer F7 shows the career log (grey lines from column 45, row
#            80); F5 shows the current scenario's description; its back button gives the list, a
#            click takes the campaign listed first, and accept makes it the scenario
#            (ScenarioFile in kvlconfig.ini); closing the window ends the game with status 0.
# Usage: commlink_e2e.sh CASE KVL MKDATA DATA-DIR
set -uo pipefail
CASE="$1"; KVL="$2"; MKDATA="$3"; DATA="$4"
HERE="$(cd "$(dirname "$0")" && pwd)"
export HERE
WORK="$(mktemp -d "${TMPDIR:-/tmp}/kvl_commlink_e2e.XXXXXX")"
source "$HERE/e2e_game.sh"
source "$HERE/e2e_screens.sh"

# Unrolls the icon bar (its tab at rows 24-50, columns 452-564) and clicks its first entry, FLIGHT
# (rows 61-79), until the log holds a line matching $1.
icon_flight_until() {
  local i n
  n=$(log_count "$1")
  for ((i = 0; i < 6; i++)); do
    log_more_than "$1" "$n" && return 0
    xdotool mousemove --window "$WID" 508 37 || fail "xdotool mousemove failed"
    sleep 1
    xdotool mousemove --window "$WID" 508 70 || fail "xdotool mousemove failed"
    sleep 1
    xdotool mousedown 1; sleep 0.3; xdotool mouseup 1
    log_watch "$1" 4 "$n" && return 0
    xdotool mousemove --window "$WID" 300 300
    sleep 0.5
  done
  wait_log_more "$1" "$n" 5
}
count_frames() { grep -cE '^frame [0-9]+,' "$LOG"; }
# Whether the settings file holds a line matching $1 (extended regular expression), read without
# starting a process: the checks below look at it many times a second.
config_has() {
  local line lines=()
  [ -f "$WORK/game/kvlconfig.ini" ] && mapfile -t lines <"$WORK/game/kvlconfig.ini"
  for line in "${lines[@]}"; do [[ "$line" =~ $1 ]] && return 0; done
  return 1
}

make_game
printf '[config]\nResolution=640x480\n' >"$WORK/game/kvlconfig.ini"
profile_prepare "$WORK/game" carrier:docked 0
start_kvl "$WORK/game" -w -N -R -d 2
wait_log '^dock screen shown at ASHBY DOCK$' 120
find_window
window_geometry "$WID"
xdotool mousemove --window "$WID" 300 300 || fail "xdotool mousemove failed"
# The station's picture: its scene across the middle and the menu's two buttons (their blue
# fill) in the lower right corner.
dock_check() {
  python3 - "$WORK/dock.xwd" "$X" "$Y" "$WIDTH" "$HEIGHT" "${SHOT_DIR:-$WORK}/kvl_dock.png" <<'PY'
import os, sys
sys.path.insert(0, os.environ["HERE"])
from logistix_shot_check import TAB, Shot, near
shot = Shot(sys.argv[1], *(int(v) for v in sys.argv[2:6]))
shot.save(sys.argv[6])
scene = sum(1 for p in shot.band(60, 320, 100, 540) if max(p) > 40)
buttons = [sum(1 for p in shot.band(r0, r1, 552, 632) if near(p, TAB)) for r0, r1 in ((414, 420), (446, 452))]
if scene < 2000 or min(buttons) < 100:
    sys.exit("dock picture: %d lit pixels in the scene, button fills %s" % (scene, buttons))
print("dock picture shown: %d lit pixels, buttons %s" % (scene, buttons))
PY
}
[ "$CASE" != dock ] || shot_until dock dock_check

# The first button (rows 410-441, columns 545-639): the logistics computer.
click_until 590 425 '^logistix shown$'
wait_log '^dock screen left with 1$' 10
wait_log '^dock: station crew taken on$' 10

case "$CASE" in
dock)
  # The icon bar's FLIGHT entry ends the logistics computer, and the dock screen comes back: one
  # more time than the log showed it before the click.
  docks=$(log_count '^dock screen shown at ASHBY DOCK$')
  icon_flight_until '^icon menu: item 0, screen 20$'
  wait_log_more '^dock screen shown at ASHBY DOCK$' "$docks" 10
  # The second button (rows 442-473): leave and launch. Only lines written from its click on count.
  exits=$(log_count '^Exit_option is 1$')
  screens=$(log_count '^Active Screen is 20$')
  click_until 590 457 '^dock screen left with 10$'
  wait_log '^dock: station crew released$' 10
  # The setting is written and then cleared again as flight resumes: it is looked at every 50 ms
  # (for up to 5 s) until it shows or the log's line does (watched beside it).
  found=0
  log_watch '^Exit_option is 1$' 5 "$exits" &
  watcher=$!
  for _ in $(seq 1 100); do
    if config_has '^ExitOption=1'; then found=1; break; fi
    kill -0 "$watcher" 2>/dev/null || break
    sleep 0.05
  done
  wait "$watcher"
  wait_log_more '^Exit_option is 1$' "$exits" 30
  [ "$found" -eq 1 ] || grep -q '^ExitOption=1' "$WORK/game/kvlconfig.ini" || \
    fail "ExitOption 1 was not saved: $(grep -i exitoption "$WORK/game/kvlconfig.ini")"
  wait_log_more '^Active Screen is 20$' "$screens" 30
  # Two more frame lines (every 100th frame is logged): the flight runs on past the launch.
  before=$(count_frames)
  log_watch '^frame [0-9]+,' 60 $((before + 2))
  after=$(count_frames)
  [ "$after" -gt $((before + 2)) ] || fail "flight did not go on after leaving the dock ($before frames, then $after)"
  find_window
  quit_game
  ;;
screens)
  key_hold_until F7 '^commlink shown, page 0$'
  wait_log '^commlink log page at line 0 of [0-9]+$' 10
  # Grey log lines from column 45, row 80, and a second one below.
  log_lines() {
    python3 "$HERE/tactical_shot_check.py" text "$WORK/log.xwd" "$X" "$Y" "$WIDTH" "$HEIGHT" 80 45 300 \
      "${SHOT_DIR:-$WORK}/kvl_commlink_log.png" &&
      python3 "$HERE/tactical_shot_check.py" text "$WORK/log.xwd" "$X" "$Y" "$WIDTH" "$HEIGHT" 94 45 300
  }
  shot_until log log_lines

  key_hold_until F5 '^mission description of cmdr_ZQR0000.des shown: [0-9]+ lines$'
  # Back (rows 427-458, columns 137-221): the list, its campaign first (label at rows 80-92).
  click_until 179 442 '^mission list page from 0 of [0-9]+, marked 1$'
  click_until 60 86 '^mission entry 0 chosen: cmdr_zqc0001.des$'
  wait_log '^mission description of cmdr_zqc0001.des shown: [0-9]+ lines$' 10
  # Accept (columns 52-136).
  click_until 94 442 '^mission accepted: cmdr_zqc0001, game type 1$'
  wait_log '^mission screen left with ' 10
  for _ in $(seq 1 100); do
    config_has '^ScenarioFile=cmdr_zqc0001' && break
    sleep 0.1
  done
  grep -q '^ScenarioFile=cmdr_zqc0001' "$WORK/game/kvlconfig.ini" || \
    fail "ScenarioFile not saved: $(grep ScenarioFile "$WORK/game/kvlconfig.ini")"
  python3 "$HERE/close_window.py" "$WID" >"$WORK/close.txt" 2>&1 || fail "could not ask the window to close: $(cat "$WORK/close.txt")"
  wait_exit 60
  [ "$RC" -eq 0 ] || fail "exit code $RC"
  ;;
*)
  fail "unknown case $CASE"
  ;;
esac
echo "PASS"
