#!/usr/bin/env bash
# A long fight flown as a player flies it, under the sanitizer build: the carrier commander in
# Helios Minor (profile "carrier@HELIOS MINORZ", resumed with -R, game log at level 2), where the
# scenario's wing generator brings Terran insurgent raiders in every two game minutes and they go
# for the military carrier. The script plays for GAME_MINUTES game minutes (20 by default): time
# at x8 (Ctrl+A three times) for three game minutes, then x1 (Ctrl+A once more) for one, and all
# along the keys a player presses in such a fight: J and '.' / ',' on the left display, M and N
# (nearest hostile, nearest attacker) for a raider, F and A to fly the carrier at it (the rams),
# Enter for the guns, Alt+/ (a debug key) to turn the chosen raider on the carrier, Shift+[ and
# Shift+] for the shields (off now and then, so that the raiders' hits reach the ship's systems;
# full again), X to drop the target. A carrier that is destroyed ends the flight; the next flight starts from the
# profile again, and the game minutes add up over the flights.
#
# It fails on any sanitizer report (AddressSanitizer, UndefinedBehaviorSanitizer, ThreadSanitizer,
# LeakSanitizer), on glibc's heap checks and on any other abnormal end of the program, and prints
# its figures: wall time, game minutes, flights, hits on the carrier, collisions of the carrier
# (with damage), raiders destroyed, reports.
#
# Usage: scripts/soak_fight.sh [BUILD-DIR [GAME-MINUTES]]
#   BUILD-DIR: a configured build with kvl, mkdata and kvl_profile_writer built (default
#   build-test, the sanitizer build of scripts/test.sh); the script builds those three targets.
#   GAME-MINUTES: a whole number from 1 to 999999; anything else is refused with the usage
#   (exit status 2) before anything starts.
#   KEEP=1 keeps the temp folder (game folders and logs of every flight); NO_BUILD=1 takes the
#   programs as they are; PROFILE_WRITER names another build's profile writer (a build without
#   the tests has none).
#   SOAK_GAME names a game folder whose player left a flight in a fight's region (for instance a
#   career begun on the new-career form and flown there): each flight resumes it with -R instead.
#   KVL_MIN_FRAME_MS: the shortest frame (default 0: as fast as the machine draws, as players get it).
#
# Its children and its temp folder go with it however it ends, SIGKILL included: the kernel ends
# the X server and the game when the script ends (they run with PR_SET_PDEATHSIG, "setpriv
# --pdeathsig KILL"; the helpers that follow the game's log end with the game), and a watcher
# then ends the build if it still runs and removes the temp folder (kept with KEEP=1).
set -uo pipefail
ROOT="${KVL_ROOT:-$(cd "$(dirname "$0")/.." && pwd)}"
USAGE="usage: scripts/soak_fight.sh [BUILD-DIR [GAME-MINUTES]]"
[ $# -le 2 ] || { printf 'soak_fight.sh: at most two arguments, not %d\n%s\n' $# "$USAGE" >&2; exit 2; }
GAME_MINUTES=20
[ $# -lt 2 ] || GAME_MINUTES=$2
if [[ "$GAME_MINUTES" =~ ^0*([1-9][0-9]{0,5})$ ]]; then
  GAME_MINUTES=${BASH_REMATCH[1]}
else
  printf "soak_fight.sh: GAME-MINUTES is a whole number of game minutes from 1 to 999999, not '%s'\n%s\n" \
    "$GAME_MINUTES" "$USAGE" >&2
  exit 2
fi
BUILD="$(cd "${1:-$ROOT/build-test}" && pwd)" || { echo "no build folder ${1:-$ROOT/build-test}"; exit 2; }
command -v setpriv >/dev/null || { echo "FAIL: setpriv (util-linux) is not installed"; exit 2; }
source "$ROOT/scripts/env.sh"
WORK="$(mktemp -d "${TMPDIR:-/tmp}/kvl_soak_fight.XXXXXX")" || { echo "FAIL: no temp folder"; exit 2; }

# The watcher, a process of the script's own: it looks once a second whether its parent is still
# the script (from /proc: a process whose parent has ended is given another, and a pid used again
# cannot fool it), and once it is not, it ends the build's process group while the build runs and
# removes the temp folder (kept with KEEP=1). A script that ends by itself (a report, Ctrl+C) has
# cleaned up by then; SIGTERM, SIGHUP and SIGKILL end it without its own clean-up (bash runs no
# exit trap on them, and a trap of its own would wait for the wait under way), so they leave it
# to the watcher and to the children's death signal. The signals sent to the
# script's process group (Ctrl+C in the terminal) are the script's to answer: it ignores them.
soak_watch() {
  trap '' INT TERM HUP QUIT
  local stat fields nap i
  exec {nap}<>"$WORK/.watch"
  while read -r stat <"/proc/$BASHPID/stat"; do
    fields=(${stat##*) })
    [ "${fields[1]}" = "$SCRIPT_PID" ] || break
    read -r -t 1 -u "$nap" _
  done
  for group in $(cat "$WORK/.groups" 2>/dev/null); do kill -TERM -- "-$group" 2>/dev/null; done
  [ "${KEEP:-0}" = 1 ] && exit 0
  for ((i = 0; i < 50; i++)); do
    rm -rf "$WORK" 2>/dev/null
    [ -e "$WORK" ] || exit 0
    read -r -t 0.2 -u "$nap" _
  done
}
SCRIPT_PID=$$
mkfifo "$WORK/.watch" || { rm -rf "$WORK"; echo "FAIL: cannot make $WORK/.watch"; exit 2; }
soak_watch </dev/null >/dev/null 2>&1 &

if [ "${NO_BUILD:-0}" != 1 ]; then
  # In a process group of its own (cmake passes no signal on to the build tool): the watcher
  # ends the whole group when the script ends during the build.
  # The group is named before the build starts: the subshell leads no group, so setsid makes the
  # new group in the subshell's own process, whose id is the group's.
  ( echo "$BASHPID" >"$WORK/.groups"; exec setsid -w cmake --build "$BUILD" -j "${KVL_JOBS}" --target kvl mkdata kvl_profile_writer >/dev/null ) &
  BUILDING=$!
  wait "$BUILDING"
  built=$?
  : >"$WORK/.groups"
  [ "$built" -eq 0 ] || { rm -rf "$WORK"; echo "FAIL: the build of kvl, mkdata and kvl_profile_writer failed"; exit 2; }
fi

KVL="$BUILD/apps/kvl"; MKDATA="$BUILD/tools/mkdata"; DATA="$ROOT/data"
PROFILE_WRITER="${PROFILE_WRITER:-$BUILD/tests/e2e/kvl_profile_writer}"
export KVL_MIN_FRAME_MS="${KVL_MIN_FRAME_MS:-0}"
# Every report ends the program at once, with its stack. A quarantine of a gigabyte keeps freed
# memory poisoned for minutes of the fight, so a pointer kept that long past its object's end is
# still caught (the default 256 MB lasts seconds at the game's pace of allocation).
export ASAN_OPTIONS="halt_on_error=1:abort_on_error=0:detect_leaks=0:quarantine_size_mb=1024"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1"
CASE="soak fight"
# The X server and the game end when the script ends, however it ends.
CHILD_PREFIX=(setpriv --pdeathsig KILL --)
source "$ROOT/tests/e2e/e2e_game.sh"
# Under ThreadSanitizer Mesa's software renderer draws on the game's thread: its own worker
# threads synchronise in code the sanitizer does not see, and it reports races inside the driver
# (a fence's lock destroyed after a worker took it) that name no code of the game's. The threads
# left are the game's, SDL's audio thread (which mixes under the dummy driver too) and Mesa's
# shader cache writer.
if grep -aq '__tsan_init' "$KVL"; then export LP_NUM_THREADS="${LP_NUM_THREADS:-0}"; fi
# A build without sanitizers runs under glibc's own heap checks (the checking allocator, which
# this glibc keeps in a library of its own, and freed memory filled with a pattern): the game
# alone, through a wrapper, so that the tools beside it keep the plain allocator.
# SOAK_VALGRIND=1 runs the game under valgrind's memcheck instead (a build without sanitizers):
# every read of freed or unowned memory, every use of a value never set and every bad free is a
# report. The game is many times slower there, so the waits for its first frames are longer.
FLIGHT_START_WAIT=120
PACE=1
if [ "${SOAK_VALGRIND:-0}" = 1 ]; then
  grep -aqE '__(asan|tsan)_init' "$KVL" && { echo "FAIL: valgrind needs a build without sanitizers"; exit 2; }
  command -v valgrind >/dev/null || { echo "FAIL: valgrind is not installed"; exit 2; }
  VALGRIND_KVL="$WORK/kvl-memcheck"
  {
    echo '#!/bin/sh'
    echo 'export LP_NUM_THREADS=0'
    echo "exec valgrind --tool=memcheck --error-limit=no --track-origins=yes --num-callers=30 --suppressions=$ROOT/tests/valgrind.supp \"$KVL\" \"\$@\""
  } >"$VALGRIND_KVL"
  chmod +x "$VALGRIND_KVL"
  KVL="$VALGRIND_KVL"
  FLIGHT_START_WAIT=1800
  PACE=8
elif ! grep -aqE '__(asan|tsan)_init' "$KVL"; then
  CHECKED="$WORK/kvl-heap-checked"
  {
    echo '#!/bin/sh'
    echo 'export GLIBC_TUNABLES=glibc.malloc.check=3:glibc.malloc.perturb=165'
    for lib in /usr/lib/x86_64-linux-gnu/libc_malloc_debug.so.0 /lib64/libc_malloc_debug.so.0; do
      [ -e "$lib" ] && { echo "export LD_PRELOAD=$lib"; break; }
    done
    echo "exec \"$KVL\" \"\$@\""
  } >"$CHECKED"
  chmod +x "$CHECKED"
  KVL="$CHECKED"
fi

REPORTS='Invalid (read|write|free)|uninitialised|unaddressable|Mismatched free|ERROR SUMMARY: [1-9]|ERROR: AddressSanitizer|runtime error:|WARNING: ThreadSanitizer|ERROR: LeakSanitizer|SUMMARY: [A-Za-z]*Sanitizer|free\(\)|malloc\(\)|corrupted|double free|munmap_chunk|Segmentation fault|Aborted'
CARRIER='[Kk][Oo][Rr][Vv][Aa][Nn][Ee]'
START=$(date +%s)
FLIGHT=0
MINUTES=0      # game minutes flown in the flights before the current one
FLIGHT_MINUTES=0
SCALE=0        # the time compression step: 0 x1, 3 x8

# The game minutes of the current flight: the log's "game minute N" lines.
flight_minutes() { log_count '^game minute [0-9]+ '; }

# The sanitizer's or glibc's report in the program's error output; the program's end otherwise.
check_alive() {
  if grep -aqE "$REPORTS" "$WORK/err.txt" 2>/dev/null; then
    finish_figures
    fail "a report in the program's error output:
$(grep -aE -A40 "$REPORTS" "$WORK/err.txt" | head -80)"
  fi
  if ! kill -0 "$APP_PID" 2>/dev/null; then
    wait "$APP_PID"; RC=$?; APP_PID=""
    finish_figures
    fail "the program ended during the fight (exit status $RC):
$(tail -40 "$WORK/err.txt")"
  fi
}

# The game takes Shift, Ctrl and Alt as they are held when it reads a key from its ring, not as
# they were when the key went down: a key still unread when a later combination's modifier goes
# down is read with that modifier (N read as Alt+N opens the navigation computer, and the fight's
# keys go there). A combination waits (5 s at most, longer under valgrind) until the flight has
# read the keys sent before it; SENT counts the log's keys and those sent since, and falls back to
# what the log shows when a key was taken elsewhere.
SENT=0
key() {
  if [[ "$*" == *+* ]]; then
    local i read
    for ((i = 0; i < 25 * PACE; i++)); do
      read=$(log_count '^key [0-9]+$')
      [ "$read" -ge "$SENT" ] && break
      sleep 0.2
    done
    [ "$read" -ge "$SENT" ] || SENT=$read
  fi
  SENT=$((SENT + 1))
  xdotool key --window "$WID" "$@" 2>/dev/null || check_alive
}

# The pauses between the keys, longer under valgrind (a frame a second or so): a key must reach a
# frame of its own before the next one comes.
pause() { sleep "$(awk -v s="$1" -v p="$PACE" 'BEGIN { print s * p }')"; }

# The next time compression step: Ctrl+A ("key 430") once, its own line awaited; status 1 when
# the flight does not take it (the carrier lost, the commlink's message up).
time_step() {
  local n i; n=$(log_count '^key 430$')
  for ((i = 0; i < 5; i++)); do
    key ctrl+a
    log_watch '^key 430$' $((2 * PACE)) "$n" && { SCALE=$(((SCALE + 1) % 4)); return 0; }
    check_alive
    flight_lost && return 1
  done
  return 1
}
time_to() { while [ "$SCALE" -ne "$1" ]; do time_step || return 1; done; }

# The carrier is lost: the flight's end shows the commlink's official message.
flight_lost() { log_more_than '^player lost:|commlink message page 5 shown' 0; }

# Alt+/ turns the selected target on the carrier (a debug key with the log open).
turn_on_carrier() { key alt+slash; }

# Shields off ("shield level 0 of N") or full; pressed once, the log judged by the figures.
shields() { if [ "$1" = off ]; then key shift+bracketleft; else key shift+bracketright; fi; }

# One round of a player's keys in the fight.
fight_round() {
  local r=$1
  key j; pause 0.3
  key period; pause 0.3
  key comma; pause 0.3
  if ((r % 2)); then key n; else key m; fi
  pause 0.3
  turn_on_carrier
  if ((r % 3 == 0)); then key f; pause 0.2; key a; fi
  for ((k = 0; k < 3; k++)); do key Return; pause 0.2; done
  # The shields down for two rounds in twelve: the raiders' hits reach the systems, and the
  # carrier lives on for minutes (with them down all along it is lost within three).
  if ((r % 12 == 5)); then shields off; fi
  if ((r % 12 == 7)); then shields full; fi
  if ((r % 7 == 6)); then key x; fi
  check_alive
}

# A new flight from the profile, up to the end of the launch run; with SOAK_GAME, the saved flight
# of that game folder resumed (-R) as it was left.
flight_start() {
  FLIGHT=$((FLIGHT + 1))
  rm -rf "$WORK/game"
  SCALE=0
  if [ -n "${SOAK_GAME:-}" ]; then
    mkdir -p "$WORK/game"
    cp -a "$SOAK_GAME/." "$WORK/game/"
    rm -f "$LOG"
    start_kvl "$WORK/game" -w -N -R -d 2
    wait_log '^frame 101,' "$FLIGHT_START_WAIT"
    find_window
  else
    start_flight "carrier@HELIOS MINORZ"
  fi
  SENT=$(log_count '^key [0-9]+$')
  echo "flight $FLIGHT started ($MINUTES game minutes flown before it)"
}

# The flight ended (the carrier destroyed, the commlink's official message): its log is kept and
# the window closed.
flight_end() {
  cp "$LOG" "$WORK/flight$FLIGHT.log" 2>/dev/null
  cp "$WORK/err.txt" "$WORK/flight$FLIGHT.err" 2>/dev/null
  MINUTES=$((MINUTES + $(flight_minutes)))
  python3 "$ROOT/tests/e2e/close_window.py" "$WID" >"$WORK/close.txt" 2>&1
  local i
  for ((i = 0; i < 600; i++)); do kill -0 "$APP_PID" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$APP_PID" 2>/dev/null; then kill -9 "$APP_PID"; fi
  wait "$APP_PID"; RC=$?; APP_PID=""
  grep -aqE "$REPORTS" "$WORK/err.txt" && { finish_figures; fail "a report at the flight's end:
$(grep -aE -A40 "$REPORTS" "$WORK/err.txt" | head -80)"; }
}

# The figures over every flight's log (the current one included).
FIGURES_DONE=0
finish_figures() {
  [ "$FIGURES_DONE" = 1 ] && return
  FIGURES_DONE=1
  [ -n "$APP_PID" ] && [ -f "$LOG" ] && cp "$LOG" "$WORK/flight$FLIGHT.log" 2>/dev/null
  local logs=("$WORK"/flight*.log) now minutes hits sys coll ramdmg dest reports
  now=$(date +%s)
  minutes=$MINUTES
  [ -n "$APP_PID" ] && minutes=$((MINUTES + $(flight_minutes)))
  hits=$(cat "${logs[@]}" 2>/dev/null | grep -acE "^[0-9]+ unit hit on ([A-Z]+-)?$CARRIER\b")
  sys=$(cat "${logs[@]}" 2>/dev/null | grep -acE '^craft 0 system [0-9]+ damaged by')
  coll=$(cat "${logs[@]}" 2>/dev/null | grep -aE ":.*$CARRIER.* collided \(dmg:|: .* and .*$CARRIER.* collided \(dmg:" | grep -acvE '\(dmg:0\)')
  ramdmg=$(cat "${logs[@]}" 2>/dev/null | grep -aE "$CARRIER.* collided \(dmg:[1-9]|collided \(dmg:[1-9].*" | grep -a "$CARRIER" |
    sed -nE 's/.*\(dmg:([0-9]+)\).*/\1/p' | sort -n | sed -n '1p;$p' | paste -sd- -)
  dest=$(cat "${logs[@]}" 2>/dev/null | grep -acE '^[A-Z]+/[A-Z]+ .* destroyed$|^TER/INS .* destroyed by ')
  reports=$(cat "$WORK"/flight*.err "$WORK/err.txt" 2>/dev/null | grep -acE "$REPORTS")
  echo "==== soak fight figures ===="
  echo "wall time:            $((now - START)) s"
  echo "game minutes:         $minutes (of $GAME_MINUTES)"
  echo "flights:              $FLIGHT"
  echo "hits on the carrier:  $hits (system damage lines: $sys)"
  echo "carrier collisions:   $coll with damage (dmg ${ramdmg:-none})"
  echo "craft destroyed:      $dest"
  echo "sanitizer/heap reports: $reports"
}

flight_start
round=0
stuck=0
while :; do
  FLIGHT_MINUTES=$(flight_minutes)
  [ $((MINUTES + FLIGHT_MINUTES)) -ge "$GAME_MINUTES" ] && break
  if flight_lost; then
    flight_end
    flight_start
    continue
  fi
  # Three game minutes of every four at x8, the fourth at x1.
  if (((MINUTES + FLIGHT_MINUTES) % 4 == 3)); then target=0; else target=3; fi
  if ! time_to "$target"; then
    stuck=$((stuck + 1))
    [ "$stuck" -lt 10 ] || fail "Ctrl+A did not reach the flight"
    continue
  fi
  stuck=0
  fight_round "$round"
  round=$((round + 1))
  pause 1
done

check_alive
if flight_lost; then
  flight_end
else
  MINUTES=$((MINUTES + $(flight_minutes)))
  cp "$LOG" "$WORK/flight$FLIGHT.log"
  quit_game
  cp "$WORK/err.txt" "$WORK/flight$FLIGHT.err"
fi
finish_figures
grep -aqE "$REPORTS" "$WORK/err.txt" && fail "a report at the program's end:
$(grep -aE -A40 "$REPORTS" "$WORK/err.txt" | head -80)"
echo "PASS"
