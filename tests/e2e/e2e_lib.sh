# Sourced by every end-to-end driver: the temp folder's cleanup, failing with the logs, a private
# X server and the software-rendering environment, starting a program in the background and
# bounded waits for its end, its log lines and its window.
# The caller sets WORK (a fresh temp folder), and may set CASE (named in failures), FAIL_LOGS
# (files whose tails a failure shows) and CHILD_PREFIX (an array: a command that the X server and
# the program are started through, such as "setpriv --pdeathsig KILL --" for a caller whose
# children must end with it however it ends).
[ -n "${CHILD_PREFIX+set}" ] || CHILD_PREFIX=()
APP_PID=""
XVFB_PID=""
cleanup() {
  if [ -n "$APP_PID" ] && kill -0 "$APP_PID" 2>/dev/null; then kill -9 "$APP_PID" 2>/dev/null; fi
  if [ -n "$XVFB_PID" ]; then kill "$XVFB_PID" 2>/dev/null; wait "$XVFB_PID" 2>/dev/null; fi
  if [ "${KEEP:-0}" != 1 ]; then rm -rf "$WORK"; fi
}
trap cleanup EXIT
fail() {
  echo "FAIL${CASE:+ ($CASE)}: $*"
  local f
  for f in "${FAIL_LOGS[@]:-}"; do [ -f "$f" ] && { echo "--- $f"; grep -v '^frame ' "$f" | tail -40; }; done
  exit 1
}

# sleep without a process of its own: the cases wait in many short steps, and the fork and exec
# of a sleep (and of a grep) several times a second in each of the cases running side by side took
# a good share of a small machine's processors. A read with a time limit on a FIFO that nobody
# writes waits just as long.
mkfifo "$WORK/.nap" || { echo "FAIL: cannot make $WORK/.nap"; exit 1; }
exec {NAP_FD}<>"$WORK/.nap"
sleep() { read -r -t "$1" -u "$NAP_FD" _ || true; }

# The checks' python3, found once: a python3 that is a version manager's shim starts a dozen
# processes a call before the interpreter.
PYTHON3="$(python3 -c 'import sys; print(sys.executable)' 2>/dev/null)"
[ -x "$PYTHON3" ] || PYTHON3="$(command -v python3)"
python3() { "$PYTHON3" "$@"; }

export LIBGL_ALWAYS_SOFTWARE=1
# The game's flight frames last at least 50 ms (20 a second; core/frame_clock.h). A case mostly
# waits on game time, which follows the clock at any frame rate, and frames drawn faster than
# that only take the processor from the cases running beside it. KVL_MIN_FRAME_MS=0 flies as
# fast as the machine draws, as players get it.
export KVL_MIN_FRAME_MS="${KVL_MIN_FRAME_MS:-50}"
# The leak checker cannot follow the GL driver's threads at exit; the unit tests check leaks.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

# Every driver has an X server of its own: the windows of tests running beside it (the GL tests
# share the suite's display) can neither cover its window nor take its pointer presses.
# -noreset: by default an X server resets when its last client leaves, and the reset drops every
# connection still being set up. A program starting just as the previous one (or an xdotool call)
# left then finds no display: the editor's second start in a case said "no display" so, its
# window search's xdotool calls coming and going while it connected.
command -v Xvfb >/dev/null || fail "Xvfb is not installed (scripts/setup.sh installs it)"
${CHILD_PREFIX[@]+"${CHILD_PREFIX[@]}"} Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$WORK/display" >/dev/null 2>&1 &
XVFB_PID=$!
# The server names its display once it is ready; on a busy machine that may take long (its key
# maps are compiled at start), so the wait ends on the name or the server's exit, with two
# minutes only as the bound of a server that hangs.
for ((i = 0; i < 1200; i++)); do
  [ -s "$WORK/display" ] && break
  kill -0 "$XVFB_PID" 2>/dev/null || fail "Xvfb did not start"
  sleep 0.1
done
[ -s "$WORK/display" ] || fail "Xvfb gave no display within 120 s"
export DISPLAY=":$(tr -dc 0-9 <"$WORK/display")"

