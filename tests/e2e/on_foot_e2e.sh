#!/usr/bin/env bash
# A person on foot in the real kvl: the prepared commander aboard the sample carrier leaves it in
# space with Alt+E, in a suit with a jetpack. The game log (level 2) names the carried item groups
# as the HUD draws them; the screen shot must show each group that holds an item: the first three
# in the equipment row of the gauge column, all of them in the right column, and the heading tape
# along the top of the view (shown with the game log open) its degrees in its box (person_check.py).
# Usage: on_foot_e2e.sh KVL MKDATA DATA-DIR
set -uo pipefail
KVL="$1"; MKDATA="$2"; DATA="$3"
HERE="$(cd "$(dirname "$0")" && pwd)"
WORK="$(mktemp -d "${TMPDIR:-/tmp}/kvl_on_foot_e2e.XXXXXX")"
source "$HERE/e2e_game.sh"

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
