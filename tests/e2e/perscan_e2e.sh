#!/usr/bin/env bash
# The command menu in the real kvl, with a prepared commander aboard the sample carrier: a left
# press opens "Command Menu", Systems lists the commander's nine screens, Perscan opens the
# personnel roster over the forward view (its outline colour judged in a screen shot), and Quit
# Game returns to the main menu, where Q ends the game with exit code 0.
# Usage: perscan_e2e.sh KVL MKDATA DATA-DIR
set -uo pipefail
KVL="$1"; MKDATA="$2"; DATA="$3"
HERE="$(cd "$(dirname "$0")" && pwd)"
WORK="$(mktemp -d "${TMPDIR:-/tmp}/kvl_perscan_e2e.XXXXXX")"
source "$HERE/e2e_game.sh"

start_game carrier
wait_log '^frame 101,' 120
find_window

# The launch run ends in the command craft's forward view, where the roster shows.
wait_launched
xdotool mousemove --window "$WID" 320 240 || fail "xdotool mousemove failed"
sleep 1

python3 "$HERE/perscan_drive.py" "$LOG" "$WID" perscan || fail "Perscan did not open the roster window"
sleep 1
shoot
python3 "$HERE/perscan_check.py" "$SHOT" "${SHOT_DIR:-$WORK}/kvl_perscan.png" || fail "no roster window in the shot"

# Escape closes the roster; Quit Game leaves the flight for the main menu, where Q quits.
xdotool key --window "$WID" Escape || fail "xdotool key failed"
sleep 0.5
python3 "$HERE/perscan_drive.py" "$LOG" "$WID" quit || fail "Quit Game did not leave the flight"
wait_log '^Main menu shown' 60
grep -q '^Main menu choice 16' "$LOG" ||
  for _ in $(seq 1 20); do
    xdotool key --window "$WID" q
    log_watch '^Main menu choice 16' 0.5 && break
  done
wait_exit 60
[ "$RC" -eq 0 ] || fail "exit code $RC"
echo "PASS"
