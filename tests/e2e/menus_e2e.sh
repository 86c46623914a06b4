#!/usr/bin/env bash
# The pop-up menus in the real kvl: in flight a right press opens "Fleet Orders"; the pointer walks
# down the chain (the objects of the region, a ship of the fleet, "Attack", an enemy) and the
# ordered ship turns on its target. Rows are found from the "menu row" lines the game log holds at
# level 2 (id, x0, y0, x1, y1, text).
# Usage: menus_e2e.sh KVL MKDATA DATA-DIR
set -uo pipefail
KVL="$1"; MKDATA="$2"; DATA="$3"
HERE="$(cd "$(dirname "$0")" && pwd)"
WORK="$(mktemp -d "${TMPDIR:-/tmp}/kvl_menus_e2e.XXXXXX")"
source "$HERE/e2e_game.sh"
start_game
find_window
wait_log '^frame 101,' 120

press() {  # x y button
  xdotool mousemove --window "$WID" "$1" "$2" || fail "xdotool mousemove failed"
  sleep 0.3
  xdotool mousedown "$3"; sleep 0.3; xdotool mouseup "$3"; sleep 0.3
}
# Clicks the centre of the newest logged row whose text matches the pattern; prints the text.
pick() {  # text pattern, seconds
  wait_log "^menu row [0-9]+ -?[0-9]+ -?[0-9]+ -?[0-9]+ -?[0-9]+ $1\$" "$2"
  local line
  line=$(grep -E "^menu row [0-9]+ -?[0-9]+ -?[0-9]+ -?[0-9]+ -?[0-9]+ $1\$" "$LOG" | tail -1)
  set -- $line
  press $(( ($4 + $6) / 2 )) $(( ($5 + $7) / 2 )) 1
  echo "${line#menu row * * * * * }"
}

press 320 240 3
pick 'Objects in region' 30 >/dev/null
SHIP=$(pick '.+' 30)  # the first ship listed: the fleet's
wait_log '^menu row [0-9]+ .* Attack$' 30
pick 'Attack' 30 >/dev/null
pick 'Raider.*' 30 >/dev/null
wait_log '^order 3 executed for 1 object\(s\) against a target$' 30
# The ordered ship acts on its order: it pursues its new target.
wait_log "^${SHIP} pursues " 60

quit_game
echo "PASS"
