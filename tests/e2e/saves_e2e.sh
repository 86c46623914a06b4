#!/usr/bin/env bash
# Saved games and profiles in the real kvl.
#   save_screen: in flight the command menu's "Save Game" shows the save screen (slot buttons down
#     column 330, the profile's row at column 25); a slot, a title and Enter write
#     save/player0.sg<S> with that title, and the main menu shows.
#   profiles: with prepared profiles 1 and 4 and PlayerProfile naming neither, kvl -R shows the
#     profiles screen listing them; choosing profile 4 and delete removes its files only.
# Usage: saves_e2e.sh CASE KVL MKDATA DATA-DIR
set -uo pipefail
CASE="$1"; KVL="$2"; MKDATA="$3"; DATA="$4"
HERE="$(cd "$(dirname "$0")" && pwd)"
WORK="$(mktemp -d "${TMPDIR:-/tmp}/kvl_saves_e2e.XXXXXX")"
source "$HERE/e2e_game.sh"

# Presses at (x, y) of the window and holds the button until the log matches $3 (or 5 s); tries
# up to ten presses: a slow frame under load still sees one.
hold_click() {
  local i j
  xdotool mousemove --window "$WID" "$1" "$2" || fail "xdotool mousemove failed"
  sleep 0.3
  for ((i = 0; i < 10; i++)); do
    xdotool mousedown --window "$WID" 1
    for ((j = 0; j < 50; j++)); do
      grep -qE "$3" "$LOG" && break
      sleep 0.1
    done
    xdotool mouseup --window "$WID" 1
    grep -qE "$3" "$LOG" && return 0
    sleep 0.5
  done
  fail "no '$3' after pressing at $1,$2"
}

shot() {
  # The pointer away from every button (no hover highlight in the picture).
  xdotool mousemove --window "$WID" 320 470 || fail "xdotool mousemove failed"
  sleep 1
  xwd -root -silent >"$WORK/screen.xwd" || fail "xwd failed"
  window_geometry "$WID"
  python3 "$HERE/saves_shot_check.py" "$WORK/screen.xwd" "$X" "$Y" "$WIDTH" "$HEIGHT" "$@" || fail "$1 screen not shown as expected"
}

save_screen_case() {
  start_game
  wait_log '^frame 101,' 120
  find_window
  # A left press in flight opens the command menu; its rows are logged with their rectangles.
  hold_click 320 240 '^menu row 2 .*Save Game'
  local row x0 y0 x1 y1
  row=$(grep -E '^menu row 2 .*Save Game' "$LOG" | tail -1)
  read -r _ _ _ x0 y0 x1 y1 _ <<<"$row"
  hold_click $(((x0 + x1) / 2)) $(((y0 + y1) / 2)) '^save screen shown for profile 0$'
  shot save 0 "${SHOT_DIR:-$WORK}/saves_save_screen.png"
  # Slot 3: its button's middle at (470, 80 + 90 + 12); the save box's title field takes the keys.
  hold_click 470 182 '^save box opened for slot 3$'
  sleep 1
  xdotool type --window "$WID" --delay 80 "E2E RUN" || fail "xdotool type failed"
  xdotool key --window "$WID" Return || fail "xdotool key failed"
  wait_log '^save screen left with 1$' 30
  wait_log '^Main menu shown' 60
  [ -f "$WORK/game/save/player0.sg3" ] || fail "no save/player0.sg3"
  local title
  title=$(dd if="$WORK/game/save/player0.sg3" bs=1 skip=4 count=32 2>/dev/null | tr -d '\0')
  [ "$title" = "E2E RUN" ] || fail "slot title is '$title'"
  xdotool key --window "$WID" q || fail "xdotool key failed"
  wait_exit 60
  [ "$RC" -eq 0 ] || fail "exit code $RC"
}

profiles_case() {
  make_game
  profile_prepare "$WORK/game" quick:ALPHA 1
  profile_prepare "$WORK/game" quick:BRAVO 4
  touch "$WORK/game/save/player1.sg2" "$WORK/game/save/player4.sg0" "$WORK/game/save/player4.sg7"
  printf '[config]\nResolution=640x480\n[reserved]\nPlayerProfile=7\n' >"$WORK/game/kvlconfig.ini"
  NO_PROFILE=1 start_kvl "$WORK/game" -w -N -R -d 2
  wait_log '^profiles screen shown \(mode 1\)$' 120
  find_window
  shot profiles 0 "${SHOT_DIR:-$WORK}/saves_profiles.png"
  hold_click 165 212 '^profile row 4 chosen$'
  sleep 1
  hold_click 92 442 '^profiles screen choice 3 \(profile 4'
  wait_log '^profiles screen shown \(mode 1\)$' 30
  sleep 1
  ls "$WORK/game/save" >"$WORK/left.txt"
  grep -q '^player4\.' "$WORK/left.txt" && fail "profile 4 files left: $(tr '\n' ' ' <"$WORK/left.txt")"
  grep -qx 'player1.sgd' "$WORK/left.txt" || fail "profile 1 was touched"
  grep -qx 'player1.sg2' "$WORK/left.txt" || fail "profile 1's slot was touched"
  hold_click 232 442 '^profiles screen choice -1'
  wait_log '^Main menu shown' 60
  xdotool key --window "$WID" q || fail "xdotool key failed"
  wait_exit 60
  [ "$RC" -eq 0 ] || fail "exit code $RC"
}

case "$CASE" in
  save_screen) save_screen_case ;;
  profiles) profiles_case ;;
  *) fail "unknown case $CASE" ;;
esac
echo "PASS"
