#!/usr/bin/env bash
# A new career after the quick start or a lost career, and the options screen's clicks and key
# bindings, as a player does them in the real kvl.
#   quick: profile 0 holds the quick start; the main menu's L lists the profiles and a click on
#     the free row 1 opens the new-career form (the row is chosen once).
#   lost: the quick start's pilot is lost (Ctrl+E); the commlink's EXIT ends the flight at the
#     main menu with no current profile (PlayerProfile=99), and no other career is taken for it;
#     L lists the profiles, the free row 1 opens the form; OK with a NAME of blanks is refused
#     ("ENTER A NAME"), and with a name it starts the career there.
#   instant: INSTANT with a career of the player's own current takes the first free row and leaves
#     the career's file as it was; with every row taken it asks, and N changes nothing.
#   load_exit: LOAD left with EXIT, Q, then kvl -R resumes the career where it was.
#   options: in flight, Alt+O; one short click on an arrow steps SOUND FX once; on FIRST PERSON,
#     CROUCH given V (CENTER VIEW's) is refused with CENTER VIEW's name (Esc answers the box only:
#     the screen stays), then moved with Y; one click on SAVE saves once and writes Crouch=V and
#     CenterView empty, and keeps the defaults that share a key (MoveUp=F, PitchLeft=SHIFT+W,
#     CameraPivot=P); with kvlconfig.ini read-only SAVE says "SETTINGS NOT SAVED: <file>: <reason>"
#     and the screen shows the file's value again.
# Usage: new_career_e2e.sh CASE KVL MKDATA DATA-DIR
set -uo pipefail
CASE="$1"; KVL="$2"; MKDATA="$3"; DATA="$4"
HERE="$(cd "$(dirname "$0")" && pwd)"
WORK="$(mktemp -d "${TMPDIR:-/tmp}/kvl_new_career_e2e.XXXXXX")"
source "$HERE/e2e_game.sh"
CONFIG="$WORK/game/kvlconfig.ini"

# Closes the window; kvl must end with exit code 0.
close_game() {
  python3 "$HERE/close_window.py" "$WID" >"$WORK/close.txt" 2>&1 || fail "could not close the window"
  wait_exit 120
  [ "$RC" -eq 0 ] || fail "exit code $RC"
}

quick_case() {
  make_game
  printf '[config]\nResolution=640x480\n[reserved]\nPlayerProfile=0\n' >"$CONFIG"
  profile_prepare "$WORK/game" quick 0
  start_kvl "$WORK/game" -w -N -d 2
  find_window
  wait_log '^Main menu shown' 120
  key_until '^profiles screen shown \(mode 0\)$' l 40 0.5
  grep -q '^profiles screen: free rows start new careers$' "$LOG" || fail "the quick start's profile offers no new career"
  click_until "$PROFILE_X" "$(row_y 1)" '^new career form shown$'
  sleep 1
  [ "$(log_count '^profile row 1 chosen$')" -eq 1 ] || fail "the row was chosen $(log_count '^profile row 1 chosen$') times"
  close_game
}

lost_case() {
  start_game quick
  wait_log '^frame 101,' 120
  find_window
  wait_launched
  # Ctrl+E: in the quick start the pilot is lost with the craft; the commlink's official message
  # tells it and its exit ends the flight at the main menu.
  key_until '^player lost: ' ctrl+e 10 1
  wait_log '^player lost: .*, status 2, commlink D$' 30
  wait_log '^commlink message page 5 shown$' 60
  click_until 135 445 '^flight_run\(\) ends with FlightState 2$'
  wait_log '^Main menu drawn' 60
  grep -qi '^PlayerProfile=99' "$CONFIG" || fail "PlayerProfile is not 99: $(grep -i '^PlayerProfile' "$CONFIG")"
  grep -q '^No current profile (99): the profiles screen$' "$LOG" || fail "no word of the missing current profile"
  if sed -n '/^player lost: /,$p' "$LOG" | grep -q '^Player 0 resumed'; then fail "profile 0 was resumed for the lost career"; fi
  # LOAD offers the free rows; row 1 opens the form and OK starts the career there.
  key_until '^profiles screen shown \(mode 0\)$' l 40 0.5
  grep -q '^profiles screen: free rows start new careers$' "$LOG" || fail "the lost career's folder offers no new career"
  click_until "$PROFILE_X" "$(row_y 1)" '^new career form shown$'
  xdotool mousemove --window "$WID" 300 460 || fail "xdotool mousemove failed"
  sleep 1
  # A NAME of three blanks is no name: OK is refused as for an empty one and starts nothing.
  xdotool type --window "$WID" --delay 80 "   " || fail "xdotool type failed"
  sleep 0.5
  hold_click 422 362 '^new career: OK refused: ENTER A NAME$'
  grep -q '^new career started' "$LOG" && fail "a name of blanks started a career"
  xdotool key --window "$WID" --delay 80 BackSpace BackSpace BackSpace || fail "xdotool key failed"
  xdotool type --window "$WID" --delay 80 "VEGA" || fail "xdotool type failed"
  sleep 0.5
  hold_click 422 362 '^new career started: profile 1, .VEGA.'
  wait_log '^roster screen shown$' 60
  grep -qi '^PlayerProfile=1$' "$CONFIG" || fail "PlayerProfile is not 1: $(grep -i '^PlayerProfile' "$CONFIG")"
  close_game
}

