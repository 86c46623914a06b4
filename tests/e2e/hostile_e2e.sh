#!/usr/bin/env bash
# Hits on the command ship reach its systems in the real kvl. Aboard the sample carrier worn down
# (profile "carrier:worn@KESTRELZ": deck 1's systems at 90, one point from showing damage)
# starting at Kestrel Post, where two Gammulan raiders lie in wait, with the game log at level 2:
# '.' steps to the Kestrel marauder and Alt+/ (a debug key) turns it on the player (it is hostile
# already; the key makes the carrier its target at once). The raiders' shots hit the carrier: the
# game log shows "craft 0 system N damaged by D to L" for each damaged system. Once a system of
# deck 1 has fallen below 90 the CVD's damage page shows its warning tint, and the logistics
# computer's decks page lists deck 1 with the hit system in the damaged colour. hostile_check.py
# judges the shots.
# Usage: hostile_e2e.sh KVL MKDATA DATA-DIR
set -uo pipefail
KVL="$1"; MKDATA="$2"; DATA="$3"
HERE="$(cd "$(dirname "$0")" && pwd)"
WORK="$(mktemp -d "${TMPDIR:-/tmp}/kvl_hostile_e2e.XXXXXX")"
source "$HERE/e2e_game.sh"

start_flight carrier:worn@KESTRELZ
wait_log '^cvd page 0,' 30
xdotool mousemove --window "$WID" 320 60 || fail "xdotool mousemove failed"
shoot
cp "$SHOT" "$WORK/cvd_before.tga"

key_until '^target: .*Kestrel marauder$' period 60 0.5
xdotool key --window "$WID" alt+slash || fail "xdotool key failed"
hit='^craft 0 system [0-9]+ damaged by [0-9]+ to [0-9]+$'
wait_log "$hit" 300
# A system of deck 1 (0..11, all on the CVD's damage grid) below 90: its icon takes the warning tint.
deck1='^craft 0 system ([0-9]|1[01]) damaged by [0-9]+ to [0-8][0-9]$'
wait_log "$deck1" 600
grep -aE "$hit" "$LOG" | head -5
shoot
cp "$SHOT" "$WORK/cvd_after.tga"
[ -z "${SHOT_DIR:-}" ] || cp "$WORK/cvd_after.tga" "$SHOT_DIR/kvl_hostile_cvd.tga"
python3 "$HERE/hostile_check.py" cvd "$WORK/cvd_before.tga" "$WORK/cvd_after.tga" || fail "the CVD shows no damaged system"

# The logistics computer's decks page: deck 1 lists the hit system in the damaged colour.
shot() { xwd -root -silent >"$WORK/$1.xwd" || fail "xwd failed"; }
logistix_open
# Its hull whole, the carrier still rates GREEN on the management screens' condition line.
wait_log '^condition line: GREEN$' 10
window_geometry "$WID"
click_until 80 440 '^decks: category strip shown$'
click_until 105 225 '^decks: item strip of category 0 from 0$'
click_until 105 225 '^decks: item 0 of category 0 shown$'
wait_log '^decks: .* lists [0-9]+ systems$' 10
shot deck1
python3 "$HERE/hostile_check.py" deck "$WORK/deck1.xwd" "$X" "$Y" "$WIDTH" "$HEIGHT" || fail "deck 1 lists no damaged system"

python3 "$HERE/close_window.py" "$WID" >"$WORK/close.txt" 2>&1 || fail "could not ask the window to close: $(cat "$WORK/close.txt")"
wait_exit 60
[ "$RC" -eq 0 ] || fail "exit code $RC"
echo "PASS"
