#!/usr/bin/env bash
# The navigation and trade computers in the real kvl, with a prepared commander aboard the sample
# carrier starting at VANTA (a planet with a star station, whose law forbids contraband) with a
# million credits: from the logistics computer (Alt+L in the cockpit view) F3 shows the navigation
# computer with the galaxy map in its view (a planet mark among the map's pixels), centred on VANTA,
# and green status captions at column 285 from row 420; a click on another planet's mark makes it the current
# destination, and once the screen is
# left with Alt+Q (back to the logistics computer) the settings file names it as Setnavpoint. F4
# shows the trade page; buying one unit of an item the base stocks lowers the finances line and
# raises that row's count. A window close then ends the game with status 0.
# Usage: navtrade_e2e.sh KVL MKDATA DATA-DIR
set -uo pipefail
KVL="$1"; MKDATA="$2"; DATA="$3"
HERE="$(cd "$(dirname "$0")" && pwd)"
WORK="$(mktemp -d "${TMPDIR:-/tmp}/kvl_navtrade_e2e.XXXXXX")"
source "$HERE/e2e_game.sh"

source "$HERE/e2e_screens.sh"
changed() { python3 "$HERE/logistix_shot_check.py" changed "$@"; }

make_game
printf '[config]\nResolution=640x480\n' >"$WORK/game/kvlconfig.ini"
profile_prepare "$WORK/game" carrier@VANTAZ 0
start_kvl "$WORK/game" -w -N -R -d 2
wait_log '^frame 101,' 120
find_window
logistix_open

# The navigation computer.
key_hold_until F3 '^navitron shown at ' 30
window_geometry "$WID"
shot_until navitron python3 "$HERE/navtrade_shot_check.py" navitron "$WORK/navitron.xwd" "$X" "$Y" "$WIDTH" "$HEIGHT" \
  "${SHOT_DIR:-$WORK}/kvl_navitron.png"
# The view opens centred on the current location: its mark at the middle of the 590 x 350 view
# from row 60, column 20.
here=$(grep -m1 -oE '^navitron: current location .*' "$LOG" | sed 's/^navitron: current location //')
grep -qx "navitron: mark ${here:-NONE} at 235,315" "$LOG" ||
  fail "the view is not centred on ${here:-no location}: $(grep -m1 -E "^navitron: mark ${here:-NONE} " "$LOG")"
# Another planet's mark inside the view (not the current location).
mark=$(grep -E '^navitron: mark [A-Z]+ at [0-9]+,[0-9]+$' "$LOG" | grep -v " mark ${here:-NONE} " | head -1)
[ -n "$mark" ] || fail "no other planet's mark in the view"
name=$(echo "$mark" | awk '{print $3}')
row=$(echo "$mark" | awk '{print $5}' | cut -d, -f1)
col=$(echo "$mark" | awk '{print $5}' | cut -d, -f2)
click_until "$col" "$row" "^navitron: nav point '$name'\$"
sleep 0.5
# Alt+Q goes back to the screen the navigation computer was opened from.
shown=$(log_count '^logistix shown$')
xdotool key --window "$WID" alt+q
wait_log '^navitron left with 18$' 30
LOG="$WORK/game/kvlconfig.ini" log_watch "^Setnavpoint=$name" 10
grep -q "^Setnavpoint=$name" "$WORK/game/kvlconfig.ini" || fail "kvlconfig.ini does not name $name as Setnavpoint"

# The trade page, from the logistics computer.
log_watch '^logistix shown$' 20 "$shown" || fail "Alt+Q did not go back to the logistics computer"
key_hold_until F4 '^trade page shown$' 30
sleep 1
# The first row whose item the base stocks and the ship has room for: its buy button (column 412,
# row 110 + 15 i) buys one.
shot before
bought=""
while read -r line; do
  i=$(echo "$line" | awk '{print $3}')
  item=$(echo "$line" | awk '{print $5}')
  current=$(echo "$line" | awk '{print $9}')
  # A click is answered by its own trade line, the last it writes: bought, or the refusal's text
  # (the page's capacity and row lines come before it, and at every drawing). One the screen did
  # not take under load is repeated.
  answered='^trade: (bought item |sold item |Insufficient |No )'
  n=$(log_count "$answered")
  for ((try = 0; try < 3; try++)); do
    xdotool mousemove --window "$WID" 430 $((110 + 15 * i + 6)) || fail "xdotool mousemove failed"
    sleep 0.3
    xdotool mousedown 1; sleep 0.2; xdotool mouseup 1
    log_watch "$answered" 15 "$n" && break
  done
  if grep -q "^trade: bought item $item, stock $((current + 1))," "$LOG"; then bought=$item; break; fi
done < <(grep -E '^trade: row [0-9]+ item [0-9]+ base [1-9][0-9]* current [0-9]+$' "$LOG")
[ -n "$bought" ] || fail "no item of the trade page could be bought"
window_geometry "$WID"
# The finances line and the row's count change in one drawing of the page.
shot_until after changed "$WORK/before.xwd" "$WORK/after.xwd" "$X" "$Y" "$WIDTH" "$HEIGHT" 400 414 45 300 "the finances line"
changed "$WORK/before.xwd" "$WORK/after.xwd" "$X" "$Y" "$WIDTH" "$HEIGHT" $((112 + 15 * i)) $((124 + 15 * i)) 300 391 "the row's count" ||
  fail "the row's count did not change on the screen"

python3 "$HERE/close_window.py" "$WID" >"$WORK/close.txt" 2>&1 || fail "could not ask the window to close: $(cat "$WORK/close.txt")"
wait_exit 60
[ "$RC" -eq 0 ] || fail "exit code $RC"
echo "PASS"
