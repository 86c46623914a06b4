#!/usr/bin/env bash
# The quick start's fighter in the real kvl: "kvl -w -N -R" flies the quick-start player, whose
# fighter 1 left its bay through the launch control; after the window is closed the saved player
# file shows fighter 1 deployed (status 10) and its bay (bay 1) empty (255), while the bays of the
# fighters the class does not carry keep their fighters.
# Usage: fighter_e2e.sh KVL MKDATA DATA-DIR
set -uo pipefail
KVL="$1"; MKDATA="$2"; DATA="$3"
HERE="$(cd "$(dirname "$0")" && pwd)"
WORK="$(mktemp -d "${TMPDIR:-/tmp}/kvl_fighter_e2e.XXXXXX")"
source "$HERE/e2e_game.sh"

# Fighter 1's status, its reactor charge and bays 1 and 2 of a player file: the record follows the
# 4-byte check value and the 32-byte title; the fighters' records start at record offset 4455
# (870 bytes each, the status at 858, the charge at 860), the bays at 70091.
fighter_one() {
  python3 - "$1" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
rec = 36
status, charge = struct.unpack_from("<hh", data, rec + 4455 + 858)
print(status, charge, data[rec + 70091], data[rec + 70092])
PY
}

start_game
wait_log '^frame 101,' 120
find_window
python3 "$HERE/close_window.py" "$WID" >"$WORK/close.txt" 2>&1 || fail "could not ask the window to close: $(cat "$WORK/close.txt")"
wait_exit 60
[ "$RC" -eq 0 ] || fail "exit code $RC"
SAVE="$WORK/game/save/player0.sgd"
[ -f "$SAVE" ] || fail "no save/player0.sgd after quitting"
read -r STATUS CHARGE BAY1 BAY2 <<<"$(fighter_one "$SAVE")" || fail "saved player file unreadable"
[ "$STATUS" -eq 10 ] || fail "fighter 1 has status $STATUS, not deployed (10)"
[ "$BAY1" -eq 255 ] || fail "bay 1 holds fighter $BAY1 after the launch"
[ "$BAY2" -eq 1 ] || fail "bay 2 lost its fighter ($BAY2): the class carries one fighter"
[ "$CHARGE" -ge 10 ] || fail "fighter 1 left with charge $CHARGE"
echo "PASS"
