#!/usr/bin/env bash
# The NID's radar in the real kvl at 640 x 480: in the quick start's cockpit the NID (page 0)
# shows the radar grid in palette colour 106 (the game log names that colour's rgb when the page is
# first drawn, log level 2); nid_check.py judges the screen shot. Then the game quits.
# Usage: nid_e2e.sh KVL MKDATA DATA-DIR
set -uo pipefail
KVL="$1"; MKDATA="$2"; DATA="$3"
HERE="$(cd "$(dirname "$0")" && pwd)"
WORK="$(mktemp -d "${TMPDIR:-/tmp}/kvl_nid_e2e.XXXXXX")"
source "$HERE/e2e_game.sh"

start_flight
wait_log '^nid page 0, grid colour rgb ' 30
ok=0
for ((i = 0; i < 5 && !ok; i++)); do
  sleep 0.5
  shoot
  [ -z "${NID_SHOT_DIR:-}" ] || cp "$SHOT" "$NID_SHOT_DIR/nid.tga"
  python3 "$HERE/nid_check.py" "$SHOT" "$LOG" && ok=1
done
[ "$ok" -eq 1 ] || fail "the NID does not show the radar grid in its colour"
quit_game
echo "PASS"
