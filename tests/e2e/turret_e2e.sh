#!/usr/bin/env bash
# The command craft's turrets fire their beams at raiders in the real kvl. Aboard the sample
# carrier (profile "carrier@VANTAZ": its two turret arrays powered at their maximum) starting in
# Vanta orbit, where two Gammulan raiders wait by the lane gate, with the game log at level 2:
# - '.' steps to the Vanta reaver and Alt+/ (a debug key) turns it on the player, then the Vanta
#   corsair, so that both close on the carrier;
# - P puts the PTA to use (both alert switches on, the PTA engaged) and E arms the weapons;
# - a turret opens its beam on a raider that comes into its arc ("... turret N beam at ...") and
#   the beam hits it ("N unit hit on ... Vanta ... by" the carrier).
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
quit_game
echo "PASS"