# The case's own copy of the data folder, $WORK/data, for a case that changes the sample; DATA
# names the copy from then on, so make_game runs mkdata on it.
data_copy() {
  mkdir -p "$WORK/data"
  cp -r "$DATA"/. "$WORK/data/" || fail "cannot copy $DATA"
  DATA="$WORK/data"
}

# Makes the game folder $WORK/game from the data folder with mkdata. Under ctest the sample data
# is made once for all cases (the e2e_game_data fixture, E2E_GAME_TEMPLATE); a case on that data
# copies the made folder instead of running mkdata again.
make_game() {
  # The copy holds the template's lock (shared): a second test run does not replace the folder
  # while it is copied (tests/e2e/game_template.sh).
  if [ -n "${E2E_GAME_TEMPLATE:-}" ] &&
     [ "$(realpath "$DATA")" = "$(realpath "${E2E_GAME_TEMPLATE_DATA:-/nonexistent}" 2>/dev/null)" ]; then
    local copied
    copied="$(flock -s "$E2E_GAME_TEMPLATE.lock" sh -c \
      'if [ -f "$1/.made" ]; then if cp -rT "$1" "$2"; then echo copied; else echo failed; fi; fi' \
      copy "$E2E_GAME_TEMPLATE" "$WORK/game")"
    [ "$copied" != failed ] || fail "cannot copy the game folder $E2E_GAME_TEMPLATE"
    if [ "$copied" = copied ]; then
      rm -f "$WORK/game/.made"
      echo "copied $E2E_GAME_TEMPLATE" >"$WORK/mkdata.txt"
      return 0
    fi
  fi
  "$MKDATA" "$DATA" "$WORK/game" >"$WORK/mkdata.txt" 2>&1 || fail "mkdata failed: $(tail -5 "$WORK/mkdata.txt")"
}

# Runs program $2 in the background in folder $1 with the remaining arguments; its output goes
# to $WORK/out.txt and $WORK/err.txt.
start_app() {
  local dir="$1" program="$2"; shift 2
  ( cd "$dir" && exec ${CHILD_PREFIX[@]+"${CHILD_PREFIX[@]}"} "$program" "$@" >"$WORK/out.txt" 2>"$WORK/err.txt" </dev/null ) &
  APP_PID=$!
}

# Waits up to $1 seconds for the program to end; sets RC. Kills it and fails when it does not end.
wait_exit() {
  local limit="$1" i
  for ((i = 0; i < limit * 10; i++)); do
    if ! kill -0 "$APP_PID" 2>/dev/null; then
      wait "$APP_PID"; RC=$?; APP_PID=""; return 0
    fi
    sleep 0.1
  done
  kill -9 "$APP_PID" 2>/dev/null; wait "$APP_PID" 2>/dev/null; APP_PID=""
  fail "the program did not end within ${limit}s"
}

# Reads the log $LOG as it grows, from its line ${4:-1}, until more than ${3:-0} lines match $1 or
# $2 seconds have passed; status 0 when enough lines were found. Nothing polls: tail follows the
# file by name (a log written anew is read from its start) and ends once the program ($APP_PID)
# has ended and its last lines are read. (Each process started costs a small machine dearly: a
# grep and a sleep ten times a second in every case running side by side took a good share of
# two processors.)
log_watch() {
  local fd tp n
  # A wait of under a second (a key pressed again and again until the game answers) costs less as
  # the time slept (no process) and one look at the log afterwards than as a watcher of three.
  if [[ $2 == 0* || $2 == .* ]]; then
    sleep "$2"
    if [ "${4:-1}" -gt 1 ]; then
      n=$(tail -n +"$4" "$LOG" 2>/dev/null | grep -acE -m "$((${3:-0} + 1))" -- "$1")
    else
      n=$(grep -acE -m "$((${3:-0} + 1))" -- "$1" "$LOG" 2>/dev/null)
    fi
    [ "${n:-0}" -gt "${3:-0}" ]
    return
  fi
  exec {fd}< <(exec tail -n +"${4:-1}" -s 0.5 -F ${APP_PID:+--pid="$APP_PID"} "$LOG" 2>/dev/null)
  tp=$!
  n=$(timeout "$2" grep -acE -m "$((${3:-0} + 1))" -- "$1" <&"$fd")
  kill "$tp" 2>/dev/null
  exec {fd}<&-
  [ "${n:-0}" -gt "${3:-0}" ]
}

