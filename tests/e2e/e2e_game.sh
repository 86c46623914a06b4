# Sourced by the end-to-end scripts that run kvl: the shared helpers (e2e_lib.sh), the game's
# log, starting kvl, its window and its orderly end.
# The caller sets KVL, MKDATA, DATA and WORK (a fresh temp folder), and may set CASE.
LOG="$WORK/game/kvldebug.log"
FAIL_LOGS=("$LOG" "$WORK/err.txt" "$WORK/out.txt")
source "$(dirname "${BASH_SOURCE[0]}")/e2e_lib.sh"
export SDL_AUDIODRIVER=dummy

# The prepared-profile writer (tests/support's fixture writer), built beside these scripts' tests.
PROFILE_WRITER="${PROFILE_WRITER:-$(dirname "$KVL")/../tests/e2e/kvl_profile_writer}"

# Writes prepared profiles into game folder $1: profile_prepare DIR STATE PROFILE... (states:
# "quick", "quick:NAME").
profile_prepare() {
  "$PROFILE_WRITER" "$@" >>"$WORK/profiles.txt" 2>&1 || fail "profile writer: $(tail -3 "$WORK/profiles.txt")"
}

# Runs kvl in the background in folder $1 with the remaining arguments. With -R (no main menu) a
# game folder without player files gets the quick-start player as profile 0 first, so the game
# goes straight into flight; NO_PROFILE=1 leaves the folder as it is (the profiles screen shows).
start_kvl() {
  local dir="$1"; shift
  if [[ " $* " == *" -R "* && -z "${NO_PROFILE:-}" ]] && ! compgen -G "$dir/save/player?.sgd" >/dev/null; then
    profile_prepare "$dir" quick 0
  fi
  start_app "$dir" "$KVL" "$@"
}

# Runs kvl to its end (bounded) in folder $1; sets RC.
run_kvl() {
  start_kvl "$@"
  wait_exit 60
}

# Makes the game folder at 640 x 480 and starts kvl windowed, straight into flight, log level 2.
start_game() {
  make_game
  printf '[config]\nResolution=640x480\n' >"$WORK/game/kvlconfig.ini"
  start_kvl "$WORK/game" -w -N -R -d 2
}

# Prints the game's window id; status 1 without one.
window_id() { window_of "Korvane Quelith"; }

# Sets WID to the game's window; call it once frames run (the graphics start may replace the first
# X window).
find_window() {
  WID=$(window_id) || fail "no game window"
}

# Esc quits; kvl must end with exit code 0.
quit_game() {
  xdotool key --window "$WID" Escape
  wait_exit 60
  [ "$RC" -eq 0 ] || fail "exit code $RC"
}
