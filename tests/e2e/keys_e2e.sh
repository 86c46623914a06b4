#!/usr/bin/env bash
# The key commands in the real kvl: F4 looks back (the station leaves the view), F1 forward again;
# 9 sets full thrust; M names a target in the game log; Alt+Q asks in the message strip, Y ends
# the flight (FlightState 2) and Q on the main menu quits with exit code 0.
# Usage: keys_e2e.sh KVL MKDATA DATA-DIR
set -uo pipefail
KVL="$1"; MKDATA="$2"; DATA="$3"
HERE="$(cd "$(dirname "$0")" && pwd)"
WORK="$(mktemp -d "${TMPDIR:-/tmp}/kvl_keys_e2e.XXXXXX")"
source "$HERE/e2e_game.sh"

# Ctrl+G until a new shot exists; SHOT names it.
shoot() {
  local before after i j
  before=$(ls "$WORK/game/SHOTS" | wc -l)
  for ((i = 0; i < 4; i++)); do
    xdotool key --window "$WID" ctrl+g || fail "xdotool key failed"
    for ((j = 0; j < 50; j++)); do
      sleep 0.1
      after=$(ls "$WORK/game/SHOTS" | wc -l)
      if [ "$after" -gt "$before" ]; then
        sleep 0.3
        SHOT="$WORK/game/SHOTS/$(ls "$WORK/game/SHOTS" | sort | tail -1)"
        return 0
      fi
    done
  done
  fail "no screen shot written"
}

make_game
printf '[config]\nResolution=640x480\n' >"$WORK/game/kvlconfig.ini"
mkdir -p "$WORK/game/SHOTS"
start_kvl "$WORK/game" -w -N -R -d 2
wait_log "^Launch from station : " 120
wait_log '^frame 101,' 120
find_window
xdotool key --window "$WID" F1
sleep 1
shoot
FIRST="$SHOT"

# F4 looks back: the station leaves the view; F1 brings it back.
xdotool key --window "$WID" F4 || fail "xdotool key failed"
sleep 1
shoot
python3 "$HERE/flight_check.py" "$FIRST" "$SHOT" || fail "F4 did not turn the view off the station"
xdotool key --window "$WID" F1 || fail "xdotool key failed"
sleep 1
shoot
python3 "$HERE/keys_check.py" back "$FIRST" "$SHOT" || fail "F1 did not bring the station back"

# 9: full thrust, the preset logged with the class's maximum.
xdotool key --window "$WID" 9 || fail "xdotool key failed"
wait_log '^thrust preset 100%: thrust ([0-9]+) of \1$' 30

# M: the nearest hostile becomes the target, named at log level 2.
for ((i = 0; i < 10; i++)); do
  grep -q '^target: ' "$LOG" && break
  xdotool key --window "$WID" m
  sleep 0.5
done
wait_log '^target: .+' 10

# Alt+Q: the question shows in the strip (it blinks: several looks).
xdotool key --window "$WID" alt+q || fail "xdotool key failed"
wait_log '^crew message 0: Leave the flight' 30
shown=0
window_geometry "$WID"
for ((i = 0; i < 12 && !shown; i++)); do
  sleep 0.3
  xwd -root -silent >"$WORK/strip.xwd" || fail "xwd failed"
  python3 "$HERE/keys_check.py" strip "$WORK/strip.xwd" "$X" "$Y" "$WIDTH" "$HEIGHT" && shown=1
done
[ "$shown" -eq 1 ] || fail "the question is not in the message strip"
quit_game
grep -q '^flight_run() ends with FlightState 2' "$LOG" || fail "Y did not end the flight"
echo "PASS"
