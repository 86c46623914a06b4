#!/usr/bin/env bash
# Saved games and profiles in the real kvl.
#   save_screen: in flight the command menu's "Save Game" shows the save screen (slot buttons down
#     column 330, the profile's row at column 25); a slot, a title and Enter write
#     save/player0.sg<S> with that title, and the main menu shows.
#   profiles: with prepared profiles 1 and 4 and PlayerProfile naming neither, kvl -R shows the
#     profiles screen listing them; choosing profile 4 and delete removes its files only.
#   load: in flight the game is saved into slot 3 under a title; at the main menu L opens the
#     profiles screen (mode 0), where the profile itself is resumed (no slot) and flown on some game
#     minutes (Ctrl+Shift+T), then left and the game quit. A second run: L, the profile's row,
#     slot 3 and START load the slot: the flight frames run from the slot's game clock, earlier
#     than the one the profile's own file reached.
# Usage: saves_e2e.sh CASE KVL MKDATA DATA-DIR
set -uo pipefail
CASE="$1"; KVL="$2"; MKDATA="$3"; DATA="$4"
HERE="$(cd "$(dirname "$0")" && pwd)"
WORK="$(mktemp -d "${TMPDIR:-/tmp}/kvl_saves_e2e.XXXXXX")"
source "$HERE/e2e_game.sh"
source "$HERE/e2e_screens.sh"

# The screen judged by saves_shot_check.py (its arguments follow the window's place), with the
# pointer away from every button (no hover highlight in the picture): dumped again until the window
# shows it.
page_shot() {
  xdotool mousemove --window "$WID" 320 470 || fail "xdotool mousemove failed"
  window_geometry "$WID"
  shot_until screen python3 "$HERE/saves_shot_check.py" "$WORK/screen.xwd" "$X" "$Y" "$WIDTH" "$HEIGHT" "$@"
}

# A left press in flight opens the command menu (its rows are logged with their rectangles); its
# Save Game row opens the save screen.
open_save_screen() {
  hold_click 320 240 '^menu row 2 .*Save Game'
  local row x0 y0 x1 y1
  row=$(grep -E '^menu row 2 .*Save Game' "$LOG" | tail -1)
  read -r _ _ _ x0 y0 x1 y1 _ <<<"$row"
  hold_click $(((x0 + x1) / 2)) $(((y0 + y1) / 2)) '^save screen shown for profile 0$'
}

