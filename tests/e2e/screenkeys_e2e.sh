#!/usr/bin/env bash
# The in-flight screen keys in the real kvl.
# fighter: the main menu's quick start (I) flies the interceptor. After the launch run Alt+R
#   opens the roster and one Esc returns to flight; there, and after F1, Alt+L, Alt+T and Alt+N are
#   refused aloud ("Only from the command craft's forward view.") and open nothing; Alt+Q asks
#   to leave the flight, and a window close ends the game with status 0.
# leave: the quick start's interceptor after its launch run: Alt+Q and Y typed at once leave the
#   flight (the Y, typed before the question has come in on the message strip, waits for it and
#   answers it); the main menu shows, and a window close ends the game with status 0.
# carrier: a prepared commander aboard the sample carrier, in the forward view (F1), opens the
#   logistics (Alt+L), tactical (Alt+T) and navigation (Alt+N) computers, the roster (Alt+R), the
#   missions (Alt+M), the commlink (Alt+C) and the options (Alt+O); each goes back to flight at the
#   first press of its key (Alt+Q from the navigation computer, without the question to leave the
#   game; Esc from the others).
# Usage: screenkeys_e2e.sh KVL MKDATA DATA-DIR fighter|leave|carrier
set -uo pipefail
KVL="$1"; MKDATA="$2"; DATA="$3"; CASE="$4"
HERE="$(cd "$(dirname "$0")" && pwd)"
WORK="$(mktemp -d "${TMPDIR:-/tmp}/kvl_screenkeys_e2e.XXXXXX")"
source "$HERE/e2e_game.sh"

count() { grep -cE -- "$1" "$LOG"; }
REFUSAL="^crew message 0: Only from the command craft's forward view\.$"
FLIGHT='^Active Screen is 20$'

# Presses key $1 (after F1 when $3 is "F1") until the log holds one more line matching $2 than
# before: a key typed while a frame is still drawing the launch run's end may be overridden, and a
# refusal is said again only once the one before has left the message strip. The quick start's
# medal and new orders (some 25 s of game time into the flight) hold the strip for about a minute
# of game time, so a refusal may wait that long.
press_until_more() {
  local key="$1" re="$2" f1="${3:-}" n entered i j
  n=$(count "$re")
  for ((i = 0; i < 40; i++)); do
    entered=$(count '^Initializing frontend with ')
    if [ -n "$f1" ]; then xdotool key --window "$WID" F1 || fail "xdotool key failed"; sleep 0.3; fi
    xdotool key --window "$WID" "$key" || fail "xdotool key failed"
    log_watch "$re" 3 "$n" && return 0
    # The flight took the key and a screen is on its way (a loaded machine sets it up slowly): no
    # more keys, which that screen would read as its own (F1 on a screen opens the logistics
    # computer).
    if [ "$(count '^Initializing frontend with ')" -gt "$entered" ]; then
      wait_log_more "$re" "$n" 60
      return 0
    fi
    kill -0 "$APP_PID" 2>/dev/null || fail "the program ended after $key"
  done
  fail "$key: no new log line '$re'"
}

# Key $1 (dispatcher code $2; F1 first when $3 is "F1") in flight is refused aloud and opens no
# screen. The refusal counts only when the log writes it after the key's own line ("key $2"): the
# game takes keys in the order they come, so a refusal of the key before it (one of its presses
# read late) lies before that line. A refusal is said once while it waits or shows, so the key is
# pressed again (after the one before is read) until one is said after it.
refused() {
  local opened keys at i
  opened=$(count '^Initializing frontend with ')
  keys=$(count "^key $2\$")
  for ((i = 0; i < 40; i++)); do
    if [ -n "${3:-}" ]; then xdotool key --window "$WID" F1 || fail "xdotool key failed"; sleep 0.3; fi
    xdotool key --window "$WID" "$1" || fail "xdotool key failed"
    if log_watch "^key $2\$" 10 "$keys"; then
      at=$(grep -an -- "^key $2\$" "$LOG" | sed -n "$((keys + 1))p" | cut -d: -f1)
      [ -n "$at" ] || fail "no line number of key $2's line $((keys + 1))"
      log_watch "$REFUSAL" 3 0 "$at" && break
      keys=$(count "^key $2\$")
    fi
    kill -0 "$APP_PID" 2>/dev/null || fail "the program ended after $1"
    [ "$(count '^Initializing frontend with ')" -eq "$opened" ] || fail "$1 opened a screen in the fighter"
  done
  [ "$i" -lt 40 ] || fail "$1: no refusal after its key line"
  [ "$(count '^Initializing frontend with ')" -eq "$opened" ] || fail "$1 opened a screen in the fighter"
}