# A career of the player's own and the main menu's INSTANT: the quick start goes to the first free
# row and leaves the career's player file as it was; with every row taken the menu asks first, and
# N keeps the menu, the career and its row.
instant_case() {
  make_game
  printf '[config]\nResolution=640x480\n' >"$CONFIG"
  profile_prepare "$WORK/game" carrier 0
  cp "$WORK/game/save/player0.sgd" "$WORK/career.sgd"
  start_kvl "$WORK/game" -w -N -d 2
  find_window
  wait_log '^Main menu drawn' 120
  key_until '^Main menu choice 23' i 40 0.5
  wait_log '^quick start: profile 1 \(a free row\)$' 30
  grep -q '^quick start: the career of profile 0 is kept$' "$LOG" || fail "the career's keeping is not logged"
  wait_log '^frame 101,' 120
  wait_launched
  leave_to_menu
  cmp -s "$WORK/game/save/player0.sgd" "$WORK/career.sgd" || fail "the career's player file changed"
  [ -f "$WORK/game/save/player1.sgd" ] || fail "the quick start was not saved to the free row 1"
  grep -qi '^PlayerProfile=1$' "$CONFIG" || fail "PlayerProfile is not 1: $(grep -i '^PlayerProfile' "$CONFIG")"
  menu_quit

  # Every row taken, the career current again: INSTANT asks, N keeps it all.
  mv "$LOG" "$WORK/first.log"
  profile_prepare "$WORK/game" quick 2 3 4 5 6 7 8 9
  sed -i 's/^PlayerProfile=.*/PlayerProfile=0/I' "$CONFIG"
  (cd "$WORK/game/save" && md5sum player?.sgd) >"$WORK/rows.md5"
  start_kvl "$WORK/game" -w -N -d 2
  find_window
  wait_log '^Main menu drawn' 120
  key_until '^Main menu question: ' i 40 0.5
  grep -qxF 'Main menu question: START A QUICK GAME OVER THE CAREER OF COMMANDER? Y: YES N: NO' "$LOG" ||
    fail "the question: $(grep '^Main menu question' "$LOG")"
  # The menu is drawn again once the question is answered: one more time than before N.
  local drawn
  drawn=$(log_count '^Main menu drawn')
  key_until '^Main menu answer: no$' n 20 0.5
  wait_log_more '^Main menu drawn' "$drawn" 30
  if grep -qE '^(quick start: |Loading start region)' "$LOG"; then fail "N started the quick start"; fi
  (cd "$WORK/game/save" && md5sum -c --quiet "$WORK/rows.md5") || fail "a player file changed"
  cmp -s "$WORK/game/save/player0.sgd" "$WORK/career.sgd" || fail "the career's player file changed"
  grep -qi '^PlayerProfile=0$' "$CONFIG" || fail "PlayerProfile is not 0: $(grep -i '^PlayerProfile' "$CONFIG")"
  menu_quit
}

