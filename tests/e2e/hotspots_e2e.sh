#!/usr/bin/env bash
# The cockpit's hot spots in the real kvl at 640 x 480 (quick start): the pointer resting on a
# gauge row shows its help beside the pointer; a click in the NID's area switches the NID and its
# outline off; a click on its select button switches it on and focused. Each state is photographed
# with the screen-shot key (the last two with the pointer moved off the displays) and judged by
# hotspots_check.py.
# Usage: hotspots_e2e.sh KVL MKDATA DATA-DIR
set -uo pipefail
KVL="$1"; MKDATA="$2"; DATA="$3"
HERE="$(cd "$(dirname "$0")" && pwd)"
WORK="$(mktemp -d "${TMPDIR:-/tmp}/kvl_hotspots_e2e.XXXXXX")"
source "$HERE/e2e_game.sh"
start_flight
# The quick start's launch run ends in the cockpit; VIEW_KEY=KEY presses a view key first.
if [ -n "${VIEW_KEY-}" ]; then
  xdotool key --window "$WID" "${VIEW_KEY-}" || fail "xdotool key failed"
  frame_drawn
fi

# Photographs the screen (Ctrl+G) and keeps the picture as PHOTO00N.TGA (n counts up) in the
# folder the check reads.
PICTURES="$WORK/pictures"
mkdir -p "$PICTURES"
SHOT_NUMBER=0
shot() {
  shoot
  cp "$SHOT" "$(printf '%s/PHOTO%03d.TGA' "$PICTURES" "$SHOT_NUMBER")" || fail "cannot keep $SHOT"
  SHOT_NUMBER=$((SHOT_NUMBER + 1))
}
# Presses and holds the left button at (x, y) until the game logs one more click on hot spot $3.
clicks() { grep -c "^hot spot $1 clicked" "$LOG"; }
click_spot() {
  local before
  before=$(clicks "$3")
  xdotool mousemove --window "$WID" "$1" "$2" || fail "xdotool mousemove failed"
  sleep 0.5
  xdotool mousedown 1
  log_watch "^hot spot $3 clicked" 10 "$before"
  xdotool mouseup 1
  [ "$(clicks "$3")" -gt "$before" ] || fail "no click on hot spot $3"
}

# 1. The pointer rests on the first gauge row (x 1..40: the second row, y 132..152, is the hull of
# every craft): its help is drawn once the pointer has rested there (the frame that draws it logs
# it), and the shot is taken after that frame.
helps=$(log_count '^hover help drawn: ')
xdotool mousemove --window "$WID" 20 142 || fail "xdotool mousemove failed"
wait_log_more '^hover help drawn: ' "$helps" 30
shot
# 2. A click in the NID's area switches it off; the pointer then leaves the displays, and the shot
# shows a frame drawn after both.
click_spot 100 420 101
xdotool mousemove --window "$WID" 320 60
frame_drawn
shot
# 3. A click on the NID's select button switches it on and focuses it.
click_spot 580 305 101
xdotool mousemove --window "$WID" 320 60
frame_drawn
shot

python3 "$HERE/hotspots_check.py" "$PICTURES" 20 142 "${SHOT_DIR:-$WORK}" || fail "hot spot screen check"
quit_game
echo "PASS"
