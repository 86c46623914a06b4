#!/usr/bin/env bash
# A fight ordered through the pop-up menus in the real kvl: the picket (a raider of the player's
# side) is ordered to attack the hauler; within a minute the game log holds hits on the hauler by
# the picket's guns and its destruction, and the hauler's row leaves the menus (menus_drive.py
# picks the rows and judges).
# Usage: fight_e2e.sh KVL MKDATA DATA-DIR
set -uo pipefail
KVL="$1"; MKDATA="$2"; DATA="$3"
HERE="$(cd "$(dirname "$0")" && pwd)"
WORK="$(mktemp -d "${TMPDIR:-/tmp}/kvl_fight_e2e.XXXXXX")"
source "$HERE/e2e_game.sh"
start_game
wait_log '^frame 101,' 120
find_window

python3 "$HERE/menus_drive.py" "$LOG" "$WID" destroy || fail "the ordered attack did not destroy its target"
grep -aE "(Videzo hauler (destroyed|exploded|creating blast))" "$LOG" | head -5

quit_game
echo "PASS"
