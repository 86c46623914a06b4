#!/usr/bin/env bash
# The logistics computer in the real kvl, with a prepared commander aboard the sample carrier
# (working systems but a damaged bridge whose parts are in stock, 80 power units free, a stock):
# Alt+L in the cockpit view shows the screen
# with its three tabs; the power tab lists the carrier's 16 consumers with grey names and gauges; a click on a
# consumer's raise area lifts its level and changes the level shown; on the cargo tab, moving the
# whole stock of an item into the pod changes the pod's gauge and the item's line; the decks tab
# slides in the category strip; decks and deck 1 show the item strip with its next arrow clear of
# the system list; the bridge's row highlights the row and shows the
# parts panel; its repair button opens the status panel with a commencement time and the parts
# leave the ship's stock; the bridge proper's panel notes only that it cannot be replaced, with
# the viewer's picture clear of the title band; a window close then ends the game with status 0.
# Usage: logistix_e2e.sh KVL MKDATA DATA-DIR
set -uo pipefail
KVL="$1"; MKDATA="$2"; DATA="$3"
HERE="$(cd "$(dirname "$0")" && pwd)"
WORK="$(mktemp -d "${TMPDIR:-/tmp}/kvl_logistix_e2e.XXXXXX")"
source "$HERE/e2e_game.sh"

source "$HERE/e2e_screens.sh"
check() { python3 "$HERE/logistix_shot_check.py" "$@"; }

make_game
printf '[config]\nResolution=640x480\n' >"$WORK/game/kvlconfig.ini"
profile_prepare "$WORK/game" carrier:repair 0
start_kvl "$WORK/game" -w -N -R -d 2
wait_log '^frame 101,' 120
find_window

logistix_open
window_geometry "$WID"
shot_until tabs check tabs "$WORK/tabs.xwd" "$X" "$Y" "$WIDTH" "$HEIGHT" "${SHOT_DIR:-$WORK}/kvl_logistix_tabs.png"

# The power tab.
click_until 190 440 '^logistix page 3 shown$'
shot_until power check power "$WORK/power.xwd" "$X" "$Y" "$WIDTH" "$HEIGHT" 16 "${SHOT_DIR:-$WORK}/kvl_logistix_power.png"
# Main life support (row 1, level 10 of 16) one step up through its raise area.
click_until 600 95 '^power: entry 1 level 1[1-9]$'
shot_until raised check changed "$WORK/power.xwd" "$WORK/raised.xwd" "$X" "$Y" "$WIDTH" "$HEIGHT" 91 107 575 615 "the level of main life support"

# The cargo tab: item 0 (40 in stock) chosen, then all of it into the pod.
click_until 130 440 '^logistix page 2 shown$'
sleep 0.5
click_until 60 81 '^cargo: item 0 shown, stock 40, pod 0$'
sleep 0.5
shot chosen
click_until 550 322 '^cargo: item 0 shown, stock 0, pod 40$'
# Four bays (rows 90-165), then the pod's gauge at row 190, column 452; item 0's line changes in
# the same drawing.
shot_until moved check changed "$WORK/chosen.xwd" "$WORK/moved.xwd" "$X" "$Y" "$WIDTH" "$HEIGHT" 190 204 452 548 "the pod's gauge"
check changed "$WORK/chosen.xwd" "$WORK/moved.xwd" "$X" "$Y" "$WIDTH" "$HEIGHT" 75 89 44 298 "item 0's line" ||
  fail "item 0's line did not change on the screen"

# The decks tab: the category strip slides in at row 205.
click_until 80 440 '^decks: category strip shown$'
shot_until strip check strip "$WORK/strip.xwd" "$X" "$Y" "$WIDTH" "$HEIGHT" "${SHOT_DIR:-$WORK}/kvl_logistix_strip.png"
# Decks (the strip's first part), then deck 1 (the item strip's first picture at the same place).
click_until 105 225 '^decks: item strip of category 0 from 0$'
sleep 0.5
click_until 105 225 '^decks: item 0 of category 0 shown$'
shot_until items check next "$WORK/items.xwd" "$X" "$Y" "$WIDTH" "$HEIGHT" "${SHOT_DIR:-$WORK}/kvl_logistix_items.png"
# The bridge is deck 1's first row.
click_until 400 80 '^decks: parts panel of system 0$'
shot_until parts check parts "$WORK/parts.xwd" "$X" "$Y" "$WIDTH" "$HEIGHT" "${SHOT_DIR:-$WORK}/kvl_logistix_parts.png"
grep -q '^decks: part 61 needed 2 stock 5$' "$LOG" || fail "the parts panel did not list part 61 (2 needed, 5 in stock)"
grep -q '^decks: part 42 needed 1 stock 4$' "$LOG" || fail "the parts panel did not list part 42 (1 needed, 4 in stock)"
# The repair button (below the replacement unit's line): the status panel with a COMMENCED time.
click_until 100 286 '^decks: status panel of system 0, commenced [0-9]'
grep -q '^decks: repair mode 1 ordered on system 0$' "$LOG" || fail "no repair ordered"
grep -q '^decks: part 61 stock 3$' "$LOG" || fail "part 61's stock did not fall from 5 to 3"
grep -q '^decks: part 42 stock 3$' "$LOG" || fail "part 42's stock did not fall from 4 to 3"
# The bridge proper (deck 1's second row), whose unit is all it has and cannot be replaced: its
# row is highlighted, the panel notes only that the system cannot be replaced, and the viewer
# keeps the carrier's picture clear of the title band.
click_until 400 97 '^decks: parts panel of system 1$'
shot_until notes check notes "$WORK/notes.xwd" "$X" "$Y" "$WIDTH" "$HEIGHT" "${SHOT_DIR:-$WORK}/kvl_logistix_notes.png"

python3 "$HERE/close_window.py" "$WID" >"$WORK/close.txt" 2>&1 || fail "could not ask the window to close: $(cat "$WORK/close.txt")"
wait_exit 60
[ "$RC" -eq 0 ] || fail "exit code $RC"
echo "PASS"