# The main menu's LOAD left with EXIT, then Q: the next -R resumes the career where it was, not
# on the profiles screen.
load_exit_case() {
  make_game
  printf '[config]\nResolution=640x480\n' >"$CONFIG"
  profile_prepare "$WORK/game" carrier 0
  start_kvl "$WORK/game" -w -N -d 2
  find_window
  wait_log '^Main menu drawn' 120
  local resumed
  resumed=$(grep -m1 -oE "^Player 0 resumed: .*, return screen [0-9]+$" "$LOG")
  [ -n "$resumed" ] || fail "the career was not resumed"
  key_until '^profiles screen shown \(mode 0\)$' l 40 0.5
  local menus
  menus=$(log_count '^Main menu drawn')
  hold_click 232 442 '^profiles screen choice -1'
  wait_log_more '^Main menu drawn' "$menus" 60
  menu_quit
  mv "$LOG" "$WORK/first.log"
  start_kvl "$WORK/game" -w -N -R -d 2
  find_window
  wait_log '^Player 0 resumed: ' 120
  grep -qxF "$resumed" "$LOG" || fail "resumed as '$(grep -m1 '^Player 0 resumed' "$LOG")', not as '$resumed'"
  wait_log '^frame 101,' 120
  if grep -q '^profiles screen shown' "$LOG"; then fail "-R opened the profiles screen"; fi
  close_game
}

# Clicks CROUCH (FIRST PERSON entry 13, row 80 + 18 x 13) and presses V for it.
crouch_gets_v() {
  local asked
  asked=$(log_count '^message box: V IS BOUND TO CENTER VIEW\.$')
  click_until 300 320 '^options: capture for CROUCH$' 10 4
  sleep 0.5
  xdotool key --window "$WID" v || fail "xdotool key failed"
  wait_log_more '^message box: V IS BOUND TO CENTER VIEW\.$' "$asked" 30
}

options_case() {
  start_flight
  xdotool mousemove --window "$WID" 600 300 || fail "xdotool mousemove failed"
  key_until '^options page shown$' alt+o 20 1
  sleep 0.5
  # One short click on SOUND FX's right arrow: one step.
  click_until 226 87 '^options: Effects shows OFF$' 10 4
  sleep 1.5
  [ "$(log_count '^options: Effects shows ')" -eq 1 ] || fail "one click stepped $(log_count '^options: Effects shows ') times"
  # BINDINGS, then the FIRST PERSON page button.
  click_until 92 443 '^options bindings shown$'
  click_until 510 105 '^options bindings page 1$'
  # CROUCH given V: refused with CENTER VIEW's name; Esc answers the box and the screen stays.
  crouch_gets_v
  answer '^message box closed with no$' Escape
  wait_log '^options: V refused for CROUCH: bound to CENTER VIEW$' 10
  sleep 1
  if grep -q '^options left with' "$LOG"; then fail "the Esc that answered the box also left the screen"; fi
  # Again, and Y moves it.
  crouch_gets_v
  answer '^message box closed with yes$' y
  wait_log '^options: V moved from CENTER VIEW to CROUCH$' 10
  # One click on SAVE saves once.
  click_until 266 443 '^options saved$' 10 4
  sleep 1.5
  [ "$(log_count '^options saved$')" -eq 1 ] || fail "SAVE saved $(log_count '^options saved$') times"
  local key want
  for want in Crouch=V CenterView= MoveUp=F PitchLeft=SHIFT+W CameraPivot=P Hover=F Run=SHIFT+W TDU=P Effects=FALSE; do
    key="${want%%=*}"
    grep -qix "$want" "$CONFIG" || fail "kvlconfig.ini has $(grep -i "^$key=" "$CONFIG" | tr '\n' ' ') for $want"
  done
  # A read-only kvlconfig.ini: SAVE says so with the file and the reason, and the screen shows
  # the file's value again (SOUND FX OFF, as saved).
  chmod 444 "$CONFIG"
  cp "$CONFIG" "$WORK/config.kept"
  click_until 180 443 '^options page shown$' 10 4
  sleep 0.5
  click_until 226 87 '^options: Effects shows ON$' 10 4
  click_until 266 443 '^message box: SETTINGS NOT SAVED: .*KVLCONFIG\.INI: THE FILE IS READ-ONLY$' 10 4
  grep -q '^options not saved: .*kvlconfig.ini: the file is read-only$' "$LOG" || fail "the log does not name the file"
  answer '^message box closed$' space
  cmp -s "$CONFIG" "$WORK/config.kept" || fail "the read-only file changed"
  wait_log '^options page shows the file: Effects OFF$' 10
  chmod 644 "$CONFIG"
  close_game
}

case "$CASE" in
  quick) quick_case ;;
  lost) lost_case ;;
  instant) instant_case ;;
  load_exit) load_exit_case ;;
  options) options_case ;;
  *) fail "unknown case $CASE" ;;
esac
echo "PASS"
