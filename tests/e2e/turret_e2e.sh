#!/usr/bin/env bash
# The command craft's turrets fire their beams at raiders in the real kvl. Aboard the sample
# carrier (profile "carrier@VANTAZ": its two turret arrays powered at their maximum) starting in
# Vanta orbit, where two Gammulan raiders wait by the lane gate, with the game log at level 2:
# - '.' steps to the Vanta reaver and Alt+/ (a debug key) turns it on the player, then the Vanta
#   corsair, so that both close on the carrier;
# - P puts the PTA to use (both alert switches on, the PTA engaged) and E arms the weapons;
# - a turret opens its beam on a raider that comes into its arc ("... turret N beam at ...") and
#   the beam hits it ("N unit hit on ... Vanta ... by" the carrier);
# - Shift+F1 mans station 1 and Enter held fires its turret at its reload's pace.
# Usage: turret_e2e.sh KVL MKDATA DATA-DIR
set -uo pipefail
KVL="$1"; MKDATA="$2"; DATA="$3"
HERE="$(cd "$(dirname "$0")" && pwd)"
WORK="$(mktemp -d "${TMPDIR:-/tmp}/kvl_turret_e2e.XXXXXX")"
source "$HERE/e2e_game.sh"

start_flight carrier@VANTAZ
turn_on_player Vanta reaver
turn_on_player Vanta corsair
key_until_more p '^key 25$' "P did not reach the flight"
key_until_more e '^key 18$' "E did not reach the flight"
beam='^(.+) turret [0-9]+ beam at ([A-Z]+/[A-Z-]+ )?Vanta (reaver|corsair)$'
wait_log "$beam" 300
carrier=$(grep -aE "$beam" "$LOG" | head -1 | sed -E 's/ turret [0-9]+ beam at .*$//')
[ -n "$carrier" ] || fail "no carrier name in the beam's line"
wait_log "^[0-9]+ unit hit on ([A-Z]+/[A-Z-]+ )?Vanta (reaver|corsair) by $carrier\$" 60
grep -aE "$beam" "$LOG" | head -3
grep -aE "^[0-9]+ unit hit on ([A-Z]+/[A-Z-]+ )?Vanta (reaver|corsair) by $carrier\$" "$LOG" | head -3

# Station 1 manned, Enter held: the turret fires again only when it has reloaded (444 ms of game
# time at PTA level 0), the frames between refused as reloading, not a shot a frame. How many
# frames fall in a reload depends on the machine's pace, so the case asks only that the three
# first shots are not on consecutive frames: some frame between them was refused.
n=$(log_count '^key 159$')
xdotool key --window "$WID" shift+F1 || fail "xdotool key failed"
wait_log_more '^key 159$' "$n" 60
wait_log '^station view 1$' 10
fired='^station 1 turret release: fired$'
xdotool keydown --window "$WID" Return || fail "xdotool keydown failed"
wait_log_more "$fired" 2 30
xdotool keyup --window "$WID" Return
between=$(awk -v f="$fired" '$0 ~ f { n++; next } n >= 1 && n < 3 && /^station 1 turret release refused: reloading$/ { r++ } END { print r + 0 }' "$LOG")
echo "frames refused as reloading between the first three shots: $between"
[ "$between" -ge 1 ] || fail "the manned turret fired on consecutive frames ($between reloading frames between three shots)"
quit_game
echo "PASS"
