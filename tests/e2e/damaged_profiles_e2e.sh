#!/usr/bin/env bash
# Damaged careers in the real kvl: nothing of a player's is deleted or overwritten because it
# could not be read, and the screen says what failed with which file.
#   rows: a fresh folder with profile 0's player file cut short (a saved game, a flight save and
#     a career log of its own beside it) and profile 1 whole. kvl -R shows the profiles screen
#     (mode 1): row 0 reads "<DAMAGED>" and keeps every file; a click on it names the file and the
#     reason under the rows and asks before a new career (N: nothing changes). EXIT, then the main
#     menu's L (mode 0): row 0's START asks again, Y and a name
#     start a new career on it that keeps its saved game and takes no earlier flight save; closing
#     the window saves the new career over the damaged file.
#   slots: profile 0 flies the quick start and quits; the next run resumes it through L: a slot
#     damaged in its record and one cut in its flight save are each named in a box on the profiles
#     screen, and the profile's own file is flown instead; both slots stay byte for byte. (After
#     the quick start a free row opens the new-career form: new_career_e2e.sh.)
#   flight: profile 0's player file cut by one byte (inside its flight save): kvl -R resumes the
#     career at its base's dock with a box naming the file, and the game does not end. Then, with
#     the cut file again, the main menu's L: the profiles screen saves the player it is entered
#     with but keeps the unreadable flight save in the file (same size, same last bytes), and
#     closing the window there writes nothing more (nothing was changed there).
#   unsaved: profile 0's player file made read-only while flying: leaving the flight keeps it
#     byte for byte, the main menu names it at its top left, and the game quits normally.
#   pictures: a damaged main-menu picture and HUD font are named with the reason; the game goes on.
#   tables: ASSETS.INI changed without signing, or another DataKey, stops the game at start with
#     the file and the reason, said once on standard error and once in the game log.
# Usage: damaged_profiles_e2e.sh CASE KVL MKDATA DATA-DIR
set -uo pipefail
CASE="$1"; KVL="$2"; MKDATA="$3"; DATA="$4"
HERE="$(cd "$(dirname "$0")" && pwd)"
WORK="$(mktemp -d "${TMPDIR:-/tmp}/kvl_damaged_e2e.XXXXXX")"
source "$HERE/e2e_game.sh"
SAVE="$WORK/game/save"

SLOT_X=470
BAR_Y=442

# Fails unless file $1 holds the same bytes as file $2.
same_bytes() {
  cmp -s "$1" "$2" || fail "$1 changed"
}

# A copy of file $1 as $2, to compare with later.
keep_copy() { cp "$1" "$2" || fail "cannot copy $1"; }