# Key $1 opens the screen whose log line matches $2 (F1 first when $4 is "F1"); key $3, pressed
# once after the screen has logged that it shows, goes back to flight.
opens_and_returns() {
  local n i
  press_until_more "$1" "$2" "${4:-}"
  n=$(count "$FLIGHT")
  # One press, held a moment: the management screens read a key from the keyboard's state, and a
  # tap that comes and goes between two of a loaded machine's slow readings is never seen.
  xdotool keydown --window "$WID" "$3" || fail "xdotool keydown failed"
  sleep 0.4
  xdotool keyup --window "$WID" "$3" || fail "xdotool keyup failed"
  log_watch "$FLIGHT" 30 "$n" && return 0
  kill -0 "$APP_PID" 2>/dev/null || fail "the program ended after $3"
  fail "$3 pressed once on the screen of $1 did not go back to flight"
}

# A fresh game folder at 640 x 480: the main menu's quick start (I), flying once its launch run
# has ended.
quick_start_640() {
  make_game
  printf '[config]\nResolution=640x480\n' >"$WORK/game/kvlconfig.ini"
  start_kvl "$WORK/game" -w -N -d 2
  find_window
  wait_log '^Main menu shown at 640x480' 60
  key_until '^Main menu choice 23' i 20 0.5
  wait_log '^frame 101,' 120
  wait_launched
  find_window
}

case "$CASE" in
fighter)
  quick_start_640
  opens_and_returns alt+r '^roster screen shown$' Escape
  wait_log '^roster screen left with 20$' 10
  # The view the launch run ends in, then the cockpit's forward view (F1).
  refused alt+l 238
  refused alt+t 220 F1
  refused alt+n 249 F1
  refused alt+l 238 F1
  # Alt+Q asks to leave the flight; closing the window then ends the game in order.
  xdotool key --window "$WID" alt+q || fail "xdotool key failed"
  wait_log '^crew message 0: Leave the flight\? \(Y/N\)$' 30
  python3 "$HERE/close_window.py" "$WID" >"$WORK/close.txt" 2>&1 || fail "could not ask the window to close: $(cat "$WORK/close.txt")"
  wait_exit 60
  [ "$RC" -eq 0 ] || fail "exit code $RC"
  ;;
leave)
  quick_start_640
  # The main menu has shown once before the flight: only a showing after the keys counts.
  menus=$(count '^Main menu shown')
  xdotool key --window "$WID" alt+q y || fail "xdotool key failed"
  wait_log '^crew message 0: Leave the flight\? \(Y/N\)$' 30
  # The question may wait behind the messages the strip already holds.
  wait_log '^flight_run\(\) ends with FlightState 2$' 120
  wait_log_more '^Main menu shown' "$menus" 60
  python3 "$HERE/close_window.py" "$WID" >"$WORK/close.txt" 2>&1 || fail "could not ask the window to close: $(cat "$WORK/close.txt")"
  wait_exit 60
  [ "$RC" -eq 0 ] || fail "exit code $RC"
  ;;
carrier)
  start_flight carrier
  opens_and_returns alt+l '^logistix shown$' Escape F1
  opens_and_returns alt+t '^tactical shown$' Escape F1
  opens_and_returns alt+n '^navitron shown at ' alt+q F1
  wait_log '^navitron left with 20$' 10
  [ "$(count '^frontend_dispatch: screen 98$')" -eq 0 ] || fail "Alt+Q on the navigation computer asked to leave the game"
  [ "$(count '^crew message 0: Leave the flight\? \(Y/N\)$')" -eq 0 ] ||
    fail "the Alt+Q held on the navigation computer went on to ask to leave the flight"
  opens_and_returns alt+r '^roster screen shown$' Escape F1
  opens_and_returns alt+m '^mission screen shown' Escape
  opens_and_returns alt+c '^commlink shown' Escape
  opens_and_returns alt+o '^options page shown$' Escape
  wait_log '^options left with 20$' 10
  [ "$(count "$REFUSAL")" -eq 0 ] || fail "a screen key was refused in the command craft's forward view"
  quit_game
  ;;
*) fail "unknown case '$CASE'" ;;
esac
echo "PASS ($CASE)"
