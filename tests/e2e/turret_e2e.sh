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
# The case judges the carrier's beams and its manned turret, not the fight's end: the game runs
# with -I (the player's fleet takes no damage while the game log is open), so the raiders cannot
# destroy the carrier, or its turrets' systems, before the case is done.
# Usage: turret_e2e.sh KVL MKDATA DATA-DIR
set -uo pipefail
KVL="$1"; MKDATA="$2"; DATA="$3"
HERE="$(cd "$(dirname "$0")" && pwd)"
WORK="$(mktemp -d "${TMPDIR:-/tmp}/kvl_turret_e2e.XXXXXX")"
source "$HERE/e2e_game.sh"

GAME_ARGS=(-I)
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

# Station 1 manned, Enter held: the turret fires again only when it has reloaded, not a shot a
# frame. Each shot names the flight time it left at and the reload it set (444 ms of game time at
# PTA level 0, more at higher levels); the next shot leaves at least that reload later in game
# time, whatever the frame rate. (Counted in frames instead, a loaded machine's long frames,
# clamped to 500 ms of game time each, pass a whole reload in one frame.)
n=$(log_count '^key 159$')
xdotool key --window "$WID" shift+F1 || fail "xdotool key failed"
wait_log_more '^key 159$' "$n" 60
wait_log '^station view 1$' 10
fired='^station 1 turret release: fired at flight time [0-9]+ ms, reload [0-9]+ ms$'
shots=$(log_count "$fired")
xdotool keydown --window "$WID" Return || fail "xdotool keydown failed"
wait_log_more "$fired" $((shots + 2)) 30
xdotool keyup --window "$WID" Return
grep -aE "$fired" "$LOG" | tail -n +$((shots + 1)) | head -3 >"$WORK/shots.txt"
cat "$WORK/shots.txt"
paced=$(awk '
  { split($0, w, " "); t = w[9] + 0; r = w[12] + 0 }
  NR > 1 && t - last < reload { print "shot " NR " left " t - last " ms after the one before, inside its " reload " ms reload"; bad = 1 }
  r < 444 { print "shot " NR " set a reload of " r " ms, under the 444 ms of PTA level 0"; bad = 1 }
  { last = t; reload = r }
  END { if (NR < 3) print NR " shots"; else if (!bad) print "ok" }' "$WORK/shots.txt")
echo "three shots held at the reload pace: $paced"
[ "$paced" = ok ] || fail "the manned turret fired inside its reload: $paced"
quit_game
echo "PASS"