rows_case() {
  make_game
  printf '[config]\nResolution=640x480\n[reserved]\nPlayerProfile=0\n' >"$WORK/game/kvlconfig.ini"
  profile_prepare "$WORK/game" quick:ALPHA 1
  profile_prepare "$WORK/game" quick:DAMAGED 0
  # Profile 0: its file cut inside the player record; its own saved game (a whole copy), flight
  # save and career log.
  cp "$SAVE/player0.sgd" "$SAVE/player0.sg3"
  head -c 9000 "$SAVE/player0.sg3" >"$SAVE/player0.sgd"
  printf 'PROFILE ZERO WORLD' >"$SAVE/player.sav"
  printf 'PROFILE ZERO LOG\0' >"$SAVE/player.log"
  mkdir -p "$WORK/kept"
  for f in player0.sgd player0.sg3 player.sav player.log player1.sgd; do keep_copy "$SAVE/$f" "$WORK/kept/$f"; done

  NO_PROFILE=1 start_kvl "$WORK/game" -w -N -R -d 2
  # The refused file is named in a box before the profiles screen, and on standard error.
  wait_log '^message box: \.\\SAVE\\PLAYER0\.SGD: THE FILE ENDS INSIDE THE PLAYER RECORD \(THE FILE IS KEPT' 120
  grep -qF '.\save\player0.sgd: the file ends inside the player record (the file is kept as it is' "$WORK/err.txt" ||
    fail "the refusal is not on standard error"
  find_window
  answer '^message box closed$' space
  wait_log '^profiles screen shown \(mode 1\)$' 120
  grep -qF "profile row 0 shows '<DAMAGED>': .\\save\\player0.sgd: the file ends inside the player record" "$LOG" ||
    fail "row 0 is not listed as damaged with its reason"
  grep -q "^profiles screen: the career files of damaged profile 0 are kept$" "$LOG" || fail "the career files were not kept"
  for f in player0.sgd player0.sg3 player.sav player.log player1.sgd; do same_bytes "$SAVE/$f" "$WORK/kept/$f"; done

  # The row: its reason under the rows and the question before a new career; N changes nothing.
  hold_click "$PROFILE_X" "$(row_y 0)" '^message box: START A NEW CAREER ON THIS ROW\?'
  grep -qF 'profiles screen says: .\save\player0.sgd: the file ends inside the player record' "$LOG" ||
    fail "the screen did not name the file and the reason"
  grep -qF 'message box: .\SAVE\PLAYER0.SGD: THE FILE ENDS INSIDE THE PLAYER RECORD' "$LOG" ||
    fail "the question does not name the file"
  answer '^message box closed with no$' n
  if grep -q '^new career form shown$' "$LOG"; then fail "the form opened after N"; fi
  hold_click 232 "$BAR_Y" '^profiles screen choice -1'
  wait_log '^Main menu shown' 60
  for f in player0.sgd player0.sg3 player.sav player.log player1.sgd; do same_bytes "$SAVE/$f" "$WORK/kept/$f"; done

  # L: resuming. Row 0 takes the click (with no current profile left, the free rows would open
  # the new-career form: new_career_e2e.sh).
  key_until '^profiles screen shown \(mode 0\)$' l 40 0.5
  hold_click_more "$PROFILE_X" "$(row_y 0)" '^profile row 0 chosen$'
  local asked
  asked=$(log_count '^message box: START A NEW CAREER ON THIS ROW\?')
  hold_click 162 "$BAR_Y" '^profiles screen choice 1 \(profile 0, slot -1\)'
  wait_log_more '^message box: START A NEW CAREER ON THIS ROW\?' "$asked" 30
  answer '^message box closed with yes$' y
  wait_log '^profile 0 name edit started$' 30
  xdotool type --window "$WID" --delay 80 "NOVA" || fail "xdotool type failed"
  xdotool key --window "$WID" Return || fail "xdotool key failed"
  wait_log "^new career started: profile 0, 'NOVA'" 60
  same_bytes "$SAVE/player0.sg3" "$WORK/kept/player0.sg3"
  same_bytes "$SAVE/player1.sgd" "$WORK/kept/player1.sgd"
  [ -f "$SAVE/player.sav" ] && fail "profile 0's earlier flight save was kept for the new career"
  # Closing the window saves the new career: it replaces the damaged file, its saved game stays.
  python3 "$HERE/close_window.py" "$WID" >"$WORK/close.txt" 2>&1 || fail "could not close the window"
  wait_exit 120
  [ "$RC" -eq 0 ] || fail "exit code $RC"
  name=$(dd if="$SAVE/player0.sgd" bs=1 skip=36 count=28 2>/dev/null | tr -d '\0')
  [ "$name" = NOVA ] || fail "the new career was saved as '$name'"
  same_bytes "$SAVE/player0.sg3" "$WORK/kept/player0.sg3"
}

