#!/usr/bin/env bash
# The management screens' condition line follows the hull system in the real kvl: aboard the sample
# carrier with HULL/ARMOR worn to 35 (profile "carrier:hull35"; below 36 rates the ship YELLOW),
# the logistics computer (F1, Alt+L) draws "CONDITION: YELLOW"; the game log at level 2 names the
# level the line is drawn with ("condition line: YELLOW"). The worn carrier with its hull whole
# draws GREEN (hostile_e2e.sh).
# Usage: condition_e2e.sh KVL MKDATA DATA-DIR
set -uo pipefail
KVL="$1"; MKDATA="$2"; DATA="$3"
HERE="$(cd "$(dirname "$0")" && pwd)"
WORK="$(mktemp -d "${TMPDIR:-/tmp}/kvl_condition_e2e.XXXXXX")"
source "$HERE/e2e_game.sh"

start_flight carrier:hull35
logistix_open
wait_log '^condition line: YELLOW$' 10
if grep -qaE '^condition line: (GREEN|RED|EVACUATE)$' "$LOG"; then
  fail "the condition line was drawn with another level: $(grep -aE '^condition line: ' "$LOG" | sort | uniq -c)"
fi

python3 "$HERE/close_window.py" "$WID" >"$WORK/close.txt" 2>&1 || fail "could not ask the window to close: $(cat "$WORK/close.txt")"
wait_exit 60
[ "$RC" -eq 0 ] || fail "exit code $RC"
echo "PASS"
