# Sourced by the end-to-end scripts that run one kvl in flight: the environment, the game folder
# and its start, bounded waits for game-log lines, and the game's window.
# The caller sets KVL, MKDATA, DATA and WORK (a fresh temp folder) before sourcing.
KVL_PID=""
LOG="$WORK/game/kvldebug.log"
cleanup() {
  if [ -n "$KVL_PID" ] && kill -0 "$KVL_PID" 2>/dev/null; then kill -9 "$KVL_PID" 2>/dev/null; fi
  if [ "${KEEP:-0}" != 1 ]; then rm -rf "$WORK"; fi
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; for f in "$LOG" "$WORK/err.txt"; do [ -f "$f" ] && { echo "--- $f"; grep -v '^frame ' "$f" | tail -40; }; done; exit 1; }

export SDL_AUDIODRIVER=dummy
export LIBGL_ALWAYS_SOFTWARE=1
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
[ -n "${DISPLAY:-}" ] || fail "no DISPLAY (run through scripts/test.sh)"

# Makes the game folder at 640 x 480 and starts kvl windowed, straight into flight, log level 2.
start_game() {
  "$MKDATA" "$DATA" "$WORK/game" >"$WORK/mkdata.txt" 2>&1 || fail "mkdata failed: $(tail -5 "$WORK/mkdata.txt")"
  printf '[config]\nResolution=640x480\n' >"$WORK/game/kvlconfig.ini"
  ( cd "$WORK/game" && exec "$KVL" -w -N -R -d 2 >"$WORK/out.txt" 2>"$WORK/err.txt" ) &
  KVL_PID=$!
}

wait_log() {  # pattern, seconds
  local i
  for ((i = 0; i < $2 * 10; i++)); do
    grep -qE "$1" "$LOG" 2>/dev/null && return 0
    kill -0 "$KVL_PID" 2>/dev/null || fail "kvl ended while waiting for '$1'"
    sleep 0.1
  done
  fail "no log line '$1' within $2 s"
}

# Sets WID to the game's window.
find_window() {
  WID=""
  local i
  for ((i = 0; i < 300; i++)); do
    WID=$(xdotool search --pid "$KVL_PID" --name "Korvane Quelith" 2>/dev/null | head -1)
    [ -n "$WID" ] && return 0
    sleep 0.1
  done
  fail "no game window"
}

# Esc quits; kvl must end with exit code 0.
quit_game() {
  xdotool key --window "$WID" Escape
  local i RC
  for ((i = 0; i < 600; i++)); do kill -0 "$KVL_PID" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$KVL_PID" 2>/dev/null && fail "kvl did not end"
  wait "$KVL_PID"; RC=$?; KVL_PID=""
  [ "$RC" -eq 0 ] || fail "exit code $RC"
}
