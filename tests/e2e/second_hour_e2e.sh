#!/usr/bin/env bash
# A player's second hour in the real kvl (log level 2), one case a run:
# - quick_start_again: a quick start from the main menu flies, its first watch earns the Star of
#   Merit, the navigation computer names the current location (XC1/HELIOS MINOR) and the trade
#   computer prices the headquarters' market; the flight is left for the main menu, where a second
#   quick start in the same folder begins the scenario anew: the start region is loaded and the
#   craft launched again, the game clock starts over at the first game minute, the medal comes
#   again, and the roster counts one medal and names the craft out in the region, not docked;
# - craft_lost: the quick-start pilot starting in Helios Minor, where the raiders of the briefing
#   come in by the gates, is shot down: the commlink's official message tells that the commander
#   was killed in action, and its exit ends the flight back at the main menu;
# - carrier_fight: a new career through the profiles screen's form with the default choices
#   (a Terran military commander on the KORVANE at Vanta Ring, no asset name typed) takes the
#   class's name for its ship, launches from the station, and the raiders of the Vanta lane fire
#   on the carrier; the commander lowers its shield (its full shield takes a raider's shots
#   whole), and once a hit has lowered one of the systems the decks list and the shield is up
#   again, the logistics computer lists it on its deck, its repair is ordered with an engineer on
#   the job, and time moved on (Ctrl+Shift+T) raises it again.
# Usage: second_hour_e2e.sh CASE KVL MKDATA DATA-DIR
set -uo pipefail
CASE="$1"; KVL="$2"; MKDATA="$3"; DATA="$4"
HERE="$(cd "$(dirname "$0")" && pwd)"
WORK="$(mktemp -d "${TMPDIR:-/tmp}/kvl_second_hour_e2e.XXXXXX")"
source "$HERE/e2e_game.sh"

# Opens the icon bar (its tab at rows 24-50, columns 452-564) and picks entry $1 (rows 61 + 19 x
# $1 on) until one more line than before matches $2.
bar_pick() {
  local entry="$1" shown="$2" n i j
  n=$(log_count "$shown")
  for ((i = 0; i < 8; i++)); do
    [ "$(log_count "$shown")" -gt "$n" ] && return 0
    xdotool mousemove --window "$WID" 508 37 || fail "xdotool mousemove failed"
    sleep 1.5
    xdotool mousemove --window "$WID" 508 $((70 + 19 * entry)) || fail "xdotool mousemove failed"
    sleep 0.8
    xdotool mousedown 1; sleep 0.3; xdotool mouseup 1
    log_watch "$shown" 4 "$n" && return 0
    xdotool mousemove --window "$WID" 100 400 || fail "xdotool mousemove failed"
    sleep 0.3
  done
  wait_log_more "$shown" "$n" 30
}

# The main menu's quick start, once more than before.
menu_quick_start() { hold_click_more 512 331 '^Main menu choice 23'; }

