#!/usr/bin/env bash
# How much of one core the game and the editor take while they wait for the player, under an Xvfb
# server of the script's own with Mesa's software renderer: the CPU time of the whole process
# (every thread, the GL driver's included) over a wall-clock window, as a share of one core.
#
#   scripts/idle_cpu.sh [SECONDS]        # 10 s windows by default
#
# Cases, each from a fresh start in a fresh copy of the sample game folder (made by mkdata):
#   menu     kvl at the main menu
#   options  kvl on the options screen (C at the main menu)
#   flight   kvl in flight after the quick start (I at the main menu), the launch run over
#   still    zqStudio with the sample rotor (models/rotor.3d) open: nothing in the scene moves
#   studio   zqStudio with the sample fighter (models/icmk2.3d) open: its engine flame animates
# Uses the release build in build/ (scripts/run.sh makes it; BUILD names another build folder) and
# the end-to-end tests' helpers (tests/e2e/e2e_lib.sh). KVL_MIN_FRAME_MS and KVL_UNPACED are
# cleared: the programs run as players run them. Prints one line a case:
#   <case> <cpu seconds> / <wall seconds> = <percent of one core>
set -uo pipefail
source "$(dirname "$0")/env.sh"
cd "$KVL_ROOT"
SECONDS_WINDOW="${1:-10}"
BUILD="${BUILD:-build}"
KVL="$KVL_ROOT/$BUILD/apps/kvl"
STUDIO="$KVL_ROOT/$BUILD/apps/zqStudio"
MKDATA="$KVL_ROOT/$BUILD/tools/mkdata"
DATA="$KVL_ROOT/data"
for p in "$KVL" "$STUDIO" "$MKDATA"; do
  [ -x "$p" ] || { echo "missing $p: build it first (scripts/run.sh, or cmake --build $BUILD)"; exit 1; }
done

WORK="$(mktemp -d "${TMPDIR:-/tmp}/kvl_idle_cpu.XXXXXX")"
CASE=idle_cpu
source "$KVL_ROOT/tests/e2e/e2e_lib.sh"  # its own Xvfb, cleanup, make_game, waits
unset KVL_MIN_FRAME_MS KVL_UNPACED
export SDL_AUDIODRIVER=dummy
export XDG_CONFIG_HOME="$WORK/config"  # the editor's settings and recent files stay in the temp folder
make_game
RUN="$WORK/run"
LOG="$RUN/kvldebug.log"
FAIL_LOGS=("$LOG" "$WORK/err.txt")
TICKS=$(getconf CLK_TCK)

# A fresh copy of the game folder in $RUN.
fresh_folder() { rm -rf "$RUN" && cp -r "$WORK/game" "$RUN"; }

# CPU ticks (user + system, all threads) of the program.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$APP_PID/stat"; }

# Measures the program over the window; prints the case's line.
measure() {
  local t0 t1 c0 c1
  c0=$(cpu_ticks) || fail "$1: the program is gone"
  t0=$(date +%s.%N)
  sleep "$SECONDS_WINDOW"
  c1=$(cpu_ticks) || fail "$1: the program is gone"
  t1=$(date +%s.%N)
  awk -v n="$1" -v c="$((c1 - c0))" -v hz="$TICKS" -v a="$t0" -v b="$t1" \
    'BEGIN { cpu = c / hz; wall = b - a; printf "%-8s %6.2f s / %5.2f s = %5.1f %% of one core\n", n, cpu, wall, 100 * cpu / wall }'
}

stop_app() {
  kill "$APP_PID" 2>/dev/null
  wait_exit 30
}

# Presses key $1 in window $WID (every 2 s, at most 10 times) until the log matches $2.
press_until() {
  local i
  for ((i = 0; i < 10; i++)); do
    grep -qaE "$2" "$LOG" && return 0
    xdotool key --window "$WID" "$1" 2>/dev/null
    sleep 2
  done
  wait_log "$2" 10
}

# kvl at the main menu (no intro) with log level $1.
start_kvl() {
  fresh_folder
  start_app "$RUN" "$KVL" -w -N -d "$1"
  wait_log '^Main menu shown' 60
  WID=$(window_of "Korvane Quelith") || fail "no game window"
}

start_kvl 1
sleep 2
measure menu
press_until c '^options page shown'
sleep 2
measure options
stop_app

start_kvl 2
press_until i '^Main menu choice 23'
wait_log '^transition sequence 3 ends' 120
sleep 2
measure flight
stop_app

# The editor with one model, case $1, file $2.
studio_case() {
  fresh_folder
  start_app "$RUN" "$STUDIO" "$2"
  window_of "zqStudio" >/dev/null || fail "no editor window"
  sleep 3
  measure "$1"
  stop_app
}

studio_case still models/rotor.3d
studio_case studio models/icmk2.3d
