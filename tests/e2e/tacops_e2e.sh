#!/usr/bin/env bash
# The tactical map in the real kvl: in the quick start's cockpit Alt+S opens the map captioned
# with its text (not its key), the right column's lines a font height apart. The first view
# frames the region's objects: the game log names each marked object's screen point at log level
# 2 with its place in the region, and the quick start's station, traffic, gate and planet lie on
# screen, spread over it, each on a point of its own; only objects close together in the region
# (as the log's places say) and craft still at the station or depot that launched them share a
# point (tacops_check.py judges the log and the shot). The pointer resting on the station's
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

# Alt+S: the map opens (repeated until the log says so: a key sent while a frame draws may be
# lost); the first opening frames the region's objects ("tacops first view"), an opening again
# keeps that view. The markers' report follows. VIEW names the log line of this opening.
map_open() {
  local opened i
  opened=$(log_count '^tactical map opened')
  for ((i = 0; i < 20; i++)); do
    log_more_than '^tactical map opened' "$opened" && break
    xdotool key --window "$WID" alt+s
    log_watch '^tactical map opened' 0.5 "$opened" && break
  done
  wait_log_more '^tactical map opened' "$opened" 10
  VIEW=$(grep -an '^tactical map opened' "$LOG" | tail -1 | cut -d: -f1)
  log_watch '^tacops marker: ([A-Z]+/[A-Z]+ )?Videzo' 30 0 "$VIEW" || fail "no marker report after the map opened"
}

# Esc sets pick mode 1, the second Esc leaves the map.
map_close() {
  local closed i
  closed=$(log_count '^tactical map closed')
  for ((i = 0; i < 20; i++)); do
    log_more_than '^tactical map closed' "$closed" && break
    xdotool key --window "$WID" Escape
    log_watch '^tactical map closed' 0.5 "$closed" && break
  done
  wait_log_more '^tactical map closed' "$closed" 10
}

# How many of the quick start region's objects the first view at log line $1 must mark: the
# station, the traffic, the gate and the planet, thirteen, less the Videzo courier when it had
# left through the gate before (it plies the lane to Helios Minor and leaves some seconds after
# the launch run: a loaded machine may open the map later), less each craft of the region
# destroyed before (the depot's raiders and the mercenary they go out to fight).
objects_at() {
  local gone destroyed
  gone=$(head -n "$1" "$LOG" | grep -ac '^MUL/MIL Videzo courier has left XC1$')
  destroyed=$(head -n "$1" "$LOG" | grep -aE '^([A-Z]+/[A-Z]+ )?(Videzo|Envoy|Mercenary|DIP) .* destroyed( by .*)?$' |
    sed -E 's/ destroyed( by .*)?$//' | sort -u | wc -l)
  echo $((13 - gone - destroyed))
}

start_flight
map_open
wait_log '^tacops first view ' 10
first=$(grep -a -m1 '^tacops first view ' "$LOG")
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

# Every marked object on screen, the region's objects spread over it on points of their own. The
# player's interceptor is still at the station after the launch run, the depot's first two raiders
# may stand beside the depot that has just launched them, and the Videzo courier may be passing
# through the lane gate; craft flying together (the depot's raiders) are close in the region too.
# Two objects far apart in the region whose markers fall within a few pixels are lined up along
# the camera's view at that moment: then the map is left and opened again some game time later,
# until they have parted. Another fault is judged on another shot of the same view (a marker drawn
# late).
ok=0
for ((rearm = 0; rearm < 6 && !ok; rearm++)); do
  if [ "$rearm" -gt 0 ]; then
    map_close
    frames=$(log_count '^frame [0-9]+,')
    wait_log_more '^frame [0-9]+,' "$frames" 60
    map_open
  fi
  objects=$(objects_at "$VIEW")
  for ((i = 0; i < 5; i++)); do
    shoot
    [ -z "${TACOPS_SHOT_DIR:-}" ] || cp "$SHOT" "$TACOPS_SHOT_DIR/tacops.tga"
    tail -n +"$VIEW" "$LOG" >"$WORK/view.log"
    python3 "$HERE/tacops_check.py" markers "$SHOT" "$WORK/view.log" "$objects" --share FC-1=VIDEZOHQ \
      --share "DIP raider=Videzo depot" --share "Videzo courier=to Helios Minor" Videzo
    status=$?
    [ "$status" -eq 0 ] && { ok=1; break; }
    [ "$status" -eq 3 ] && break
  done
  [ "$status" -eq 3 ] || [ "$ok" -eq 1 ] || fail "the map's markers do not stand apart, spread over the screen"
