#!/usr/bin/env bash
# A person on foot in the real kvl: the prepared commander aboard the sample carrier leaves it in
# space with Alt+E, in a suit with a jetpack. The game log (level 2) names the carried item groups
# as the HUD draws them; the screen shot must show each group that holds an item: the first three
# in the equipment row of the gauge column, all of them in the right column, and the heading tape
# along the top of the view (shown with the game log open) its degrees in its box (person_check.py).
# CASE "form_commander": a commander with the model the new-career form gives (here a woman's,
# "fcmdr.3d"), landed on Ashby's surface at the start, leaves the craft with Alt+E and stands on
# the ground as the quick start's commander does (the game log names the launch of the person).
# Usage: on_foot_e2e.sh KVL MKDATA DATA-DIR [CASE]
set -uo pipefail
KVL="$1"; MKDATA="$2"; DATA="$3"; CASE="${4:-space}"
HERE="$(cd "$(dirname "$0")" && pwd)"
WORK="$(mktemp -d "${TMPDIR:-/tmp}/kvl_on_foot_e2e.XXXXXX")"
source "$HERE/e2e_game.sh"

if [ "$CASE" = form_commander ]; then
  start_game "form-f@ASHBY SURFZ"
  wait_log 'created on surface' 120
  wait_log '^frame 101,' 120
  find_window
  xdotool mousemove --window "$WID" 320 60 || fail "xdotool mousemove failed"
  key_until '^(person launch: .*|.* launched from FC-1)$' alt+e 10 3
  grep -q '^person launch: no person class' "$LOG" && fail "the form's commander has no person kind"
  wait_log '^person item groups drawn: ' 30
  quit_game
  echo "PASS"
  exit 0
fi

start_flight carrier
xdotool mousemove --window "$WID" 320 60 || fail "xdotool mousemove failed"
# Alt+E on foot does nothing more, so it may be pressed until the person's HUD is drawn.
key_until '^person item groups drawn: ' alt+e 10 3
ITEM_GROUPS=$(grep -E '^person item groups drawn: ' "$LOG" | tail -1)
wait_log '^gauge column: .*equipment [0-9]+' 10
GAUGES=$(grep -E '^gauge column: ' "$LOG" | tail -1)
shoot
[ -z "${ON_FOOT_SHOT_DIR:-}" ] || cp "$SHOT" "$ON_FOOT_SHOT_DIR/on_foot.tga"
python3 "$HERE/person_check.py" "$SHOT" "$GAUGES" "$ITEM_GROUPS" ||
  fail "the screen shot does not show the carried item groups: $ITEM_GROUPS"
quit_game
echo "PASS"
