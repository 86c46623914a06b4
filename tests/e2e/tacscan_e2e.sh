#!/usr/bin/env bash
# The TACSCAN in the real kvl: in the quick start's cockpit (F1) the disc shows the region's
# raider and hauler as blips in the colours the target list gives them (the game log names each
# entry's colour at log level 2; tacscan_check.py judges the screen shot). Then the game quits.
# Usage: tacscan_e2e.sh KVL MKDATA DATA-DIR
set -uo pipefail
KVL="$1"; MKDATA="$2"; DATA="$3"
HERE="$(cd "$(dirname "$0")" && pwd)"
WORK="$(mktemp -d "${TMPDIR:-/tmp}/kvl_tacscan_e2e.XXXXXX")"
source "$HERE/e2e_game.sh"

start_flight
wait_log '^target entry: ([A-Z]+/[A-Z]+ )?Videzo picket ' 30
wait_log '^target entry: ([A-Z]+/[A-Z]+ )?Videzo hauler ' 30
ok=0
for ((i = 0; i < 5 && !ok; i++)); do
  sleep 0.5
  shoot
  [ -z "${TACSCAN_SHOT_DIR:-}" ] || cp "$SHOT" "$TACSCAN_SHOT_DIR/tacscan.tga"
  python3 "$HERE/tacscan_check.py" "$SHOT" "$LOG" picket hauler && ok=1
done
[ "$ok" -eq 1 ] || fail "the TACSCAN does not show the raider and the hauler in their list colours"
quit_game
echo "PASS"
