#!/usr/bin/env bash
# The management screens in the real kvl: in flight the roster key (Alt+R) opens the roster
# screen, whose statistics page shows on the window over the shared background; the pointer on the icon bar
# unrolls its strip, and a click on an entry opens that screen (the commlink); the bar's FLIGHT entry there
# goes back to flight, which keeps drawing frames until the player quits.
# Usage: frontend_e2e.sh KVL MKDATA DATA-DIR
set -uo pipefail
KVL="$1"; MKDATA="$2"; DATA="$3"
HERE="$(cd "$(dirname "$0")" && pwd)"
WORK="$(mktemp -d "${TMPDIR:-/tmp}/kvl_fe_e2e.XXXXXX")"
source "$HERE/e2e_game.sh"
start_game
count_frames() { grep -cE '^frame [0-9]+,' "$LOG"; }

wait_log '^frame 101,' 120
find_window

xdotool key --window "$WID" alt+r || fail "xdotool key failed"
wait_log '^roster screen shown$' 60
wait_log '^roster statistics: NAME/AGE ' 30
window_geometry "$WID"
# The screen is on the window: the white "STATISTICS" title and the grey labels below it (looked
# at until the window shows it: the log names the screen as it is made, before it is drawn).
for ((i = 0; i < 20; i++)); do
  xwd -root -silent >"$WORK/screen.xwd" || fail "xwd failed"
  python3 "$HERE/frontend_shot_check.py" "$WORK/screen.xwd" "$X" "$Y" "$WIDTH" "$HEIGHT" roster && break
  sleep 0.5
done
[ "$i" -lt 20 ] || fail "roster screen not shown"

# The icon bar's tab (rows 24-50, columns 452-564) unrolls the strip. The quick-start player has
# no ship (asset class "NONE"): flight, navigation, missions, commlink, options. The pointer then
# rests on the fourth entry (commlink: rows 50 + 11 + 19 x 3 on) while the strip is photographed.
strips=$(log_count '^icon menu: strip 4 opened$')
xdotool mousemove --window "$WID" 508 37 || fail "xdotool mousemove failed"
wait_log_more '^icon menu: strip 4 opened$' "$strips" 30
xdotool mousemove --window "$WID" 508 127 || fail "xdotool mousemove failed"
for ((i = 0; i < 20; i++)); do
  sleep 0.5
  xwd -root -silent >"$WORK/strip.xwd" || fail "xwd failed"
  python3 "$HERE/frontend_shot_check.py" "$WORK/strip.xwd" "$X" "$Y" "$WIDTH" "$HEIGHT" strip && break
done
[ "$i" -lt 20 ] || fail "icon strip not unrolled"
screens=$(log_count '^Active Screen is 20$')
xdotool mousedown 1; sleep 0.3; xdotool mouseup 1
wait_log '^icon menu: item 3, screen 17$' 30
wait_log '^roster screen left with 17$' 30
wait_log '^frontend_dispatch: screen 17$' 30
wait_log '^commlink shown, page 0$' 30
xdotool mousemove --window "$WID" 100 400 || fail "xdotool mousemove failed"
sleep 1

# The icon bar's first entry, FLIGHT (rows 61-79 of the strip), goes back to flight.
for _ in $(seq 1 6); do
  grep -q '^commlink left with 20, page ' "$LOG" && break
  xdotool mousemove --window "$WID" 508 37; sleep 1
  xdotool mousemove --window "$WID" 508 70; sleep 1
  xdotool mousedown 1; sleep 0.3; xdotool mouseup 1
  log_watch '^commlink left with 20, page ' 2
  xdotool mousemove --window "$WID" 100 400; sleep 0.5
done
wait_log '^commlink left with 20, page ' 30
wait_log_more '^Active Screen is 20$' "$screens" 30
before=$(count_frames)
log_watch '^frame [0-9]+,' 30 "$before"
after=$(count_frames)
[ "$after" -gt "$before" ] || fail "flight did not go on after the screen ($before frames, then $after)"

quit_game
grep -qx "Initializing frontend with 11" "$LOG" || fail "front end not entered with 11"
echo "PASS"
