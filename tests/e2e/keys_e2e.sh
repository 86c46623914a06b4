#!/usr/bin/env bash
# The key commands in the real kvl: F1 shows the cockpit HUD (display outlines and tape boxes
# judged by hud_check.py); F4 looks back (the HUD leaves the view), F1 forward again;
# 9 sets full thrust; a target key names its target in the game log; Alt+Q asks in the message
# strip, Y ends the flight (FlightState 2) and Q on the main menu quits with exit code 0.
# Usage: keys_e2e.sh KVL MKDATA DATA-DIR
set -uo pipefail
KVL="$1"; MKDATA="$2"; DATA="$3"
HERE="$(cd "$(dirname "$0")" && pwd)"
WORK="$(mktemp -d "${TMPDIR:-/tmp}/kvl_keys_e2e.XXXXXX")"
source "$HERE/e2e_game.sh"

# Each shot is also kept in KEYS_SHOT_DIR when that is set.
keep() { [ -z "${KEYS_SHOT_DIR:-}" ] || cp "$SHOT" "$KEYS_SHOT_DIR/$1.tga"; }

start_flight
# The shots show frames drawn after the view keys were read (the flight's key lines: "key 62" for
# F4, "key 59" for F1).
frame_drawn
shoot
keep forward
FIRST="$SHOT"
# The cockpit HUD of the quick start: the three display outlines (TACSCAN focused) and the tape
# boxes.
python3 "$HERE/hud_check.py" "$FIRST" || fail "cockpit HUD outlines"

# F4 looks back: the rear view has no HUD symbology (the station the craft left lies behind it);
# F1 brings the forward view back.
key_until_more F4 '^key 62$' "F4 did not reach the flight"
frame_drawn
shoot
keep rear
python3 "$HERE/keys_check.py" off "$FIRST" "$SHOT" || fail "F4 did not turn the view back"
key_until_more F1 '^key 59$' "F1 did not reach the flight"
frame_drawn
shoot
keep forward_again
python3 "$HERE/keys_check.py" back "$FIRST" "$SHOT" || fail "F1 did not bring the forward view back"

# 9: full thrust, the preset logged with the class's maximum (the preset's single-precision
# 1 % may leave it one short).
PRESET='^thrust preset 100%: thrust [0-9]+ of [1-9][0-9]*$'
key_until_more 9 "$PRESET" "9 set no full thrust"
read -r thrust max < <(grep -aE '^thrust preset 100%' "$LOG" | tail -1 | awk '{print $5, $7}')
[ "$thrust" -ge $((max - 1)) ] || fail "full thrust is $thrust of $max"

# The target keys name the new target at log level 2. The sample region's craft are all neutral,
# so M (the nearest hostile) finds none there; '.' steps to the next object of the region.
targets=$(log_count '^target: ')
xdotool key --window "$WID" m || fail "xdotool key failed"
target_until '^target: .+' "$targets"

# Alt+Q: the question shows in the strip until it is answered (it blinks: looks until one sees it).
asked=$(log_count '^crew message 0: Leave the flight')
xdotool key --window "$WID" alt+q || fail "xdotool key failed"
wait_log_more '^crew message 0: Leave the flight' "$asked" 30
shown=0
window_geometry "$WID"
for ((i = 0; i < 40 && !shown; i++)); do
  sleep 0.3
  xwd -root -silent >"$WORK/strip.xwd" || fail "xwd failed"
  python3 "$HERE/keys_check.py" strip "$WORK/strip.xwd" "$X" "$Y" "$WIDTH" "$HEIGHT" && shown=1
done
[ -z "${KEYS_SHOT_DIR:-}" ] || cp "$WORK/strip.xwd" "$KEYS_SHOT_DIR/"
[ "$shown" -eq 1 ] || fail "the question is not in the message strip"
quit_game asked  # the question above still waits for its answer
grep -q '^flight_run() ends with FlightState 2' "$LOG" || fail "Y did not end the flight"
echo "PASS"
