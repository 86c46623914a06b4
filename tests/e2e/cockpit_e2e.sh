#!/usr/bin/env bash
# The command craft's cockpit in the real kvl (carrier profile, log level 2): the left gauge column
# reads the player record's reactor outputs and the craft's hyperdrive recharge, the same values
# its status box shows when the pointer rests on the Command Craft Control button. The game log
# names both as they are drawn (lines "gauge column:" and "status box drawn:"); this script
# compares them.
# Usage: cockpit_e2e.sh KVL MKDATA DATA-DIR
set -uo pipefail
KVL="$1"; MKDATA="$2"; DATA="$3"
HERE="$(cd "$(dirname "$0")" && pwd)"
WORK="$(mktemp -d "${TMPDIR:-/tmp}/kvl_cockpit_e2e.XXXXXX")"
source "$HERE/e2e_game.sh"

start_flight carrier
wait_log '^gauge column: nuclear [0-9]+, solar [0-9]+, .*system63 [0-9]+' 20

# The pointer on the Command Craft Control button (the right column's top row) shows the box; a
# pointer event may be lost while a frame draws, so it moves within the button until it shows.
BOX='^status box drawn: Command Craft .*SRE: [0-9]+%.*NRE: [0-9]+%.*HJ: [0-9]+%'
boxes=$(log_count "$BOX")
for ((i = 0; i < 20; i++)); do
  xdotool mousemove --window "$WID" $((614 + i % 5)) 320 || fail "xdotool mousemove failed"
  log_watch "$BOX" 0.5 "$boxes" && break
done
wait_log_more "$BOX" "$boxes" 10

box=$(grep '^status box drawn: Command Craft ' "$LOG" | tail -1)
gauges=$(grep '^gauge column: ' "$LOG" | tail -1)
value() { sed -nE "s/.*$2([0-9]+).*/\1/p" <<<"$1" | head -1; }
sre=$((10#$(value "$box" 'SRE: ')))
nre=$((10#$(value "$box" 'NRE: ')))
hj=$((10#$(value "$box" 'HJ: ')))
solar=$(value "$gauges" 'solar ')
nuclear=$(value "$gauges" 'nuclear ')
hyper=$(value "$gauges" 'hyperdrive ')
[ -n "$solar" ] && [ -n "$nuclear" ] && [ -n "$hyper" ] || fail "gauge column line without its rows: $gauges"
[ "$nuclear" -eq "$nre" ] || fail "nuclear gauge $nuclear, status box NRE $nre"
[ "$solar" -eq "$sre" ] || fail "solar gauge $solar, status box SRE $sre"
[ "$hyper" -eq "$hj" ] || fail "hyperdrive gauge $hyper, status box HJ $hj"

xdotool mousemove --window "$WID" 320 60
quit_game
echo "PASS"
