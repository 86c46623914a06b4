#!/usr/bin/env bash
# Hits on the command ship reach its systems in the real kvl. Aboard the sample carrier worn down
# (profile "carrier:worn@KESTRELZ": deck 1's systems at 90, one point from showing damage)
# starting at Kestrel Post, where two Gammulan raiders lie in wait, with the game log at level 2:
# - the logistics computer (F1, Alt+L) draws the condition line GREEN before any hit; Esc goes
#   back to flight, where the CVD shows its damage page (page 0) untinted;
# - '.' steps to the Kestrel marauder and Alt+/ (a debug key) turns it on the player, then the
#   Kestrel cutthroat (either left out when already destroyed, as long as the other is on);
#   Shift+[ turns the shields off ("shield level 0 of N"). The shield control
#   has no power in this profile, so the shield gains a unit of charge a frame, and every hit's
#   shield share takes its charge with it: the two raiders' guns take more than that, and their
#   hits soon get past the shield;
# - every hit past the shield damages a drawn system ("craft 0 system N damaged by D to L"); each
#   hit draws one of the 64 systems the carrier's class fits, 22 of them on the CVD's damage grid
#   (systems 0..22 but 16, which has no icon there), so one of the first few hits takes a grid
#   system below 90. Shift+Alt+S (a debug key) then stops the world: the frames go on being drawn,
#   the raiders' shots stand, so the fight cannot go on while the case looks; the grid system's
#   icon takes the warning tint (hostile_check.py cvd);
# - the logistics computer opened at once lists that system, on its deck's page (deck 1 for
#   systems 0..11, deck 2 for 12..22), in the damaged colour (hostile_check.py row).
# Usage: hostile_e2e.sh KVL MKDATA DATA-DIR
set -uo pipefail
KVL="$1"; MKDATA="$2"; DATA="$3"
HERE="$(cd "$(dirname "$0")" && pwd)"
WORK="$(mktemp -d "${TMPDIR:-/tmp}/kvl_hostile_e2e.XXXXXX")"
source "$HERE/e2e_game.sh"
# The two raiders lie in wait by Kestrel Post in this case's own copy of the sample data.
kestrel_raiders

# The logistics computer's page: the screen as the X server shows it.
shot() { xwd -root -silent >"$WORK/$1.xwd" || fail "xwd failed"; }
# The flight: the game's own shot (Ctrl+G), kept as $WORK/$1.tga.
photo() { shoot; cp "$SHOT" "$WORK/$1.tga" || fail "cannot keep $SHOT"; }

# Closes the window and forgets the flight's game folder, for a flight that cannot go on: status 1.
flight_again() {
  python3 "$HERE/close_window.py" "$WID" >"$WORK/close.txt" 2>&1 || fail "could not ask the window to close: $(cat "$WORK/close.txt")"
  wait_exit 60
  rm -rf "$WORK/game"
  return 1
}

