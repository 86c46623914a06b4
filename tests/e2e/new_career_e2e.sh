#!/usr/bin/env bash
# A new career after the quick start or a lost career, and the options screen's clicks and key
# bindings, as a player does them in the real kvl.
#   quick: profile 0 holds the quick start; the main menu's L lists the profiles and a click on
#     the free row 1 opens the new-career form (the row is chosen once).
#   lost: no current profile (PlayerProfile=99, as a lost career leaves it) beside profile 0's
#     career: kvl -R resumes nothing and shows the profiles screen for a new career; the free row
#     2 opens the form; the setting stays 99.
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
  make_game
  printf '[config]\nResolution=640x480\n' >"$CONFIG"
  profile_prepare "$WORK/game" quick 0
  # The writer makes its profile the current one; a lost career leaves none.
  sed -i 's/^PlayerProfile=.*/PlayerProfile=99/I' "$CONFIG"
  grep -qx 'PlayerProfile=99' "$CONFIG" || fail "PlayerProfile not set to 99: $(grep -i '^PlayerProfile' "$CONFIG")"
  NO_PROFILE=1 start_kvl "$WORK/game" -w -N -R -d 2
  wait_log '^profiles screen shown \(mode 1\)$' 120
  find_window
  grep -q '^No current profile (99): the profiles screen$' "$LOG" || fail "no word of the missing current profile"
  if grep -q '^Player 0 resumed' "$LOG"; then fail "profile 0 was resumed for the lost career"; fi
  click_until "$PROFILE_X" "$(row_y 2)" '^new career form shown$'
  grep -qi '^PlayerProfile=99' "$CONFIG" || fail "PlayerProfile is not 99: $(grep -i '^PlayerProfile' "$CONFIG")"
  close_game
}

# Waits until the log holds the line (an extended pattern) at least $2 times.
wait_count() {
  local i
  for i in $(seq 1 600); do
    [ "$(log_count "$1")" -ge "$2" ] && return 0
    sleep 0.1
  done
  fail "'$1' not seen $2 times"
}

# Clicks CROUCH (FIRST PERSON entry 13, row 80 + 18 x 13) and presses V for it.
crouch_gets_v() {
  local asked captures
  asked=$(log_count '^message box: V IS BOUND TO CENTER VIEW\.$')
  captures=$(log_count '^options: capture for CROUCH$')
  click_once 300 320
  wait_log_more '^options: capture for CROUCH$' "$captures" 30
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
  click_once 226 87
  wait_count '^options: Effects shows OFF$' 1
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
  click_once 266 443
  wait_count '^options saved$' 1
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
  local shown
  shown=$(log_count '^options page shown$')
  click_once 180 443
  wait_log_more '^options page shown$' "$shown" 30
  sleep 0.5
  click_once 226 87
  wait_count '^options: Effects shows ON$' 1
  click_once 266 443
  wait_log '^message box: SETTINGS NOT SAVED: .*KVLCONFIG\.INI: THE FILE IS READ-ONLY$' 30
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
  options) options_case ;;
  *) fail "unknown case $CASE" ;;
esac
echo "PASS"
