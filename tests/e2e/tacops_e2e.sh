#!/usr/bin/env bash
# The tactical map in the real kvl: in the quick start's cockpit Alt+S opens the map; its grid
# grows from the centre lines and the station and the traffic carry markers (the game log names
# each marked object's screen point at log level 2; tacops_check.py judges the screen shot). The
# MENU button opens the command panel, whose rows are outlined in amber (tacops_panel_check.py);
# the pointer resting on the station's marker shows the hover list. A left click zooms in around
# the pointer; Esc twice leaves the map and flight frames run on.
# Usage: tacops_e2e.sh KVL MKDATA DATA-DIR
set -uo pipefail
KVL="$1"; MKDATA="$2"; DATA="$3"
HERE="$(cd "$(dirname "$0")" && pwd)"
WORK="$(mktemp -d "${TMPDIR:-/tmp}/kvl_tacops_e2e.XXXXXX")"
source "$HERE/e2e_game.sh"

start_flight

# Alt+S: the map opens (repeated until the log says so: a key sent while a frame draws may be lost).
for ((i = 0; i < 20; i++)); do
  grep -q '^tactical map opened' "$LOG" && break
  xdotool key --window "$WID" alt+s
  sleep 0.5
done
wait_log '^tactical map opened' 10
wait_log '^tacops marker: ([A-Z]+/[A-Z]+ )?Videzo' 30
ok=0
for ((i = 0; i < 5 && !ok; i++)); do
  sleep 0.5
  shoot
  [ -z "${TACOPS_SHOT_DIR:-}" ] || cp "$SHOT" "$TACOPS_SHOT_DIR/tacops.tga"
  python3 "$HERE/tacops_check.py" "$SHOT" "$LOG" Videzo && ok=1
done
[ "$ok" -eq 1 ] || fail "the map shows no grid or no markers on the station and the traffic"

# MENU, the bottom-left button, opens the command panel: each of its rows is outlined in amber
# (MENU itself carries the pointer's highlight).
xdotool mousemove --window "$WID" 31 472
sleep 0.5
for ((i = 0; i < 10; i++)); do
  grep -q '^tacops panel row 13 ' "$LOG" && break
  xdotool mousedown --window "$WID" 1
  sleep 0.3
  xdotool mouseup --window "$WID" 1
  sleep 0.7
done
wait_log '^tacops panel row 13 ' 10
ok=0
for ((i = 0; i < 5 && !ok; i++)); do
  sleep 0.5
  shoot
  python3 "$HERE/tacops_panel_check.py" "$SHOT" "$LOG" 2 13 && ok=1
done
[ "$ok" -eq 1 ] || fail "the command panel's rows are not outlined"

# The pointer resting on the station's marker shows the hover list.
point=$(grep -E '^tacops marker: ([A-Z]+/[A-Z]+ )?Videzo' "$LOG" | tail -1 | sed -E 's/.* at (-?[0-9]+),(-?[0-9]+)$/\1 \2/')
xdotool mousemove --window "$WID" $point
wait_log '^tacops hover list: [1-9][0-9]* rows' 10

# A left click right of the centre zooms in around the pointer: half the distance, a new centre.
xdotool mousemove --window "$WID" 480 240
sleep 0.5
for ((i = 0; i < 10; i++)); do
  grep -q '^tacops zoom 536870912.0 centre' "$LOG" && break
  xdotool mousedown --window "$WID" 1
  sleep 0.3
  xdotool mouseup --window "$WID" 1
  sleep 0.7
done
wait_log '^tacops zoom 536870912.0 centre' 10
grep -qE '^tacops zoom 536870912.0 centre -?[1-9][0-9]{6,} ' "$LOG" ||
  grep -qE '^tacops zoom 536870912.0 centre -?[0-9]+ -?[1-9][0-9]{6,}' "$LOG" ||
  fail "the zoom did not move the centre toward the pointer: $(grep '^tacops zoom' "$LOG" | tail -1)"

# Esc sets pick mode 1, the second Esc leaves; flight frames resume.
for ((i = 0; i < 20; i++)); do
  grep -q '^tactical map closed' "$LOG" && break
  xdotool key --window "$WID" Escape
  sleep 0.5
done
wait_log '^tactical map closed' 10
before=$(grep -c '^frame [0-9]*,' "$LOG")
for ((i = 0; i < 300; i++)); do
  [ "$(grep -c '^frame [0-9]*,' "$LOG")" -gt "$before" ] && break
  sleep 0.1
done
[ "$(grep -c '^frame [0-9]*,' "$LOG")" -gt "$before" ] || fail "no flight frames after leaving the map"
quit_game
echo "PASS"
