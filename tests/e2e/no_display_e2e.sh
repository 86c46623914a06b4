#!/usr/bin/env bash
# Without a display the game and the editor stop at once: "no display: set DISPLAY or run it on a
# desktop" on standard error, exit status 1, nothing made in the game folder. SDL would otherwise
# fall back to a video driver that shows nothing, and the game would run unseen.
# Usage: no_display_e2e.sh KVL ZQSTUDIO MKDATA DATA-DIR
set -uo pipefail
KVL="$1"; STUDIO="$2"; MKDATA="$3"; DATA="$4"
HERE="$(cd "$(dirname "$0")" && pwd)"
WORK="$(mktemp -d "${TMPDIR:-/tmp}/kvl_no_display_e2e.XXXXXX")"
FAIL_LOGS=("$WORK/err.txt" "$WORK/out.txt")
source "$HERE/e2e_lib.sh"
export XDG_CONFIG_HOME="$WORK/config"
make_game

# Runs program $1 (with the remaining arguments) in the game folder with no display at all.
run_without_display() {
  local program="$1"; shift
  ( cd "$WORK/game" && exec env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$program" "$@" \
      >"$WORK/out.txt" 2>"$WORK/err.txt" </dev/null ) &
  APP_PID=$!
  wait_exit 30
  [ "$RC" -eq 1 ] || fail "$(basename "$program") ended with status $RC, not 1"
  grep -qx "$(basename "$program"): no display: set DISPLAY or run it on a desktop" "$WORK/err.txt" ||
    fail "$(basename "$program") did not say there is no display"
}

run_without_display "$KVL" -w
[ ! -e "$WORK/game/kvldebug.log" ] && [ ! -e "$WORK/game/kvlconfig.ini" ] ||
  fail "the game started before it found no display"
run_without_display "$KVL" -w -d 2
[ ! -e "$WORK/game/kvldebug.log" ] || fail "the game opened its log before it found no display"
run_without_display "$STUDIO" models/icmk2.3d
[ ! -e "$WORK/game/zqgfxdebug.log" ] && [ ! -e "$WORK/game/shots" ] ||
  fail "the editor started before it found no display"
echo "no display: both programs stopped with status 1"