slots_case() {
  start_flight
  quit_game
  mv "$LOG" "$WORK/first.log"
  [ -f "$SAVE/player0.sgd" ] || fail "no player file after the first flight"
  # Slot 2 damaged in its record (its header whole), slot 3 cut by one byte in its flight save.
  local size
  size=$(stat -c %s "$SAVE/player0.sgd")
  head -c 20000 "$SAVE/player0.sgd" >"$SAVE/player0.sg2"
  head -c $((size - 1)) "$SAVE/player0.sgd" >"$SAVE/player0.sg3"
  mkdir -p "$WORK/kept"
  for f in player0.sg2 player0.sg3; do keep_copy "$SAVE/$f" "$WORK/kept/$f"; done

  start_kvl "$WORK/game" -w -N -d 2
  find_window
  local slot
  wait_log '^Main menu shown' 60
  for slot in 2 3; do
    # L until a new profiles screen shows (the run's earlier ones do not count).
    local shown i
    shown=$(log_count '^profiles screen shown \(mode 0\)$')
    for ((i = 0; i < 40; i++)); do
      [ "$(log_count '^profiles screen shown \(mode 0\)$')" -gt "$shown" ] && break
      xdotool key --window "$WID" l
      log_watch '^profiles screen shown \(mode 0\)$' 0.5 "$shown" && break
    done
    wait_log_more '^profiles screen shown \(mode 0\)$' "$shown" 10
    hold_click_more "$PROFILE_X" "$(row_y 0)" '^profile row 0 chosen$'
    hold_click "$SLOT_X" "$(row_y "$slot")" "^slot $slot chosen\$"
    flights=$(log_count '^frame 101,')
    hold_click 162 "$BAR_Y" "^profiles screen choice 1 \\(profile 0, slot $slot\\)"
    wait_log "^message box: SAVED GAME NOT LOADED: \\.\\\\SAVE\\\\PLAYER0\\.SG$slot: " 30
    answer '^message box closed$' space
    wait_log_more '^frame 101,' "$flights" 120
    leave_to_menu
    same_bytes "$SAVE/player0.sg$slot" "$WORK/kept/player0.sg$slot"
  done
  grep -q '^message box: SAVED GAME NOT LOADED: .*PLAYER0.SG2: THE FILE ENDS INSIDE' "$LOG" ||
    fail "slot 2's reason is not on the screen"
  grep -q '^message box: SAVED GAME NOT LOADED: .*PLAYER0.SG3: THE FLIGHT SAVE IN IT CANNOT BE READ' "$LOG" ||
    fail "slot 3's reason is not on the screen"
  [ "$(log_count "^message box: THE PROFILE'S OWN FILE IS TAKEN INSTEAD")" -eq 2 ] || fail "no fallback said"
  menu_quit
  for f in player0.sg2 player0.sg3; do same_bytes "$SAVE/$f" "$WORK/kept/$f"; done
}

flight_case() {
  start_flight
  quit_game
  mv "$LOG" "$WORK/first.log"
  local size
  size=$(stat -c %s "$SAVE/player0.sgd")
  head -c $((size - 1)) "$SAVE/player0.sgd" >"$WORK/cut.sgd"
  cp "$WORK/cut.sgd" "$SAVE/player0.sgd"
  start_kvl "$WORK/game" -w -N -R -d 2
  wait_log "^message box: \\.\\\\SAVE\\\\PLAYER0\\.SGD: THE FLIGHT SAVE IN IT CANNOT BE READ: IT ENDS INSIDE A RECORD" 120
  grep -q "player0.sgd: the flight save in it cannot be read" "$WORK/err.txt" || fail "not on standard error"
  grep -q "THE CAREER GOES ON DOCKED AT VIDEZOHQ" "$LOG" || fail "the message does not say where the career goes on"
  find_window
  same_bytes "$SAVE/player0.sgd" "$WORK/cut.sgd"
  [ -f "$SAVE/player.sav" ] && fail "a flight save was put back from the damaged file"
  answer '^message box closed$' space
  wait_log '^dock screen shown at VIDEZOHQ$' 60
  if grep -q 'Format Error' "$WORK/err.txt" "$LOG"; then fail "the damaged flight save was read"; fi
  python3 "$HERE/close_window.py" "$WID" >"$WORK/close.txt" 2>&1 || fail "could not close the window"
  wait_exit 120
  [ "$RC" -eq 0 ] || fail "exit code $RC"

  cp "$WORK/cut.sgd" "$SAVE/player0.sgd"
  mv "$LOG" "$WORK/second.log"
  start_kvl "$WORK/game" -w -N -d 2
  wait_log '^Main menu shown' 120
  find_window
  key_until '^profiles screen shown \(mode 0\)$' l 40 0.5
  keep_copy "$SAVE/player0.sgd" "$WORK/entered.sgd"
  [ "$(stat -c %s "$WORK/entered.sgd")" -eq "$(stat -c %s "$WORK/cut.sgd")" ] ||
    fail "the profiles screen dropped the flight save: $(stat -c %s "$WORK/cut.sgd") -> $(stat -c %s "$WORK/entered.sgd") bytes"
  cmp -s <(tail -c 30000 "$WORK/entered.sgd") <(tail -c 30000 "$WORK/cut.sgd") || fail "the flight save in the file changed"
  python3 "$HERE/close_window.py" "$WID" >"$WORK/close.txt" 2>&1 || fail "could not close the window"
  wait_exit 120
  [ "$RC" -eq 0 ] || fail "exit code $RC after closing on the profiles screen"
  same_bytes "$SAVE/player0.sgd" "$WORK/entered.sgd"
}

# A dump of the whole screen as $1 once the main menu has drawn its first frame more than $2 times
# (the menu's first frames the log held before the action that shows it again); the pointer rests
# away from the menu's buttons from the start.
screen_dump() {
  wait_log_more '^Main menu drawn$' "$2" 60
  xwd -root -silent >"$1" || fail "xwd failed"
}

unsaved_case() {
  make_game
  printf '[config]\nResolution=640x480\n' >"$WORK/game/kvlconfig.ini"
  profile_prepare "$WORK/game" quick 0
  start_kvl "$WORK/game" -w -N -d 2
  wait_log '^Main menu shown' 120
  find_window
  grep -q '^Main menu notice' "$LOG" && fail "a notice before anything failed"
  xdotool mousemove --window "$WID" 100 400 || fail "xdotool mousemove failed"
  screen_dump "$WORK/before.xwd" 0
  # L, profile 0, START: the flight.
  key_until '^profiles screen shown \(mode 0\)$' l 40 0.5
  hold_click "$PROFILE_X" "$(row_y 0)" '^profile row 0 chosen$'
  hold_click 162 "$BAR_Y" '^profiles screen choice 1 \(profile 0, slot -1\)'
  wait_log '^frame 101,' 120
  wait_launched
  chmod 444 "$SAVE/player0.sgd" "$WORK/game/kvlconfig.ini"
  cp "$SAVE/player0.sgd" "$WORK/before.sgd"
  cp "$WORK/game/kvlconfig.ini" "$WORK/before.ini"
  local drawn
  drawn=$(log_count '^Main menu drawn$')
  leave_to_menu
  wait_log '^Main menu notice: CAREER NOT SAVED: \.\\save\\player0\.sgd: the file is read-only$' 10
  grep -q '^CAREER NOT SAVED: .\\save\\player0.sgd: the file is read-only$' "$WORK/err.txt" || fail "not on standard error"
  # The settings file could not be written either: the menu says so beside the career.
  wait_log '^Main menu notice: SETTINGS NOT SAVED: .*kvlconfig\.ini: the file is read-only$' 10
  same_bytes "$SAVE/player0.sgd" "$WORK/before.sgd"
  same_bytes "$WORK/game/kvlconfig.ini" "$WORK/before.ini"
  # The main menu draws it at the top left, clear of its buttons.
  xdotool mousemove --window "$WID" 100 400 || fail "xdotool mousemove failed"
  screen_dump "$WORK/after.xwd" "$drawn"
  window_geometry "$WID"
  python3 "$HERE/notice_shot_check.py" "$WORK/before.xwd" "$WORK/after.xwd" "$X" "$Y" "$WIDTH" "$HEIGHT" \
    "${SHOT_DIR:-$WORK}/kvl_notice.png" >"$WORK/check.txt" 2>&1 || fail "the notice is not on the main menu: $(cat "$WORK/check.txt")"
  menu_quit
  same_bytes "$SAVE/player0.sgd" "$WORK/before.sgd"
  chmod 644 "$SAVE/player0.sgd"
}

# A damaged main-menu picture and HUD font are named with the reason on standard error and in
# the game log, and the game goes on without them.
pictures_case() {
  make_game
  printf '[config]\nResolution=640x480\n' >"$WORK/game/kvlconfig.ini"
  mkdir -p "$WORK/game/mods/reslib4"
  printf 'not a picture at all' >"$WORK/game/mods/reslib4/mmenu.tga"
  printf 'not a font' >"$WORK/game/MICROGBE.TTF"
  start_kvl "$WORK/game" -w -N -d 1
  wait_log '^mmenu.tga: damaged: it reads as no TGA, BMP or PCX picture$' 120
  grep -q '^mmenu.tga: damaged: it reads as no TGA, BMP or PCX picture$' "$WORK/err.txt" || fail "not on standard error"
  find_window
  key_until '^Main menu choice 23' i 40 0.5
  wait_log '^MICROGBE.TTF: ' 120
  grep -q '^MICROGBE.TTF: ' "$WORK/err.txt" || fail "the font's refusal is not on standard error"
  [ "$(grep -c '^MICROGBE.TTF: ' "$WORK/err.txt")" -eq 1 ] || fail "the font's refusal is told more than once"
  python3 "$HERE/close_window.py" "$WID" >"$WORK/close.txt" 2>&1 || fail "could not close the window"
  wait_exit 120
  [ "$RC" -eq 0 ] || fail "exit code $RC"
}

# ASSETS.INI changed by one character without signing it again, and the tables signed with
# another DataKey: the game stops at start with exit status 1, naming the file and the reason on
# standard error and in the game log (at level 1), before any quick start could fail on it.
tables_case() {
  make_game
  printf '[config]\nResolution=640x480\n' >"$WORK/game/kvlconfig.ini"
  mkdir -p "$WORK/game/mods/reslib1a"
  python3 - "$WORK/game/res/reslib1a.zip" "$WORK/game/mods/reslib1a/assets.ini" <<'PY' || fail "cannot change assets.ini"
import sys, zipfile
text = bytearray(zipfile.ZipFile(sys.argv[1]).read("assets.ini"))
at = text.index(b"CLASS", 40)
text[at] = ord("K")
open(sys.argv[2], "wb").write(text)
PY
  local why='ASSETS.INI: its signature line does not match its text'
  run_kvl "$WORK/game" -w -N -d 1
  [ "$RC" -eq 1 ] || fail "exit code $RC with a changed assets.ini"
  # Said once on standard error and once in the game log.
  [ "$(grep -c "$why" "$WORK/err.txt")" -eq 1 ] || fail "not once on standard error: $(tail -3 "$WORK/err.txt")"
  [ "$(grep -c "$why" "$LOG")" -eq 1 ] || fail "not once in the game log: $(grep "$why" "$LOG")"
  rm "$WORK/game/mods/reslib1a/assets.ini"
  sed -i 's/^\[setup\]$/[setup]\nDataKey=somebody else'"'"'s key/' "$WORK/game/kvlsetup.ini"
  grep -q '^DataKey=' "$WORK/game/kvlsetup.ini" || fail "no DataKey set"
  run_kvl "$WORK/game" -w -N -d 1
  [ "$RC" -eq 1 ] || fail "exit code $RC with another DataKey"
  grep -q "$why" "$WORK/err.txt" || fail "another DataKey not named on standard error"
  grep -q "$why" "$LOG" || fail "another DataKey not in the game log"
}

case "$CASE" in
  rows) rows_case ;;
  slots) slots_case ;;
  flight) flight_case ;;
  unsaved) unsaved_case ;;
  pictures) pictures_case ;;
  tables) tables_case ;;
  *) fail "unknown case $CASE" ;;
esac
echo "PASS"