quick_start_again_case() {
  make_game
  printf '[config]\nResolution=640x480\n' >"$WORK/game/kvlconfig.ini"
  start_kvl "$WORK/game" -w -N -d 2
  find_window
  wait_log '^Main menu shown at 640x480' 60
  menu_quick_start
  wait_log '^frame 101,' 120
  wait_launched
  wait_log '^crew message 0: You have been awarded the STAR OF MERIT\.$' 150
  # The screens from the roster: the navigation computer (the bar's second entry in flight) names
  # the current location; F4 then the trade computer, with the headquarters' prices.
  key_until '^roster screen shown$' alt+r 10 1
  bar_pick 1 '^navitron shown at '
  wait_log '^navitron: current location XC1$' 10
  grep -q '^navitron: mark XC1 at ' "$LOG" || fail "the galaxy map shows no mark at the current location"
  key_hold_until F4 '^trade page shown$' 30
  grep -aE '^trade: row [0-9]+ item [0-9]+ base [1-9]' "$LOG" >/dev/null || fail "the headquarters' market holds no stock"
  ! grep -q "^location_resolve: no planet named" "$LOG" || fail "a screen found no planet: $(grep -m1 '^location_resolve' "$LOG")"
  flight_back
  leave_to_menu

  # The second quick start in the same folder.
  local loads launches minutes medals
  loads=$(log_count '^Loading start region$')
  launches=$(log_count "^Launch from station : 'VIDEZOHQ'$")
  minutes=$(log_count '^game minute 5406541 ')
  medals=$(log_count '^crew message 0: You have been awarded the STAR OF MERIT\.$')
  menu_quick_start
  wait_log_more '^Loading start region$' "$loads" 120
  wait_log_more "^Launch from station : 'VIDEZOHQ'$" "$launches" 60
  wait_log_more '^game minute 5406541 ' "$minutes" 150
  wait_log_more '^crew message 0: You have been awarded the STAR OF MERIT\.$' "$medals" 30
  local rosters i; rosters=$(log_count '^roster medals: STAR OF MERIT ')
  for ((i = 0; i < 10; i++)); do
    [ "$(log_count '^roster medals: STAR OF MERIT ')" -gt "$rosters" ] && break
    xdotool key --window "$WID" alt+r
    log_watch '^roster medals: STAR OF MERIT ' 1 "$rosters" && break
  done
  wait_log_more '^roster medals: STAR OF MERIT ' "$rosters" 30
  grep -a '^roster medals: STAR OF MERIT ' "$LOG" | tail -1 | grep -q ' 1$' || fail "the roster does not count one medal"
  grep -a '^roster statistics: LAUNCH STATUS ' "$LOG" | tail -1 | grep -q 'IN XC1 REGION$' ||
    fail "the roster's launch status: $(grep -a '^roster statistics: LAUNCH STATUS ' "$LOG" | tail -1)"
  python3 "$HERE/close_window.py" "$WID" >"$WORK/close.txt" 2>&1 || fail "could not ask the window to close: $(cat "$WORK/close.txt")"
  wait_exit 60
  [ "$RC" -eq 0 ] || fail "exit code $RC"
}

craft_lost_case() {
  start_game "quick@HELIOS MINORZ"
  wait_log '^frame 101,' 120
  find_window
  wait_log '^[0-9]+ unit hit on FC-1 by TER/INS .*raider$' 300
  wait_log '^FC-1 destroyed by TER/INS .*raider$' 300
  wait_log '^player lost: .*, status 2, commlink D$' 30
  wait_log '^commlink message page 5 shown$' 60
  grep -q '^flight_run() ends' "$LOG" && fail "the flight ended before the message was read"
  # The message page's exit (rows 430-460, columns 50-220) ends the flight.
  click_until 135 445 '^flight_run\(\) ends with FlightState 2$'
  wait_log '^Main menu shown' 60
  python3 "$HERE/close_window.py" "$WID" >"$WORK/close.txt" 2>&1 || fail "could not ask the window to close: $(cat "$WORK/close.txt")"
  wait_exit 60
  [ "$RC" -eq 0 ] || fail "exit code $RC"
}

# On the logistics computer: the decks page of system $1's deck (deck 1 holds systems 0..11,
# deck 2 12..22), its row, and the parts panel's repair button (below the replacement unit's line),
# pressed until the status panel shows with a commencement time. Status 1 when the button does not
# answer: it is dark (the system is destroyed, or none of the parts it needs is aboard).
repair_ordered() {
  local system="$1" deck line x n i
  if [ "$system" -lt 12 ]; then deck=0 line=$system x=105; else deck=1 line=$((system - 12)) x=171; fi
  n=$(log_count '^decks: .* lists [0-9]+ systems$')
  click_until 80 440 '^decks: category strip shown$'
  click_until 105 225 '^decks: item strip of category 0 from 0$'
  click_until "$x" 225 "^decks: item $deck of category 0 shown\$"
  wait_log_more '^decks: .* lists [0-9]+ systems$' "$n" 10
  click_until 400 $((80 + 17 * line)) "^decks: parts panel of system $system\$"
  n=$(log_count "^decks: status panel of system $system, commenced ")
  for ((i = 0; i < 3; i++)); do
    click_once 100 286
    log_watch "^decks: status panel of system $system, commenced " 4 "$n" && return 0
  done
  log_more_than "^decks: status panel of system $system, commenced " "$n"
}

