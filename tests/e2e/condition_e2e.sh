#!/usr/bin/env bash
# Hits change the management screens' condition line in the real kvl, in one flight. Aboard the
# sample carrier with HULL/ARMOR worn to 36 (profile "carrier:hull36@KESTRELZ": the last level
# rated GREEN; the hull stands at 36 per cent, so any hull hit takes it below) at Kestrel Post,
# where two Gammulan raiders lie in wait, with the game log at level 2:
# - the logistics computer (F1, Alt+L) draws the condition line GREEN ("condition line: GREEN");
#   Esc goes back to flight;
# - F1 shows the cockpit's forward view; '.' steps to the Kestrel marauder and Alt+/ (a debug
#   key) turns it on the player, then the Kestrel cutthroat (either left out when already
#   destroyed, as long as the other is on); Shift+[ turns the shields off
#   ("shield level 0 of N"). The shield control has no power in this profile, so the shield gains
#   a unit of charge a frame (whatever its setting), and every hit's shield share takes its charge
#   with it: the two raiders' guns take more than that, and their hits get past the shield;
# - the first hit past it takes HULL/ARMOR below 36 ("craft 0 system 63 damaged by D to L") and
#   rates the ship YELLOW ("ship condition YELLOW"); the logistics computer opened at once (the
#   world stands still while it shows) draws the condition line with the rating the hits left;
#   hostile_check.py judges the log;
# - a hit past the shield also damages one system drawn from the 64 the class fits: when that is
#   HULL/ARMOR itself (one hit in 64, before or with the hit that rates YELLOW), it takes the hull
#   from 36 or 35 to 0 and the carrier is lost ("player lost: ..."), as the game's rules say (the
#   raiders' hits can also end it while the shield is still being turned off). Then
#   there is no ship left to look at: the case closes the game and flies again from a fresh game
#   folder (the random numbers are seeded from the clock), at most four flights; the lost
#   flight's log stays beside it (lost-N.log);
# - its decks page lists deck 4 (S-DECK), where HULL/ARMOR stands on line 7, in the damaged colour.
# Usage: condition_e2e.sh KVL MKDATA DATA-DIR
set -uo pipefail
KVL="$1"; MKDATA="$2"; DATA="$3"
HERE="$(cd "$(dirname "$0")" && pwd)"
WORK="$(mktemp -d "${TMPDIR:-/tmp}/kvl_condition_e2e.XXXXXX")"
source "$HERE/e2e_game.sh"
# The two raiders lie in wait by Kestrel Post in this case's own copy of the sample data.
kestrel_raiders

# Alt+L at once after the hit: 0 when the logistics computer shows, 1 when the hit lost the
# carrier (its hull at 0 before the computer opened; the game then ends the flight).
logistix_open_or_lost() {
  local n lost shown; n=$(log_count '^logistix (destroyed )?shown$'); shown=$(log_count '^logistix shown$')
  xdotool key --window "$WID" alt+l || fail "xdotool key failed"
  # Up to 2 s for either line: the computer shown once more, or the loss.
  lost=$(log_count '^player lost: ')
  if [ "$lost" -gt 0 ] || log_watch '^logistix (destroyed )?shown$|^player lost: ' 2 $((n + lost)); then
    [ "$(log_count '^logistix (destroyed )?shown$')" -gt "$n" ] && return 0
    return 1
  fi
  if grep -qE '^craft 0 system 63 damaged by [0-9]+ to 0$' "$LOG"; then
    wait_log '^player lost: ' 60
    return 1
  fi
  logistix_open "$shown"
}

# One flight from a fresh game folder up to the logistics computer opened after the hit; status 1
# when the carrier was lost instead.
fly_until_hit() {
  rm -rf "$WORK/game"
  start_flight carrier:hull36@KESTRELZ
  logistix_open
  wait_log '^condition line: GREEN$' 10
  flight_back
  # The cockpit's forward view (F1), where Alt+L opens the logistics computer at once.
  forward_view
  raiders_on_shield_off || return 1
  # The screen as soon as the hit is logged: the raiders keep firing until it shows.
  drawn=$(log_count '^condition line: ')
  wait_log '^craft 0 system 63 damaged by [0-9]+ to ([0-9]|[12][0-9]|3[0-5])$' 300
  logistix_open_or_lost
}

for ((flight = 1; ; flight++)); do
  fly_until_hit && break
  grep -aE '^(craft 0 system 63|ship condition|player lost)' "$LOG"
  [ "$flight" -lt 4 ] || fail "the carrier was lost in each of $flight flights"
  echo "flight $flight: the carrier was lost before the computer opened; flying again"
  python3 "$HERE/close_window.py" "$WID" >"$WORK/close.txt" 2>&1 || fail "could not ask the window to close: $(cat "$WORK/close.txt")"
  wait_exit 60
  cp "$LOG" "$WORK/lost-$flight.log"
done
wait_log_more '^condition line: ' "$drawn" 10
grep -aE '^(craft 0 system|ship condition|condition line)' "$LOG"
python3 "$HERE/hostile_check.py" condition "$LOG" || fail "the condition line did not change with the hits"

# The decks page: deck 4 lists HULL/ARMOR (line 7) in the damaged colour.
shot() { xwd -root -silent >"$WORK/$1.xwd" || fail "xwd failed"; }
window_geometry "$WID"
lists=$(log_count '^decks: .* lists [0-9]+ systems$')
click_until 80 440 '^decks: category strip shown$'
click_until 105 225 '^decks: item strip of category 0 from 0$'
click_until 303 225 '^decks: item 3 of category 0 shown$'
wait_log_more '^decks: .* lists [0-9]+ systems$' "$lists" 10
# The page is looked at until it shows: the log names the list as it is made, before the frame
# that shows it.
for ((i = 0; i < 20; i++)); do
  shot deck4
  python3 "$HERE/hostile_check.py" row "$WORK/deck4.xwd" "$X" "$Y" "$WIDTH" "$HEIGHT" 7 && break
  sleep 0.5
done
[ "$i" -lt 20 ] || fail "deck 4 does not list HULL/ARMOR as damaged"

python3 "$HERE/close_window.py" "$WID" >"$WORK/close.txt" 2>&1 || fail "could not ask the window to close: $(cat "$WORK/close.txt")"
wait_exit 60
[ "$RC" -eq 0 ] || fail "exit code $RC"
echo "PASS"
