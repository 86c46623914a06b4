#!/usr/bin/env bash
# The officers' advisories in the real kvl: the quick-start career's chief engineer and first
# officer stand at their posts, but only their leaving reports have been given (a prepared
# profile); while whole minutes pass on a management screen (the roster screen, Alt+R in flight,
# Ctrl+Shift+T a minute) each announces his post, and the career log save\player.log holds each
# one's station message exactly once, under his name, and no leaving report.
# Usage: advisory_e2e.sh KVL MKDATA DATA-DIR
set -uo pipefail
KVL="$1"; MKDATA="$2"; DATA="$3"
HERE="$(cd "$(dirname "$0")" && pwd)"
WORK="$(mktemp -d "${TMPDIR:-/tmp}/kvl_advisory_e2e.XXXXXX")"
source "$HERE/e2e_game.sh"
CAREER_LOG="$WORK/game/save/player.log"
FAIL_LOGS+=("$CAREER_LOG")

# The career log one record a line (its records end in a zero byte).
log_records() { [ -f "$CAREER_LOG" ] && tr '\0\r' '\n\n' <"$CAREER_LOG"; }
# How many career-log entries by officer $1 read text $2 (the title record names the speaker, the
# next one holds the text).
entries() { log_records | grep -A1 -- "- $1\$" | grep -cxF "    $2" || true; }
FO_TEXT="FIRST OFFICER AT THE BRIDGE"
CE_TEXT="CHIEF ENGINEER AT ENGINEERING"

start_game quick-unannounced
wait_log '^frame 101,' 120
find_window

xdotool key --window "$WID" alt+r || fail "xdotool key failed"
wait_log '^roster screen shown$' 60
sleep 1
# The first whole minute (the flight's own minutes are a world minute apart), then minutes until
# both have announced their posts, and three more in which nothing may repeat. Each wait is for
# one more minute line than the log held before its press, so no wait is for a line already
# written (a minute that the last hold's late repeat writes counts as one more that passed).
key_hold_until ctrl+shift+t '^game minute [0-9]+ ' 20
extra=-1
for ((press = 0; press < 30 && extra < 3; press++)); do
  key_hold_until ctrl+shift+t '^game minute [0-9]+ ' 20
  if [ "$extra" -ge 0 ]; then
    extra=$((extra + 1))
  elif [ "$(entries "Idris Vane" "$FO_TEXT")" -ge 1 ] && [ "$(entries "Tamsin Orlov" "$CE_TEXT")" -ge 1 ]; then
    extra=0
  fi
done
[ "$extra" -ge 3 ] || fail "the officers did not announce their posts within $press minutes"

python3 "$HERE/close_window.py" "$WID" >"$WORK/close.txt" 2>&1 || fail "could not ask the window to close: $(cat "$WORK/close.txt")"
wait_exit 60
[ "$RC" -eq 0 ] || fail "exit code $RC"
for pair in "Idris Vane|$FO_TEXT" "Tamsin Orlov|$CE_TEXT"; do
  n=$(entries "${pair%%|*}" "${pair#*|}")
  [ "$n" -eq 1 ] || fail "${pair%%|*} logged '${pair#*|}' $n times"
done
log_records | grep -iE "leaving" && fail "an officer announced leaving his post"
log_records | grep -B1 -E "AT THE BRIDGE|AT ENGINEERING"
echo "PASS"
