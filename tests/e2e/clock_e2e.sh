#!/usr/bin/env bash
# Game time in the real kvl: on a management screen of the quick-start career (the roster screen,
# Alt+R in flight), each Ctrl+Shift+T moves the game clock on by one whole minute; after the window
# is closed, the saved player file's GameClock and MinutesElapsed have grown by the same amount.
# Usage: clock_e2e.sh KVL MKDATA DATA-DIR
set -uo pipefail
KVL="$1"; MKDATA="$2"; DATA="$3"
HERE="$(cd "$(dirname "$0")" && pwd)"
WORK="$(mktemp -d "${TMPDIR:-/tmp}/kvl_clock_e2e.XXXXXX")"
source "$HERE/e2e_game.sh"

# GameClock and MinutesElapsed of a player file: the record follows the 4-byte check value and the
# 32-byte title; GameClock is at record offset 30, MinutesElapsed at 1818 (signed, little-endian).
clocks() {
  python3 - "$1" <<'EOF'
import struct, sys
data = open(sys.argv[1], "rb").read()
print(*struct.unpack_from("<i", data, 36 + 30), *struct.unpack_from("<i", data, 36 + 1818))
EOF
}
# The last game minute the log names (0 before the first).
# The latest game minute the log names (0 before the first): MINUTE, kept up to date by
# new_minutes from the lines the log gained.
MINUTE=0
new_minutes() {
  local line
  log_new_lines
  for line in "${NEW_LINES[@]}"; do
    [[ "$line" =~ ^game\ minute\ ([0-9]+) ]] && MINUTE=${BASH_REMATCH[1]}
  done
  return 0
}

make_game
printf '[config]\nResolution=640x480\n' >"$WORK/game/kvlconfig.ini"
profile_prepare "$WORK/game" quick 0
read -r CLOCK0 ELAPSED0 <<<"$(clocks "$WORK/game/save/player0.sgd")" || fail "prepared player file unreadable"
start_kvl "$WORK/game" -w -N -R -d 2
wait_log '^frame 101,' 120
find_window

xdotool key --window "$WID" alt+r || fail "xdotool key failed"
wait_log '^roster screen shown$' 60
sleep 1
# Five presses; each is one minute (five ticks), seen in the log before the next press.
for press in 1 2 3 4 5; do
  new_minutes
  before=$MINUTE
  for ((i = 0; i < 10; i++)); do
    # Held a moment: the screen reads the bound command from the keys held while it polls.
    xdotool keydown --window "$WID" ctrl+shift+t || fail "xdotool keydown failed"
    sleep 0.2
    xdotool keyup --window "$WID" ctrl+shift+t || fail "xdotool keyup failed"
    for ((j = 0; j < 30; j++)); do
      new_minutes
      [ "$MINUTE" -gt "$before" ] && break 2
      sleep 0.1
    done
  done
  new_minutes
  [ "$MINUTE" -gt "$before" ] || fail "press $press did not move the clock past minute $before"
done
new_minutes
SEEN=$MINUTE
[ "$SEEN" -ge $((CLOCK0 + 5)) ] || fail "the clock reached only minute $SEEN from $CLOCK0"

python3 "$HERE/close_window.py" "$WID" >"$WORK/close.txt" 2>&1 || fail "could not ask the window to close: $(cat "$WORK/close.txt")"
wait_exit 60
[ "$RC" -eq 0 ] || fail "exit code $RC"
read -r CLOCK1 ELAPSED1 <<<"$(clocks "$WORK/game/save/player0.sgd")" || fail "saved player file unreadable"
[ "$CLOCK1" -ge "$SEEN" ] || fail "saved GameClock $CLOCK1 is behind the logged minute $SEEN"
[ $((CLOCK1 - CLOCK0)) -eq $((ELAPSED1 - ELAPSED0)) ] ||
  fail "GameClock moved $((CLOCK1 - CLOCK0)) but MinutesElapsed $((ELAPSED1 - ELAPSED0))"
echo "PASS"
