#!/usr/bin/env bash
# A standing orbit in the real kvl (log level 2): the quick-start pilot launches from ASHBY DOCK,
# beside the planet Ashby. Shift+M shows the scanner filter page, whose 8 turns the navigation
# list from stations and gates to planets; J gives the left display the focus and '.' steps to
# the planet. F there asks for the orbit (state 1); the craft flies to it and holds a fixed orbit
# (state 2, "Entering orbit."); F again leaves it (state 3).
# Usage: orbit_e2e.sh KVL MKDATA DATA-DIR
set -uo pipefail
KVL="$1"; MKDATA="$2"; DATA="$3"
HERE="$(cd "$(dirname "$0")" && pwd)"
WORK="$(mktemp -d "${TMPDIR:-/tmp}/kvl_orbit_e2e.XXXXXX")"
source "$HERE/e2e_game.sh"

# Shift+M until the right display's last drawn page matches $1. Each press is read ("key 150")
# and its page drawn before the next: a second press read before the first one's page is drawn
# would turn the display back, and a slow frame (textures loading at the start) can take seconds.
cvd_page_until() {
  local i n k
  for ((i = 0; i < 10; i++)); do
    grep '^cvd page' "$LOG" | tail -1 | grep -qE "$1" && return 0
    n=$(grep -c '^cvd page' "$LOG")
    k=$(grep -c '^key 150$' "$LOG")
    xdotool key --window "$WID" shift+m || fail "xdotool key failed"
    wait_log_more '^key 150$' "$k" 30
    log_watch '^cvd page' 30 "$n"
  done
  grep '^cvd page' "$LOG" | tail -1 | grep -qE "$1" || fail "the right display did not show the page '$1'"
}

# The 8 on the filter page turns the navigation list to the planets: the target list is built
# anew with the planet Ashby in it, which the game log names ("target entry: Ashby colour ...",
# never before: the list's first filter leaves the planets out). The 8 counts only while the filter
# page is shown, so each try shows the page first, and a try whose 8 the game read ("key 9") but
# whose list gained no planet (the page taken away in between) is made again.
filter_planets() {
  local i keys planet='^target entry: Ashby colour '
  local listed; listed=$(log_count "$planet")
  for ((i = 0; i < 5; i++)); do
    cvd_page_until '^cvd page 7,'
    keys=$(log_count '^key 9$')
    xdotool key --window "$WID" 8 || fail "xdotool key failed"
    wait_log_more '^key 9$' "$keys" 30
    log_watch "$planet" 10 "$listed" && return 0
  done
  fail "the filter page's 8 never listed the planet Ashby"
}

start_flight "quick@ASHBYZ"
# The 8 is read on the filter page before J takes the focus to the left display.
filter_planets
left_target '^target: Ashby$'
# The filter page gives the right display back (the crew's questions show there).
cvd_page_until '^cvd page [0-68],'
key_until '^orbit state 1: orbit requested$' f 10 1
wait_log '^orbit state 2: fixed orbit \(craft slot [0-9]+\)$' 240
wait_log '^crew message 2: Entering orbit\.$' 10
grep -q '^planet entry' "$LOG" && fail "the craft entered the planet instead of its orbit"
key_until '^orbit state 3: leaving the orbit$' f 10 1
quit_game
echo "PASS"