carrier_fight_case() {
  new_career_form
  xdotool type --window "$WID" --delay 80 "VEGA" || fail "xdotool type failed"
  sleep 0.5
  hold_click 422 362 '^new career started: profile 0, .VEGA.'
  grep -qE '^new career started: profile 0, .VEGA., career 0, base VANTA RING, asset KORVANE, vehicle kind 0$' "$LOG" ||
    fail "the default career: $(grep '^new career started' "$LOG")"
  wait_log '^roster statistics: ASSET NAME ' 60
  grep -q '^roster statistics: ASSET NAME GCV-KORVANE$' "$LOG" ||
    fail "the unnamed carrier: $(grep '^roster statistics: ASSET NAME ' "$LOG")"
  xdotool mousemove --window "$WID" 100 400 || fail "xdotool mousemove failed"
  sleep 1
  # The bar's FLIGHT entry leads to the station; its second button launches the carrier.
  bar_pick 0 '^dock screen shown at VANTA RING$'
  click_until 590 457 '^dock screen left with 10$'
  wait_log '^frame 101,' 120
  wait_launched
  # The raiders come from the lane gate and fire on the carrier; a hit lowers a system of the
  # decks' lists (deck 1 holds systems 0..11, deck 2 12..22).
  wait_log '^[0-9]+ unit hit on GCV-KORVANE by GAM/RAI Vanta (reaver|corsair)$' 400
  # The carrier's shield at full takes every shot of the raiders' guns whole, and what recharges
  # it keeps it well above a shot's 90 units: only a raider that rams the carrier (a collision
  # passes the shield) would reach the systems, and whether one does in a few minutes is chance.
  # So the commander drops the shield (Shift+[) and raises it again (Shift+]) once a hit is in.
  # The hits go on until the logistics computer opens (the world stands while a management screen
  # is up), and a second hit on the same system can destroy it (below 15), when only a replacement
  # is offered, or a hit may need parts the ship does not carry: the repair button then stays
  # dark. So the systems hit are tried in the order they were hit, each that the hits left at 15
  # or above and not tried before, until one's repair is ordered; when none can be, the shield goes
  # down again for more hits (three times at most).
  local grid='^craft 0 system ([0-9]|1[0-9]|2[0-2]) damaged by [0-9]+ to [0-9]?[0-9]$'
  local system="" tried=" " round candidate
  for ((round = 0; round < 3; round++)); do
    local hits
    hits=$(log_count "$grid")
    key_until '^shield level 0 of [0-9]+$' shift+bracketleft 20 0.5
    wait_log_more "$grid" "$hits" 300
    key_until '^shield level [1-9][0-9]* of [0-9]+$' shift+bracketright 20 0.5
    for candidate in $(grep -aE "$grid" "$LOG" | awk '{ if (!($4 in last)) order[n++] = $4; last[$4] = $NF }
        END { for (i = 0; i < n; i++) if (last[order[i]] >= 15) print order[i] }'); do
      [[ "$tried" == *" $candidate "* ]] && continue
      tried="$tried$candidate "
      logistix_open_now
      if repair_ordered "$candidate"; then
        system=$candidate
        break 2
      fi
      echo "system $candidate: its repair cannot be ordered"
      flight_back
    done
  done
  [ -n "$system" ] || fail "in 3 rounds of hits no system of the decks' lists could be repaired"
  grep -aE "^craft 0 system $system damaged by " "$LOG"
  # The level the last hit left, as the repair starts from it.
  local level
  level=$(grep -aE "^craft 0 system $system damaged by " "$LOG" | tail -1 | awk '{print $NF}')
  grep -q "^decks: repair mode 1 ordered on system $system\$" "$LOG" || fail "no repair ordered on system $system"
  # An engineer on the job: the status panel's arrow beside ASSIGNED.
  click_until 311 334 "^decks: workers \+1 on system $system\$"
  # Time moves on five steps (a game minute) a press until the engineers raise the system.
  local i
  for ((i = 0; i < 120; i++)); do
    grep -qE "^ship system $system repaired to " "$LOG" && break
    xdotool key --window "$WID" ctrl+shift+t
    log_watch "^ship system $system repaired to " 0.5 && break
  done
  wait_log "^ship system $system repaired to " 30
  local repaired
  repaired=$(grep -aE "^ship system $system repaired to " "$LOG" | tail -1 | awk '{print $NF}')
  [ "$repaired" -gt "$level" ] || fail "system $system repaired to $repaired, not above $level"
  python3 "$HERE/close_window.py" "$WID" >"$WORK/close.txt" 2>&1 || fail "could not ask the window to close: $(cat "$WORK/close.txt")"
  wait_exit 60
  [ "$RC" -eq 0 ] || fail "exit code $RC"
}

case "$CASE" in
  quick_start_again) quick_start_again_case ;;
  craft_lost) craft_lost_case ;;
  carrier_fight) carrier_fight_case ;;
  *) fail "unknown case $CASE" ;;
esac
echo "PASS"
