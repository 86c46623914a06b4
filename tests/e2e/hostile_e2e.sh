#!/usr/bin/env bash
# Hits on the command ship reach its systems in the real kvl. Aboard the sample carrier worn down
# (profile "carrier:worn@KESTRELZ": every system at 90, one point from showing damage) starting
# at Kestrel Post, where two Gammulan raiders lie in wait, with the game log at level 2: '.' steps to the
# Kestrel marauder and Alt+/ (a debug key) turns it on the player (it is hostile already; the key
# makes the carrier its target at once). The raiders' shots hit the carrier: the game log shows
# "craft 0 system N damaged by D to L" for each damaged system; once a system of the CVD's damage
# grid has fallen below 90, the CVD's damage page shows its warning tint (hostile_check.py cvd).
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
# A system of the CVD's damage grid (0..22 but 16) below 90: its icon takes the warning tint.
grid='^craft 0 system ([0-9]|1[0-5]|1[7-9]|2[0-2]) damaged by [0-9]+ to [0-8][0-9]$'
wait_log "$grid" 600
grep -aE "$hit" "$LOG" | head -5
shoot
cp "$SHOT" "$WORK/cvd_after.tga"
[ -z "${SHOT_DIR:-}" ] || cp "$WORK/cvd_after.tga" "$SHOT_DIR/kvl_hostile_cvd.tga"
python3 "$HERE/hostile_check.py" "$WORK/cvd_before.tga" "$WORK/cvd_after.tga" || fail "the CVD shows no damaged system"
quit_game
echo "PASS"