# Waits up to $2 seconds for the log $LOG to hold a line matching $1.
wait_log() {
  log_watch "$1" "$2" && return 0
  kill -0 "$APP_PID" 2>/dev/null || fail "the program ended while waiting for '$1'"
  fail "no log line '$1' within $2 s"
}

# Prints how many lines of the log match $1 (extended regular expression); 0 without a log.
log_count() {
  local n
  n=$(grep -acE -- "$1" "$LOG" 2>/dev/null)
  echo "${n:-0}"
}

# Sets NEW_LINES (an array) to the whole lines the log $LOG gained since the last call; the first
# call opens the log and reads it from its start. The shell's own read does it, no process: for
# a loop that looks at the log several times a second to add up or compare what the lines say
# (a running total, the latest value), where a single pattern to wait on does not do.
LOG_NEW_FD=""
LOG_NEW_PART=""
log_new_lines() {
  local line
  NEW_LINES=()
  if [ -z "$LOG_NEW_FD" ]; then
    [ -f "$LOG" ] || return 0
    exec {LOG_NEW_FD}<"$LOG"
  fi
  while IFS= read -r -u "$LOG_NEW_FD" line; do
    NEW_LINES+=("$LOG_NEW_PART$line")
    LOG_NEW_PART=""
  done 2>/dev/null
  # A line still being written waits for its end.
  LOG_NEW_PART+="$line"
}

# Waits up to $3 seconds until the newest line of the log that matches $1 also matches $2 (both
# extended regular expressions): a state the log names only when it changes ("gauge column: ..."),
# which may have been named before the action and not since.
wait_last_line() {
  local i
  for ((i = 0; i < $3 * 5; i++)); do
    grep -aE -- "$1" "$LOG" 2>/dev/null | tail -1 | grep -qE -- "$2" && return 0
    kill -0 "$APP_PID" 2>/dev/null || fail "the program ended while waiting for the newest '$1' to match '$2'"
    sleep 0.2
  done
  fail "the newest line '$1' does not match '$2' within $3 s: $(grep -aE -- "$1" "$LOG" | tail -1)"
}

# Waits up to $3 seconds until more than $2 lines of the log match $1: a line that an earlier
# step of the same run already wrote does not count.
wait_log_more() {
  log_watch "$1" "$3" "$2" && return 0
  kill -0 "$APP_PID" 2>/dev/null || fail "the program ended while waiting for a new '$1'"
  fail "no new log line '$1' within $3 s"
}

# Waits up to $3 seconds for file $1 to hold a line matching $2 (extended regular expression): a
# file the program writes on its own time (settings written as a screen is left, say).
wait_file_line() {
  local i
  for ((i = 0; i < $3 * 5; i++)); do
    grep -qE -- "$2" "$1" 2>/dev/null && return 0
    sleep 0.2
  done
  grep -qE -- "$2" "$1" 2>/dev/null || fail "$1 holds no line '$2' within $3 s"
}

# Sets FILES to how many files (not starting with a dot) folder $1 holds, 0 when it does not exist.
file_count() {
  local f=("$1"/*)
  if [ -e "${f[0]}" ]; then FILES=${#f[@]}; else FILES=0; fi
}

# Prints the id of the program's window named $1 (waiting up to 60 s while the program runs);
# status 1 without one.
window_of() {
  local i id
  for ((i = 0; i < 600; i++)); do
    id=$(xdotool search --all --pid "$APP_PID" --name "$1" 2>/dev/null | head -1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    kill -0 "$APP_PID" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

# Sets X, Y, WIDTH and HEIGHT to the place and size of window $1.
window_geometry() {
  eval "$(xdotool getwindowgeometry --shell "$1")" || fail "no geometry for window $1"
}
