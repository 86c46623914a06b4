#!/usr/bin/env bash
# The fleet craft menus in the real kvl at 640 x 480, flying the prepared commander aboard the
# sample carrier: the craft panel's fighter and shuttle hot spots open the menus of FC-1 and SC-1,
# and their rows open the loadout and the shuttle's rider list (fleetmenus_drive.py picks the rows
# through the game log's menu lines and judges).
# Usage: fleetmenus_e2e.sh KVL MKDATA DATA-DIR
set -uo pipefail
KVL="$1"; MKDATA="$2"; DATA="$3"
HERE="$(cd "$(dirname "$0")" && pwd)"
WORK="$(mktemp -d "${TMPDIR:-/tmp}/kvl_fleetmenus_e2e.XXXXXX")"
source "$HERE/e2e_game.sh"
make_game
printf '[config]\nResolution=640x480\n' >"$WORK/game/kvlconfig.ini"
profile_prepare "$WORK/game" carrier 0
start_kvl "$WORK/game" -w -N -R -d 2
wait_log '^frame 101,' 120
wait_launched
find_window

python3 "$HERE/fleetmenus_drive.py" "$LOG" "$WID" || fail "fleet menus"

quit_game
echo "PASS"
