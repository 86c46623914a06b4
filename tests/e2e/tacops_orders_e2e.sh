#!/usr/bin/env bash
# Orders from the tactical map in the real kvl, flying the prepared commander aboard the sample
# carrier (Korvane) at 640 x 480: Alt+S opens the map; the carrier's marker lies on the station's,
# so a click there zooms to fit the two (the game log names the markers' new points); a short click
# on the carrier's marker then opens the carrier's menu, which stays open after the click (no
# "menus closed" follows) and is on screen (tacops_menu_check.py: the menu's blue over its title
# row); the shot closes the menus, a click on the carrier opens its menu again, and Command Craft
# Orders > Fly To > Planets > the planet gives the carrier its order (the log's
# "order 1 executed ... against a target").
# Usage: tacops_orders_e2e.sh KVL MKDATA DATA-DIR
set -uo pipefail
KVL="$1"; MKDATA="$2"; DATA="$3"
HERE="$(cd "$(dirname "$0")" && pwd)"
WORK="$(mktemp -d "${TMPDIR:-/tmp}/kvl_tacops_orders_e2e.XXXXXX")"
source "$HERE/e2e_game.sh"
start_flight carrier

# Alt+S opens the map and closes it again: pressed once at a time, until the map is open.
map_state() { grep -a '^tactical map \(opened\|closed\)$' "$LOG" | tail -1; }
for ((i = 0; i < 10; i++)); do
  [ "$(map_state)" = "tactical map opened" ] && break
  before=$(log_count '^tactical map (opened|closed)$')
  xdotool key --window "$WID" alt+s
  log_watch '^tactical map (opened|closed)$' 5 "$before"
done
[ "$(map_state)" = "tactical map opened" ] || fail "Alt+S did not open the tactical map"

# The last point the log gives for the carrier's marker.
carrier_point() {
  grep -a '^tacops marker: Korvane at ' "$LOG" | tail -1 | sed -E 's/.* at (-?[0-9]+),(-?[0-9]+);.*$/\1 \2/'
}
wait_log '^tacops marker: Korvane at ' 30
# The markers' points after the fit.
fitted=$(log_count '^tacops marker: Korvane at ')
click_until $(carrier_point) '^tacops zoom to fit [0-9]+ labels'
wait_log_more '^tacops marker: Korvane at ' "$fitted" 10

# A short click on the carrier's marker opens its menu, which stays open.
opened=$(log_count '^menu row 0 .* Command Craft$')
click_until $(carrier_point) '^menu row 0 .* Command Craft$'
wait_log_more '^menu row 0 .* Command Craft$' "$opened" 10
built=$(grep -an '^menu row 0 .* Command Craft$' "$LOG" | tail -1 | cut -d: -f1)
sleep 2
tail -n +"$built" "$LOG" | grep -aq '^menus closed' && fail "the carrier's menu closed by itself after the click"
title=$(grep -a '^menu row 0 .* Command Craft$' "$LOG" | tail -1 | awk '{ print $4, $5, $6, $7 }')
ok=0
for ((i = 0; i < 5 && !ok; i++)); do
  shoot
  python3 "$HERE/tacops_menu_check.py" "$SHOT" $title && ok=1
done
[ "$ok" -eq 1 ] || fail "the carrier's menu is not on screen over $title"

# A screen shot closes the menus: the picked carrier, which the map now follows, stands at the
# centre, where a click opens its menu again.
hold_click_more 320 240 '^menu row 0 .* Command Craft$'

# The row of the newest menu line whose text is $1: its centre.
row_point() {
  grep -a "^menu row [0-9]* [0-9 ]* $1\$" "$LOG" | tail -1 | awk '{ print int(($4 + $6) / 2), int(($5 + $7) / 2) }'
}
pick_row() {
  local point; point=$(row_point "$1")
  [ -n "$point" ] || fail "no menu row '$1'"
  click_until $point "$2"
}
pick_row 'Command Craft Orders' '^menu row 2 .* Fly To$'
pick_row 'Fly To' '^menu row 1 .* Planets$'
pick_row 'Planets' $'^menu row 1 .*\tVidezo$'
pick_row $'XC1\t\t\tVidezo' '^order 1 executed for 1 object\(s\) against a target$'

quit_game
echo "PASS"
