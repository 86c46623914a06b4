#!/usr/bin/env bash
# The tactical map in the real kvl: in the quick start's cockpit Alt+S opens the map captioned
# with its text (not its key), the right column's lines a font height apart. The first view
# frames the region's objects: the game log names each marked object's screen point at log level
# 2, and the quick start's station, traffic, gate and planet lie on screen, spread over it, each
# on a point of its own; only craft still at the station or depot that launched them stand on
# its point (tacops_check.py judges the log and the shot). The pointer resting on the station's
# marker shows the hover list. A left click zooms in around the pointer to half the first
# distance; zooming out to 2^30 shows the grid. The MENU button opens the command panel, whose
# rows are outlined in amber (tacops_panel_check.py); Esc twice leaves the map and flight frames
# run on.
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
  log_watch '^tactical map opened' 0.5 && break
done
wait_log '^tactical map opened' 10

# The first view frames the region's objects: its distance and centre.
wait_log '^tacops first view ' 10
first=$(grep -m1 '^tacops first view ' "$LOG")
first_zoom=$(sed -E 's/^tacops first view ([0-9.]+) .*/\1/' <<<"$first")
first_centre=$(sed -E 's/^tacops first view [0-9.]+ centre (-?[0-9]+) (-?[0-9]+) .*/\1 \2/' <<<"$first")
awk -v z="$first_zoom" 'BEGIN { exit !(z >= 1.5 && z < 1073741824) }' ||
  fail "the first view does not frame the region's objects: $first"

# The caption is the language text, and the right column's lines stand a font height apart.
wait_log '^tacops right column: ' 10
column=$(grep -m1 '^tacops right column: ' "$LOG")
[[ "$column" == *": TACLINK LOCAL" ]] || fail "the map's caption is not its text: $column"
read -r date_y location_y caption_y < <(sed -E 's/.*date at (-?[0-9]+), location at (-?[0-9]+), caption at (-?[0-9]+):.*/\1 \2 \3/' <<<"$column")
[ $((date_y - location_y)) -ge 18 ] && [ $((location_y - caption_y)) -ge 18 ] ||
  fail "the right column's lines overlap: $column"

# Every marked object on screen, the region's thirteen objects spread over it on points of their
# own. The player's interceptor is still at the station after the launch run, the depot's
# first two raiders beside the depot that has just launched them, and the Videzo courier, which
# plies the lane to Helios Minor, may be passing through that gate. The courier leaves through it
# some seconds after the launch run: on a loaded machine the map may open after it has gone
# ("has left XC1" before the first view), and the region then holds twelve.
wait_log '^tacops marker: ([A-Z]+/[A-Z]+ )?Videzo' 30
objects=13
left=$(grep -an -m1 '^MUL/MIL Videzo courier has left XC1$' "$LOG" | cut -d: -f1)
viewed=$(grep -an -m1 '^tacops first view ' "$LOG" | cut -d: -f1)
[ -n "$left" ] && [ "$left" -lt "$viewed" ] && objects=12
ok=0
for ((i = 0; i < 5 && !ok; i++)); do
  shoot
  [ -z "${TACOPS_SHOT_DIR:-}" ] || cp "$SHOT" "$TACOPS_SHOT_DIR/tacops.tga"
  python3 "$HERE/tacops_check.py" markers "$SHOT" "$LOG" "$objects" --share FC-1=VIDEZOHQ \
    --share "DIP raider=Videzo depot" --share "Videzo courier=to Helios Minor" Videzo && ok=1
done
[ "$ok" -eq 1 ] || fail "the map's markers do not stand apart, spread over the screen"

# The pointer resting on the station's marker shows the hover list.
point=$(grep -E '^tacops marker: ([A-Z]+/[A-Z]+ )?Videzo' "$LOG" | tail -1 | sed -E 's/.* at (-?[0-9]+),(-?[0-9]+)$/\1 \2/')
xdotool mousemove --window "$WID" $point
wait_log '^tacops hover list: [1-9][0-9]* rows' 10

