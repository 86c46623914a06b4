#!/usr/bin/env bash
# A career saved and resumed in the real kvl: a quick start from the main menu (I) flies and, on
# quitting, writes save/player0.sgd; a second run with -R resumes that player straight into
# flight; a copy with a stray byte where the command list starts still resumes into flight, the
# byte reported once in kvlgendebug.log; a copy whose first byte was changed is refused: a box
# names the file and the reason, kvlconfig.ini carries the failed-load signal (ExitOption 0x4000)
# and the profiles screen shows.
# Usage: resume_e2e.sh KVL MKDATA DATA-DIR
set -uo pipefail
KVL="$1"; MKDATA="$2"; DATA="$3"
HERE="$(cd "$(dirname "$0")" && pwd)"
WORK="$(mktemp -d "${TMPDIR:-/tmp}/kvl_resume_e2e.XXXXXX")"
source "$HERE/e2e_game.sh"
CONFIG="$WORK/game/kvlconfig.ini"
SAVE="$WORK/game/save/player0.sgd"

make_game
printf '[config]\nResolution=640x480\n' >"$CONFIG"
[ -d "$WORK/game/save" ] || fail "mkdata made no save folder"
CASE=quick_start start_kvl "$WORK/game" -w -N -d 2
find_window
wait_log '^Main menu shown' 60
grep -q '^Main menu choice 23' "$LOG" ||
  for ((i = 0; i < 40; i++)); do
    xdotool key --window "$WID" i
    log_watch '^Main menu choice 23' 0.5 && break
  done
wait_log '^Main menu choice 23' 10
wait_launched
quit_game
[ -f "$SAVE" ] || fail "no save/player0.sgd after quitting"
cp "$SAVE" "$WORK/first.sgd"
name=$(dd if="$SAVE" bs=1 skip=36 count=28 2>/dev/null | tr -d '\0')
[ -n "$name" ] || fail "the player file holds no player name"

# The second run resumes the saved player: no quick start, no failed load, straight to flight.
# The first run found no player file to load and signalled that; the signal is cleared here so
# that the resumed run's own result shows.
mv "$LOG" "$WORK/first.log"
grep -qx 'ExitOption=16384' "$CONFIG" || fail "the first run's failed load was not signalled"
sed -i '/^ExitOption=/d' "$CONFIG"
CASE=resume
start_kvl "$WORK/game" -w -N -R -d 2
find_window
wait_log "^Player 0 resumed: '$name', return screen 20$" 60
wait_log '^frame 101,' 120
if grep -q '^Loaded player 0, status is' "$LOG"; then fail "the saved player was refused"; fi
if grep -q 'ExitOption=16384' "$CONFIG"; then fail "a failed load was signalled"; fi
quit_game
cmp -s <(dd if="$SAVE" bs=1 skip=36 count=28 2>/dev/null) <(dd if="$WORK/first.sgd" bs=1 skip=36 count=28 2>/dev/null) ||
  fail "the resumed career was saved under another name"

# A stray byte where the command list starts (after the check value, the title and the 70139-byte
# record) is reported once and skipped: the career resumes straight into flight.
mv "$LOG" "$WORK/second.log"
CASE=stray
python3 - "$WORK/first.sgd" "$SAVE" <<'PY'
import sys
data = bytearray(open(sys.argv[1], "rb").read())
data[36 + 70139:36 + 70139] = b"x"
open(sys.argv[2], "wb").write(data)
PY
rm -f "$WORK/game/kvlgendebug.log"
start_kvl "$WORK/game" -w -N -R -d 2
find_window
wait_log "^Player 0 resumed: '$name', return screen 20$" 60
wait_log '^frame 101,' 120
if grep -q '^Loaded player 0, status is' "$LOG"; then fail "the player file with a stray byte was refused"; fi
if grep -q 'ExitOption=16384' "$CONFIG"; then fail "a failed load was signalled for a stray byte"; fi
strays=$(grep -c 'error loading COMLST' "$WORK/game/kvlgendebug.log" 2>/dev/null)
[ "${strays:-0}" -eq 1 ] || fail "kvlgendebug.log reports the stray byte ${strays:-0} times, not once"
quit_game

# A copy with a changed first byte is another program's file: refused and signalled.
mv "$LOG" "$WORK/third.log"
CASE=refused
python3 - "$WORK/first.sgd" "$SAVE" <<'PY'
import sys
data = bytearray(open(sys.argv[1], "rb").read())
data[0] ^= 0xFF
open(sys.argv[2], "wb").write(data)
PY
start_kvl "$WORK/game" -w -N -R -d 2
find_window
wait_log '^Loaded player 0, status is [0-9-]+$' 60
# A box names the file and the reason before the profiles screen; a key closes it.
wait_log '^message box: \.\\SAVE\\PLAYER0\.SGD: NOT A SAVED GAME OF THIS PROGRAM' 60
key_until '^message box closed$' space 20 0.5
wait_log '^profiles screen shown \(mode 1\)$' 60
grep -qx 'ExitOption=16384' "$CONFIG" || fail "kvlconfig.ini has no ExitOption=16384: $(grep -i exit "$CONFIG")"
grep -q 'player0.sgd' "$WORK/game/kvlgendebug.log" || fail "the refusal is not in kvlgendebug.log"
python3 "$HERE/close_window.py" "$WID" >"$WORK/close.txt" 2>&1 || fail "could not ask the window to close: $(cat "$WORK/close.txt")"
wait_exit 60
[ "$RC" -eq 0 ] || fail "exit code $RC"
echo "PASS"
