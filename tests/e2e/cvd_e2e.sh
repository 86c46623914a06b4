#!/usr/bin/env bash
# The CVD's pages in the real kvl at 640 x 480, flying the prepared commander aboard the sample
# carrier (every own-ship system working): its page buttons show the system damage grid, crew,
# career and TACSCAN filter-list pages in turn. Each page is photographed once the
# game log names it (log level 2) and cvd_check.py judges the shots: the CVD panel's pixels change
# from page to page and the filter list's rows are drawn in its two list colours.
# Usage: cvd_e2e.sh KVL MKDATA DATA-DIR
set -uo pipefail
KVL="$1"; MKDATA="$2"; DATA="$3"
HERE="$(cd "$(dirname "$0")" && pwd)"
WORK="$(mktemp -d "${TMPDIR:-/tmp}/kvl_cvd_e2e.XXXXXX")"
source "$HERE/e2e_game.sh"
start_flight carrier
wait_log '^cvd page 0,' 30

# Clicks the CVD page button of page $1 (x 423..441, rows from y 354) until the log names the page.
pages() { grep -c "^cvd page $1," "$LOG"; }
click_page() {
  local ys=(359 372 386 401 415 428 441 456) before menus i
  before=$(pages "$1")
  menus=$(log_count '^menu row 0 ')
  for ((i = 0; i < 10; i++)); do
    xdotool mousemove --window "$WID" 432 "${ys[$1]}" || fail "xdotool mousemove failed"
    sleep 0.3
    xdotool mousedown 1
    sleep 0.3
    xdotool mouseup 1
    log_watch "^cvd page $1," 0.5 "$before" && break
  done
  [ "$(pages "$1")" -gt "$before" ] || fail "the CVD did not show page $1"
  xdotool mousemove --window "$WID" 320 60
  # On the command ship the crew and mission pages' buttons also open their menus (the officers,
  # the missions), and the game stands still while a menu is open: Esc closes it before the shot.
  if [ "$(log_count '^menu row 0 ')" -gt "$menus" ]; then
    key_until '^menus closed' Escape 3 5
  fi
  frame_drawn
}
# Ctrl+G until a new shot exists, copied to $WORK/cvd_$1.tga.
photo() {
  shoot
  cp "$SHOT" "$WORK/cvd_$1.tga"
  [ -z "${SHOT_DIR:-}" ] || cp "$SHOT" "$SHOT_DIR/cvd_$1.tga"
}

xdotool mousemove --window "$WID" 320 60
frame_drawn
photo damage
click_page 4
photo crew
click_page 6
photo career
click_page 7
photo filter
python3 "$HERE/cvd_check.py" "$WORK" "$LOG" || fail "CVD page check"
quit_game
echo "PASS"