done
[ "$ok" -eq 1 ] || fail "the map's markers stood piled at every one of $rearm openings"

# The pointer resting on the station's marker shows the hover list.
point=$(grep -E '^tacops marker: ([A-Z]+/[A-Z]+ )?Videzo' "$LOG" | tail -1 | sed -E 's/.* at (-?[0-9]+),(-?[0-9]+);.*$/\1 \2/')
hovers=$(log_count '^tacops hover list: [1-9][0-9]* rows')
xdotool mousemove --window "$WID" $point
wait_log_more '^tacops hover list: [1-9][0-9]* rows' "$hovers" 10

# A left click right of the centre zooms in around the pointer: half the first distance, a new
# centre.
# The click lands away from every marker (a click on one would pick it instead).
half=$(awk -v z="$first_zoom" 'BEGIN { printf "%.1f", z / 2 }')
click=$(tail -n +"$VIEW" "$LOG" | grep -a '^tacops marker: ' | sed -E 's/.* at (-?[0-9]+),(-?[0-9]+);.*$/\1 \2/' | awk '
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
zoomed() { tail -n +"$VIEW" "$LOG" | grep -a '^tacops zoom ' | awk -v h="$half" '{ d = $3 - h; if (d < 0) d = -d; if (d <= 0.2) found = 1 } END { exit !found }'; }
for ((i = 0; i < 10; i++)); do
  zoomed && break
  xdotool mousedown --window "$WID" 1
  sleep 0.3
  xdotool mouseup --window "$WID" 1
  sleep 0.7
done
zoomed || fail "the click did not zoom to half the first distance ($half): $(grep '^tacops zoom' "$LOG" | tail -1)"
after=$(tail -n +"$VIEW" "$LOG" | grep -a '^tacops zoom ' | head -1 | sed -E 's/^tacops zoom [0-9.]+ centre (-?[0-9]+) (-?[0-9]+).*/\1 \2/')
[ "$after" != "$first_centre" ] || fail "the zoom did not move the centre toward the pointer: $after"

# Zooming out doubles the distance up to 2^30, where the grid shows.
far_out() { tail -n +"$VIEW" "$LOG" | grep -a '^tacops zoom ' | awk '$3 >= 1073741824 { found = 1 } END { exit !found }'; }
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
rows=$(log_count '^tacops panel row 13 ')
for ((i = 0; i < 10; i++)); do
  log_more_than '^tacops panel row 13 ' "$rows" && break
  xdotool mousedown --window "$WID" 1
  sleep 0.3
  xdotool mouseup --window "$WID" 1
  log_watch '^tacops panel row 13 ' 0.7 "$rows" && break
done
wait_log_more '^tacops panel row 13 ' "$rows" 10
ok=0
for ((i = 0; i < 5 && !ok; i++)); do
  sleep 0.5
  shoot
  python3 "$HERE/tacops_panel_check.py" "$SHOT" "$LOG" 2 13 && ok=1
done
[ "$ok" -eq 1 ] || fail "the command panel's rows are not outlined"

# Esc sets pick mode 1, the second Esc leaves; flight frames resume.
map_close
before=$(grep -c '^frame [0-9]*,' "$LOG")
log_watch '^frame [0-9]*,' 30 "$before"
[ "$(grep -c '^frame [0-9]*,' "$LOG")" -gt "$before" ] || fail "no flight frames after leaving the map"
quit_game
echo "PASS"
