#!/usr/bin/env bash
# The command craft's weapon stations in the real kvl, flying the prepared commander aboard the
# sample carrier (two turrets, log level 2): the forward view's gauge column has the PTA row;
# Shift+F1 mans station 1, the fore turret, whose view shows the station panel instead of the
# cockpit HUD (the game log names the station drawn); Shift+F1 again returns to the cockpit. Three
# screen shots, forward, station and back, are judged by station_check.py.
# Usage: station_e2e.sh KVL MKDATA DATA-DIR
set -uo pipefail
KVL="$1"; MKDATA="$2"; DATA="$3"
HERE="$(cd "$(dirname "$0")" && pwd)"
WORK="$(mktemp -d "${TMPDIR:-/tmp}/kvl_station_e2e.XXXXXX")"
source "$HERE/e2e_game.sh"

# Shift+F1 once, and the game's key dispatcher has taken it ("key 159"): a second press would
# leave the station again.
shift_f1() {
  local n; n=$(log_count '^key 159$')
  xdotool key --window "$WID" shift+F1 || fail "xdotool key failed"
  wait_log_more '^key 159$' "$n" 60
}

start_flight carrier
xdotool mousemove --window "$WID" 320 60 || fail "xdotool mousemove failed"
wait_log '^gauge column: .*, pta -?[0-9]+$' 30
shoot
cp "$SHOT" "$WORK/forward.tga"
GAUGES=$(grep -E '^gauge column: ' "$LOG" | tail -1)

shift_f1
wait_log '^station view 1$' 10
wait_log '^station panel drawn: station 1 of 2$' 30
shoot
cp "$SHOT" "$WORK/station.tga"

n=$(log_count '^station view off$')
shift_f1
wait_log_more '^station view off$' "$n" 10
# The key was taken after a frame was drawn; Ctrl+G is taken after the next one, the cockpit's.
shoot
cp "$SHOT" "$WORK/back.tga"
[ -z "${STATION_SHOT_DIR:-}" ] || cp "$WORK"/forward.tga "$WORK"/station.tga "$WORK"/back.tga "$STATION_SHOT_DIR/"

python3 "$HERE/station_check.py" "$WORK/forward.tga" "$WORK/station.tga" "$WORK/back.tga" "$GAUGES" ||
  fail "the screen shots do not show the PTA gauge, the station panel and the cockpit again"
quit_game
echo "PASS"
