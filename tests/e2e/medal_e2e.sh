#!/usr/bin/env bash
# A medal awarded in flight by a mission handler stays with the career in the real kvl (log level
# 2): at the quick start's first game minute its timed user event 12 runs the picket's handler,
# which awards the Star of Merit (add_medal); quitting saves the career; the next run resumes it
# into flight, where the roster key (Alt+R) shows the roster, whose medal panel counts the medal.
# Usage: medal_e2e.sh KVL MKDATA DATA-DIR
set -uo pipefail
KVL="$1"; MKDATA="$2"; DATA="$3"
HERE="$(cd "$(dirname "$0")" && pwd)"
WORK="$(mktemp -d "${TMPDIR:-/tmp}/kvl_medal_e2e.XXXXXX")"
source "$HERE/e2e_game.sh"

CASE=award
start_game
wait_log '^Signalling user event 12' 150
wait_log '^crew message 0: You have been awarded the STAR OF MERIT\.$' 10
find_window
quit_game
mv "$LOG" "$WORK/award.log"

CASE=resume
start_kvl "$WORK/game" -w -N -R -d 2
wait_log '^Player 0 resumed: ' 60
wait_log '^frame 101,' 120
find_window
key_until '^roster screen shown$' alt+r 10 1
wait_log '^roster medals: STAR OF MERIT 1$' 30
grep -q '^roster medals: COMBAT SHIELD 0$' "$LOG" || fail "the medal panel counts other medals"
python3 "$HERE/close_window.py" "$WID" >"$WORK/close.txt" 2>&1 || fail "could not ask the window to close: $(cat "$WORK/close.txt")"
wait_exit 60
[ "$RC" -eq 0 ] || fail "exit code $RC"
echo "PASS"