# One flight from the prepared profile, up to the logistics computer opened after the first hit on
# a grid system. Status 1 when the hits before the world stood had already ended the story: a hit
# can draw the main computer (system 3) or the logistics system (15) and wear it past destruction
# at once (a hit past the shield wears its system by up to 100), and then the computer shows its
# "destroyed" page; a hit can draw the hull's own system (63) too, and two such draws destroy
# Korvane. The case then starts again from the profile (a few times at most): the story needs the
# decks page.
hit_and_open() {
  start_flight carrier:worn@KESTRELZ
  logistix_open
  wait_log '^condition line: GREEN$' 10
  flight_back
  # The cockpit's forward view (F1) with the CVD on its damage page, photographed in a frame drawn
  # after the view key and the pointer's move.
  forward_view
  wait_last_line '^cvd page [0-9]+,' '^cvd page 0,' 30
  xdotool mousemove --window "$WID" 320 60 || fail "xdotool mousemove failed"
  frame_drawn
  grep -aE '^cvd page [0-9]+,' "$LOG" | tail -1 | grep -q '^cvd page 0,' || fail "the CVD is not on its damage page"
  photo cvd_before

  # Only hits from here on count; system 16 is on the decks' lists but not on the CVD's grid.
  grid='^craft 0 system ([0-9]|1[0-57-9]|2[0-2]) damaged by [0-9]+ to [0-8]?[0-9]$'
  lost='^Korvane destroyed$'
  hits=$(log_count "$grid") losses=$(log_count "$lost")
  if ! raiders_on_shield_off; then
    echo "Korvane was destroyed before its shield was off"
    flight_again
    return
  fi
  # A system of the CVD's grid below 90 (or Korvane destroyed first): the world is stopped at once,
  # and the game's shot shows a frame drawn after the hit (the hit is logged after the frame's
  # keys), then the logistics computer opens over the stopped world.
  # A damaged system stays damaged, so a shot that shows the frame before the hit's is taken again
  # (each shot is the game's own, after its own line), a few times at most.
  wait_log_more "$grid|$lost" "$((hits + losses))" 300
  # Pressed once: a second press would set the world going again. Each key goes down and up on
  # its own: xdotool's "shift+alt+s" leaves the game seeing Shift held (the next Ctrl+G reads as
  # Ctrl+Shift+G).
  stops=$(log_count '^key 331$')
  { xdotool keydown --window "$WID" shift && xdotool keydown --window "$WID" alt &&
    xdotool key --window "$WID" s && xdotool keyup --window "$WID" alt &&
    xdotool keyup --window "$WID" shift; } || fail "xdotool key failed"
  wait_log_more '^key 331$' "$stops" 30
  if log_more_than "$lost" "$losses"; then
    echo "Korvane was destroyed before the world stood"
    flight_again
    return
  fi
  # The damage page is drawn only as reliably as the logistics system (15) works: below 25 it
  # flickers, at 0 it shows nothing, and the computer shows its "destroyed" page. Hits that came
  # in before the world stood may have worn it that far (a busy machine takes a while to stop).
  logistics=$(grep -aE '^craft 0 system 15 damaged by [0-9]+ to [0-9]+$' "$LOG" | tail -1 | sed 's/.* to //')
  if [ -n "$logistics" ] && [ "$logistics" -lt 25 ]; then
    echo "the hits wore the logistics system to $logistics before the world stood"
    flight_again
    return
  fi
  for ((i = 0; i < 8; i++)); do
    photo cvd_after
    python3 "$HERE/hostile_check.py" cvd "$WORK/cvd_before.tga" "$WORK/cvd_after.tga" && break
  done
  logistix_open_now
  grep -aE '^craft 0 system ' "$LOG"
  [ "$i" -lt 8 ] || fail "the CVD shows no damaged system"
  if grep -aE '^logistix (destroyed )?shown$' "$LOG" | tail -1 | grep -q destroyed; then
    echo "the hits destroyed the logistics computer before it opened"
    flight_again
  fi
}

for ((attempt = 0; attempt < 3; attempt++)); do
  hit_and_open && break
  echo "the flight again"
done
[ "$attempt" -lt 3 ] || fail "the hits ended the story before the logistics computer opened in every one of 3 flights"

# The decks page of the hit system's deck lists it in the damaged colour; the page is looked at
# until it shows (the log names the list as it is made, before the frame that shows it).
system=$(grep -aE "$grid" "$LOG" | sed -n "$((hits + 1))p" | cut -d' ' -f4)
if [ "$system" -lt 12 ]; then deck=0 line=$system x=105; else deck=1 line=$((system - 12)) x=171; fi
window_geometry "$WID"
lists=$(log_count '^decks: .* lists [0-9]+ systems$')
click_until 80 440 '^decks: category strip shown$'
click_until 105 225 '^decks: item strip of category 0 from 0$'
click_until "$x" 225 "^decks: item $deck of category 0 shown\$"
wait_log_more '^decks: .* lists [0-9]+ systems$' "$lists" 10
for ((i = 0; i < 20; i++)); do
  shot deck
  python3 "$HERE/hostile_check.py" row "$WORK/deck.xwd" "$X" "$Y" "$WIDTH" "$HEIGHT" "$line" && break
  sleep 0.5
done
[ "$i" -lt 20 ] || fail "deck $((deck + 1)) does not list system $system as damaged"

python3 "$HERE/close_window.py" "$WID" >"$WORK/close.txt" 2>&1 || fail "could not ask the window to close: $(cat "$WORK/close.txt")"
wait_exit 60
[ "$RC" -eq 0 ] || fail "exit code $RC"
echo "PASS"
