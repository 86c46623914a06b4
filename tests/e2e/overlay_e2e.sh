#!/usr/bin/env bash
# The object debug overlay and the tractor beam in the real kvl (log level 2 with Effects off, so
# the overlay is drawn). The quick start's interceptor (no turrets) is photographed from outside
# (F9). Aboard the sample carrier, J and '.' step to the Videzo depot (a station craft with four
# turrets), F10 turns the external view onto it (a target the game log has identified) and its
# overlay block is photographed: overlay_check.py finds more text lines in it than in the
# interceptor's, and a long one (the turret line). Then K and '.' step to the Videzo hauler and T
# reaches for it with the tractor beam; the tow step locks it ("Korvane tractor lock on"). The
# beams end on the hauler's hull: the game log names the hull point of each drawn beam, and
# tow_check.py holds all six against the extremes of the hauler's model in data/models/models.txt
# (not the sphere round it). F10 turns the external view onto the towed hauler: it stands at the
# middle of the photo, its overlay block saying who tows it ("TRACTORED BY: Korvane").
# Usage: overlay_e2e.sh KVL MKDATA DATA-DIR
set -uo pipefail
KVL="$1"; MKDATA="$2"; DATA="$3"
HERE="$(cd "$(dirname "$0")" && pwd)"
WORK="$(mktemp -d "${TMPDIR:-/tmp}/kvl_overlay_e2e.XXXXXX")"
source "$HERE/e2e_game.sh"

# Makes the game folder at 640 x 480 with Effects off and starts kvl in flight at log level 2
# (profile state $1, else the quick start).
start_overlay_game() {
  rm -rf "$WORK/game"
  make_game
  printf '[config]\nResolution=640x480\nEffects=false\n' >"$WORK/game/kvlconfig.ini"
  [ -z "${1:-}" ] || profile_prepare "$WORK/game" "$1" 0
  start_kvl "$WORK/game" -w -N -R -d 2
  wait_log '^frame 101,' 120
  wait_launched
  find_window
  xdotool mousemove --window "$WID" 320 300 || fail "xdotool mousemove failed"
}

# The overlay of the quick start's interceptor (no turrets) from outside (F9).
start_overlay_game
key_until '^external view 0 of ' F9 20 0.5
shoot
cp "$SHOT" "$WORK/own.tga"
quit_game

# Aboard the carrier: the depot's overlay (F10 once it is the target), then the beam on the hauler.
start_overlay_game carrier
left_target '^target: .*Videzo depot$'
key_until '^external view 5 of .*Videzo depot$' F10 20 0.5
shoot
cp "$SHOT" "$WORK/depot.tga"
[ -z "${SHOT_DIR:-}" ] || cp "$WORK/depot.tga" "$SHOT_DIR/kvl_overlay_depot.tga"
python3 "$HERE/overlay_check.py" "$WORK/own.tga" "$WORK/depot.tga" || fail "overlay check"
# K gives the centre display (the ships) the focus back.
# '.' then steps to the hauler, one press and its target line at a time (a press still on its
# way would step past it).
targets=$(log_count '^target: ')
xdotool key --window "$WID" k || fail "xdotool key failed"
target_until '^target: .*Videzo hauler$' "$targets"
key_until '^Korvane tractor lock on $' t 10 3
beam='^tractor beam: .* tows ([A-Z]+/[A-Z]+ )?Videzo hauler, hull point '
wait_log_more "$beam" 5 30
python3 "$HERE/tow_check.py" points "$LOG" "$DATA/models/models.txt" HAULER.3D "Videzo hauler" ||
  fail "the tractor beams do not end on the hauler's hull"
key_until '^external view 5 of .*Videzo hauler$' F10 20 0.5
ok=0
for ((i = 0; i < 3 && !ok; i++)); do
  shoot
  [ -z "${SHOT_DIR:-}" ] || cp "$SHOT" "$SHOT_DIR/kvl_overlay_tow.tga"
  python3 "$HERE/tow_check.py" shot "$SHOT" && ok=1
done
[ "$ok" -eq 1 ] || fail "the external view of the tow does not show the hauler"
quit_game
echo "PASS"
