#!/usr/bin/env bash
# The pop-up menus in the real kvl: in flight a right press opens "Fleet Orders"; the pointer walks
# down the chain (the friendly objects of the region, a ship of the fleet, "Attack", the target
# classes, a target) and the ordered ship closes in on its target (menus_drive.py picks the rows
# and judges).
# Usage: menus_e2e.sh KVL MKDATA DATA-DIR
set -uo pipefail
KVL="$1"; MKDATA="$2"; DATA="$3"
HERE="$(cd "$(dirname "$0")" && pwd)"
WORK="$(mktemp -d "${TMPDIR:-/tmp}/kvl_menus_e2e.XXXXXX")"
source "$HERE/e2e_game.sh"
start_game
wait_log '^frame 101,' 120
find_window

python3 "$HERE/menus_drive.py" "$LOG" "$WID" || fail "menu order not carried out"

quit_game
echo "PASS"
