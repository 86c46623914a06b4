#!/usr/bin/env bash
# The fighter's guns hurt a raider in the real kvl. The quick-start pilot starts at Kestrel Post,
# where two Gammulan raiders lie in wait in the case's own copy of the sample data (profile
# "quick@KESTRELZ", log level 2):
# - '.' steps the targets to the Kestrel marauder, F makes it the course and A hands the craft to
#   the autopilot, which turns it onto the raider and closes in, while Enter is pressed again and
#   again: the fighter's two gun beams hit the raider (" unit hit on ... Kestrel marauder by FC-1");
# - a beam hit deals the frame's share of the light pulse's damage per second and one point more,
#   so at any frame time of 5 ms or more a hit deals at least 3 points; the hits by FC-1 together
#   take more than the raider's shield of 500 (guns that only ever dealt 1 point a hit left a raider
#   at full strength after hundreds of hits).
# Usage: guns_e2e.sh KVL MKDATA DATA-DIR
set -uo pipefail
KVL="$1"; MKDATA="$2"; DATA="$3"
HERE="$(cd "$(dirname "$0")" && pwd)"
WORK="$(mktemp -d "${TMPDIR:-/tmp}/kvl_guns_e2e.XXXXXX")"
source "$HERE/e2e_game.sh"

# The case judges the damage the guns deal, not the damage the raiders deal back: the fleet
# takes no hull damage (-I), so the fighter cannot be shot down before its guns have worn the
# raider's shield down.
GAME_ARGS=(-I)
kestrel_raiders
start_flight "quick@KESTRELZ"

target_step_to Kestrel marauder

xdotool key --window "$WID" f || fail "xdotool key failed"
sleep 0.3
xdotool key --window "$WID" a || fail "xdotool key failed"
HIT='^[0-9]+ unit hit on ([A-Z]+/[A-Z-]+ )?Kestrel marauder by FC-1$'
total() { grep -aE "$HIT" "$LOG" | awk '{ s += $1 } END { print s + 0 }'; }
# The hits' points added up as the log gains lines (read by the shell, no process a look).
points=0
for ((i = 0; i < 600; i++)); do
  log_new_lines
  for line in "${NEW_LINES[@]}"; do
    [[ "$line" =~ $HIT ]] && points=$((points + 10#${line%% *}))
    [[ "$line" =~ \ (FC-1|interceptor\ mk2)\ destroyed ]] && break 2
  done
  [ "$points" -gt 500 ] && break
  kill -0 "$APP_PID" 2>/dev/null || fail "the program ended"
  xdotool key --window "$WID" Return || fail "xdotool key failed"
  sleep 0.25
done
hits=$(grep -caE "$HIT" "$LOG")
most=$(grep -aE "$HIT" "$LOG" | awk '$1 > m { m = $1 } END { print m + 0 }')
echo "hits on the marauder by FC-1: $hits, $(total) points in all, at most $most a hit"
grep -aE '^frame [0-9]+,' "$LOG" | tail -2
[ "$hits" -gt 0 ] || fail "the guns never hit the raider"
[ "$most" -ge 3 ] || fail "every hit of the guns dealt at most $most points"
[ "$(total)" -gt 500 ] || fail "the guns dealt $(total) points, not past the raider's shield"
echo "PASS"
