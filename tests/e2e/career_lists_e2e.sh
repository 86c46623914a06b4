#!/usr/bin/env bash
# The new-career form's lists picked with the mouse as a player picks them, in the real kvl: the
# pointer rests on a choice's arrow (its list opens beside it), crosses into the list, goes down to
# a line and clicks. Caste EARTHCOM, career PLANETARY SUPPORT PILOT, the base BRISK FORT and the
# ship WASP are chosen that way (none of them the form's first choice); every value ends before its
# arrow. The new player has them (the log, kvlconfig.ini), and starts docked at the starbase with
# the fighter: Esc from the roster shows the dock screen, whose LOGISTICS opens the decks page of
# the fighter with its power charge's figure beside its gauge. A window close ends the game with 0.
# CASE "on_foot": the form's MOBILE INFANTRY MARINE (no ship of its own) at BRISK FORT; LAUNCH on
# the dock screen leaves the base on foot (the person's HUD is drawn), game minutes pass, and the
# flight left by Alt+Q and resumed by -R is on foot again, without a second launch.
# Usage: career_lists_e2e.sh KVL MKDATA DATA-DIR [CASE]
set -uo pipefail
KVL="$1"; MKDATA="$2"; DATA="$3"; CASE="${4:-lists}"
HERE="$(cd "$(dirname "$0")" && pwd)"
WORK="$(mktemp -d "${TMPDIR:-/tmp}/kvl_career_lists_e2e.XXXXXX")"
source "$HERE/e2e_game.sh"
source "$HERE/e2e_screens.sh"

# Moves the pointer away from the form's arrows (they open their lists on hover).
away() { xdotool mousemove --window "$WID" 100 460 || fail "xdotool mousemove failed"; }

# Picks line ITEM (from 0) of the list of form line LINE (field FIELD): rests on the arrow
# (column 276, row 85 + 20 x LINE) until the list opens, crosses the gap right of the arrow, goes
# to the line and clicks it; waits for the field's change. The list opens at the arrow's top; its
# lines begin under two corner heights (8 rows each in the sample) and are 15 rows apart.
pick() {
  local line="$1" item="$2" field="$3" opened changed top row i
  top=$((85 + 20 * line))
  row=$((top + 16 + 15 * item + 7))
  changed=$(log_count "^new career: field $field changed")
  for ((i = 0; i < 5; i++)); do
    opened=$(log_count "^new career: list of field $field opened")
    away
    sleep 0.3
    xdotool mousemove --window "$WID" 284 $((top + 6)) || fail "xdotool mousemove failed"
    log_watch "^new career: list of field $field opened" 10 "$opened" || continue
    xdotool mousemove --window "$WID" 293 $((top + 8)) || fail "xdotool mousemove failed"
    sleep 0.05
    xdotool mousemove --window "$WID" 300 "$row" || fail "xdotool mousemove failed"
    sleep 0.05
    xdotool mousemove --window "$WID" 320 "$row" || fail "xdotool mousemove failed"
    sleep 0.3
    xdotool mousedown 1; sleep 0.15; xdotool mouseup 1
    log_watch "^new career: field $field changed" 10 "$changed" && { away; return 0; }
  done
  fail "line $item of the list of field $field was not picked"
}

new_career_form
wait_log '^new career: field -1 changed \(caste 2, career 0, ' 10
if [ "$CASE" = on_foot ]; then
  pick 4 3 3    # career: MOBILE INFANTRY MARINE
  xdotool type --window "$WID" --delay 80 "ROOK" || fail "xdotool type failed"
  sleep 0.5
  hold_click 422 362 '^new career started: profile 0, .ROOK.'
  grep -qE "^new career started: profile 0, 'ROOK', career 3, base BRISK FORT, asset NONE, vehicle kind 4$" "$LOG" ||
    fail "the career started is not the one picked: $(grep '^new career started' "$LOG")"
  wait_log '^roster screen shown$' 60
  xdotool key --window "$WID" Escape || fail "xdotool key failed"
  wait_log '^dock screen shown at BRISK FORT$' 120
  click_until 590 457 "^Launch from station : 'BRISK FORT'$" 10
  wait_log '^person item groups drawn: ' 60
  grep -q '^No craft for class' "$LOG" && fail "no craft: $(grep '^No craft for class' "$LOG")"
  # Game minutes pass on foot (the debug time step, Ctrl+Shift+T with the log open).
  key_until '^game minute [0-9]+ ' ctrl+shift+t 20 1
  key_until '^game minute [0-9]+ ' ctrl+shift+t 20 1
  quit_game
  mv "$LOG" "$WORK/first.log"
  start_kvl "$WORK/game" -w -N -R -d 2
  find_window
  wait_log '^person item groups drawn: ' 120
  grep -q '^Launch from station' "$LOG" && fail "the resumed flight launched again"
  quit_game
  echo "PASS"
  exit 0
fi
pick 3 0 2    # caste: EARTHCOM
wait_log '^new career: field 2 changed \(caste 0, career 0, ' 10
pick 4 1 3    # career: PLANETARY SUPPORT PILOT
wait_log '^new career: field 3 changed \(caste 0, career 1, 1 bases, 2 classes\)$' 10
pick 5 0 4    # launch base: BRISK FORT
pick 6 1 5    # asset class: WASP, the second of HORNET and WASP
window_geometry "$WID"
shot_until form python3 "$HERE/career_shot_check.py" arrows "$WORK/form.xwd" "$X" "$Y" "$WIDTH" "$HEIGHT" \
  "${SHOT_DIR:-$WORK}/career_lists_form.png"

xdotool type --window "$WID" --delay 80 "NOVA" || fail "xdotool type failed"
sleep 0.5
hold_click 422 362 '^new career started: profile 0, .NOVA.'
grep -qE "^new career started: profile 0, 'NOVA', career 1, base BRISK FORT, asset WASP, vehicle kind 1$" "$LOG" ||
  fail "the career started is not the one picked: $(grep '^new career started' "$LOG")"
wait_log '^roster screen shown$' 60
CONFIG="$WORK/game/kvlconfig.ini"
for key in 'Caste=EARTHCOM' 'Career=PLANETARY SUPPORT PILOT' 'PrimaryLaunchBase=BRISK FORT' 'AssetClass=WASP'; do
  grep -qx "$key" "$CONFIG" || fail "kvlconfig.ini has no $key"
done

# Back to flight from the roster: the career starts docked at the starbase.
xdotool key --window "$WID" Escape || fail "xdotool key failed"
wait_log '^dock screen shown at BRISK FORT$' 120
click_until 590 425 '^logistix shown$'
click_until 80 443 '^decks: item 0 of category 1 shown$'
shot_until fighter python3 "$HERE/logistix_shot_check.py" vehicle "$WORK/fighter.xwd" "$X" "$Y" "$WIDTH" "$HEIGHT" \
  "${SHOT_DIR:-$WORK}/career_lists_fighter.png"

python3 "$HERE/close_window.py" "$WID" >"$WORK/close.txt" 2>&1 || fail "could not ask the window to close: $(cat "$WORK/close.txt")"
wait_exit 60
[ "$RC" -eq 0 ] || fail "exit code $RC"
echo "PASS"