# A left click right of the centre zooms in around the pointer: half the first distance, a new
# centre.
# The click lands away from every marker (a click on one would pick it instead).
half=$(awk -v z="$first_zoom" 'BEGIN { printf "%.1f", z / 2 }')
click=$(grep '^tacops marker: ' "$LOG" | sed -E 's/.* at (-?[0-9]+),(-?[0-9]+)$/\1 \2/' | awk '
  { mx[NR] = $1; my[NR] = $2 }
  END {
    split("480 240 420 300 540 180 560 320 440 160 600 240", c, " ")
    for (k = 1; k < 12; k += 2) {
      clear = 1
      for (i = 1; i <= NR; i++) if ((mx[i] - c[k]) ^ 2 + (my[i] - c[k + 1]) ^ 2 < 400) clear = 0
      if (clear) { print c[k], c[k + 1]; exit }
    }
    print "480 240"
  }')
xdotool mousemove --window "$WID" $click
sleep 0.5
zoomed() { grep '^tacops zoom ' "$LOG" | awk -v h="$half" '{ d = $3 - h; if (d < 0) d = -d; if (d <= 0.2) found = 1 } END { exit !found }'; }
for ((i = 0; i < 10; i++)); do
  zoomed && break
  xdotool mousedown --window "$WID" 1
  sleep 0.3
  xdotool mouseup --window "$WID" 1
  sleep 0.7
done
zoomed || fail "the click did not zoom to half the first distance ($half): $(grep '^tacops zoom' "$LOG" | tail -1)"
after=$(grep '^tacops zoom ' "$LOG" | head -1 | sed -E 's/^tacops zoom [0-9.]+ centre (-?[0-9]+) (-?[0-9]+).*/\1 \2/')
[ "$after" != "$first_centre" ] || fail "the zoom did not move the centre toward the pointer: $after"

# Zooming out doubles the distance up to 2^30, where the grid shows.
far_out() { grep '^tacops zoom ' "$LOG" | awk '$3 >= 1073741824 { found = 1 } END { exit !found }'; }
for ((i = 0; i < 40; i++)); do
  far_out && break
  xdotool key --window "$WID" minus
  sleep 0.4
done
far_out || fail "zooming out never reached 2^30: $(grep '^tacops zoom' "$LOG" | tail -1)"
ok=0
for ((i = 0; i < 5 && !ok; i++)); do
  sleep 0.5
  shoot
  python3 "$HERE/tacops_check.py" grid "$SHOT" && ok=1
done
[ "$ok" -eq 1 ] || fail "the map shows no grid at 2^30"

# MENU, the bottom-left button, opens the command panel: each of its rows is outlined in amber
# (MENU itself carries the pointer's highlight).
xdotool mousemove --window "$WID" 31 472
sleep 0.5
for ((i = 0; i < 10; i++)); do
  grep -q '^tacops panel row 13 ' "$LOG" && break
  xdotool mousedown --window "$WID" 1
  sleep 0.3
  xdotool mouseup --window "$WID" 1
  log_watch '^tacops panel row 13 ' 0.7 && break
done
wait_log '^tacops panel row 13 ' 10
ok=0
for ((i = 0; i < 5 && !ok; i++)); do
  sleep 0.5
  shoot
  python3 "$HERE/tacops_panel_check.py" "$SHOT" "$LOG" 2 13 && ok=1
done
[ "$ok" -eq 1 ] || fail "the command panel's rows are not outlined"

# Esc sets pick mode 1, the second Esc leaves; flight frames resume.
for ((i = 0; i < 20; i++)); do
  grep -q '^tactical map closed' "$LOG" && break
  xdotool key --window "$WID" Escape
  log_watch '^tactical map closed' 0.5 && break
done
wait_log '^tactical map closed' 10
before=$(grep -c '^frame [0-9]*,' "$LOG")
log_watch '^frame [0-9]*,' 30 "$before"
[ "$(grep -c '^frame [0-9]*,' "$LOG")" -gt "$before" ] || fail "no flight frames after leaving the map"
quit_game
echo "PASS"