save_screen_case() {
  start_game
  wait_log '^frame 101,' 120
  find_window
  open_save_screen
  page_shot save 0 "${SHOT_DIR:-$WORK}/saves_save_screen.png"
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
  page_shot profiles 0 "${SHOT_DIR:-$WORK}/saves_profiles.png"
  hold_click 165 212 '^profile row 4 chosen$'
  sleep 1
  # The files go as the choice is taken, before the screen shows again.
  local shown
  shown=$(log_count '^profiles screen shown \(mode 1\)$')
  hold_click 92 442 '^profiles screen choice 3 \(profile 4'
  wait_log_more '^profiles screen shown \(mode 1\)$' "$shown" 30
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

# The game clock (ms) of the last flight frame line of the log, or of the first after the line
# matching $1 when given.
frame_clock() {
  if [ -n "${1:-}" ]; then
    sed -n "/$1/,\$p" "$LOG" | grep -oE '^frame [0-9]+, .*game clock [0-9]+ ms' | head -1 | grep -oE '[0-9]+ ms$' | grep -oE '^[0-9]+'
  else
    grep -oE '^frame [0-9]+, .*game clock [0-9]+ ms' "$LOG" | tail -1 | grep -oE '[0-9]+ ms$' | grep -oE '^[0-9]+'
  fi
}

# Waits up to $3 seconds for a log line matching $2 after the first line matching $1.
wait_after() {
  local from end=$((SECONDS + $3))
  from=$(sed -n "/$1/{=;q}" "$LOG")
  if [ -z "$from" ]; then
    log_watch "$1" "$3" && from=$(sed -n "/$1/{=;q}" "$LOG")
  fi
  if [ -n "$from" ] && [ "$SECONDS" -le "$end" ]; then
    log_watch "$2" $((end - SECONDS + 1)) 0 "$from" && return 0
  fi
  kill -0 "$APP_PID" 2>/dev/null || fail "the program ended while waiting for '$2' after '$1'"
  fail "no '$2' after '$1' within $3 s"
}

# L on the main menu until the profiles screen shows in mode 0; then the row of profile 0.
profiles_from_menu() {
  wait_log '^Main menu shown' 60
  key_until '^profiles screen shown \(mode 0\)$' l 40 0.5
  grep -q '^Main menu choice 38$' "$LOG" || fail "the menu did not log the L choice"
  sleep 1
  hold_click 165 92 '^profile row 0 chosen$'
  sleep 0.5
}

load_case() {
  start_game
  wait_log '^frame 101,' 120
  find_window
  open_save_screen
  local saved
  saved=$(frame_clock) || fail "no flight frame before the save"
  hold_click 470 182 '^save box opened for slot 3$'
  sleep 1
  xdotool type --window "$WID" --delay 80 "BEFORE" || fail "xdotool type failed"
  xdotool key --window "$WID" Return || fail "xdotool key failed"
  wait_log '^save screen left with 1$' 30
  [ -f "$WORK/game/save/player0.sg3" ] || fail "no save/player0.sg3"

  # The profile itself, resumed from the main menu, flies on: its own file moves past the slot.
  profiles_from_menu
  hold_click 162 442 '^profiles screen choice 1 \(profile 0, slot -1\)'
  wait_after '^profiles screen choice 1 ' '^frame 101,' 120
  # Each Ctrl+Shift+T the flight takes moves the game clock on a minute ("game minute N"); a
  # press a slow frame misses writes nothing and is made again. The clock reached shows in the
  # flight frame lines (one every 100 frames), waited for once ten minutes have been asked for.
  local frames minutes asked i target
  target=$((saved + 10 * 60000))
  asked=$(log_count '^game minute [0-9]+ ')
  for ((i = 0; i < 60; i++)); do
    [ "$(frame_clock)" -ge "$target" ] && break
    minutes=$(log_count '^game minute [0-9]+ ')
    frames=$(log_count '^frame ')
    xdotool keydown --window "$WID" ctrl+shift+t || fail "xdotool keydown failed"
    sleep 0.3
    xdotool keyup --window "$WID" ctrl+shift+t || fail "xdotool keyup failed"
    log_watch '^game minute [0-9]+ ' 10 "$minutes"
    [ "$(log_count '^game minute [0-9]+ ')" -ge $((asked + 10)) ] && log_watch '^frame ' 60 "$frames"
  done
  local flown
  flown=$(frame_clock)
  [ "$flown" -ge "$target" ] || fail "the resumed flight reached game clock $flown ms, not $target"
  # Leaving the flight and quitting from the main menu saves the profile. The log already holds
  # the first flight's end and the main menu: only the lines written from here on count.
  quit_game
  mv "$LOG" "$WORK/first.log"

  # The second run loads the slot: its world and clock, not the profile's later ones.
  start_kvl "$WORK/game" -w -N -d 2
  find_window
  profiles_from_menu
  hold_click 470 182 '^slot 3 chosen$'
  sleep 0.5
  hold_click 162 442 '^profiles screen choice 1 \(profile 0, slot 3\)'
  wait_log '^Loaded \.\\save\\player\.sav$' 120
  wait_after '^Loaded ' '^frame 101,' 120
  local loaded
  loaded=$(frame_clock '^Loaded ') || fail "no flight frame after the load"
  [ "$loaded" -lt "$flown" ] || fail "the loaded game runs at $loaded ms, not before the profile's $flown ms"
  [ "$loaded" -ge $((saved - 60000)) ] && [ "$loaded" -le $((saved + 120000)) ] ||
    fail "the loaded game runs at $loaded ms, not at the save's $saved ms"
  echo "saved at $saved ms, the profile flew to $flown ms, the slot loaded at $loaded ms"
  quit_game
}

case "$CASE" in
  save_screen) save_screen_case ;;
  load) load_case ;;
  profiles) profiles_case ;;
  *) fail "unknown case $CASE" ;;
esac
echo "PASS"
