#!/usr/bin/env bash
# Drives the real kvl in a game folder made by mkdata and judges the files it writes.
# Usage: kvl_e2e.sh CASE KVL MKDATA DATA-DIR
# Every wait is bounded; a kvl that does not end in time is killed and the case fails.
set -uo pipefail
CASE="$1"; KVL="$2"; MKDATA="$3"; DATA="$4"
HERE="$(cd "$(dirname "$0")" && pwd)"
WORK="$(mktemp -d "${TMPDIR:-/tmp}/kvl_e2e_${CASE}.XXXXXX")"
source "$HERE/e2e_game.sh"

# The start-up lines, in their order.
check_startup_order() {
  local expected=("Resource files loaded ok" "randomising" "Misc allocations" "Setup sin() table" "iam_init()"
    "alloc mtds" "new PLAYER" "alliance_init()" "WindowResize()" "palette_load()" "Initialise Commlink"
    "Initialise pte" "sound_init()" "keyboard_open()" "Initialise debris" "Initialise stars" "Initialise planet"
    "control_open()" "init() completed")
  local last=0 line n
  for line in "${expected[@]}"; do
    n=$(grep -nxF "$line" "$WORK/game/kvldebug.log" | head -1 | cut -d: -f1)
    [ -n "$n" ] || fail "start-up line '$line' missing"
    [ "$n" -gt "$last" ] || fail "start-up line '$line' out of order"
    last=$n
  done
}

# The shutdown line is followed only by the texture cache's release: its total, then one line
# for every texture the game loaded (none while the flight draws no cached picture).
check_shutdown_tail() {
  local log="$WORK/game/kvldebug.log" n
  n=$(grep -nxF -- "-- Game shutting down --" "$log" | tail -1 | cut -d: -f1)
  [ -n "$n" ] || fail "no shutdown line"
  tail -n +"$((n + 1))" "$log" >"$WORK/after_shutdown.txt"
  head -1 "$WORK/after_shutdown.txt" | grep -qE '^Total bitmaps loaded: [0-9]+ bytes$' ||
    fail "the shutdown line is not followed by the texture cache's total"
  if tail -n +2 "$WORK/after_shutdown.txt" | grep -qvE '^Freeing texture '; then
    fail "lines other than the texture cache's after the shutdown line"
  fi
  sed -nE 's/^(Opaque|Transparent) texture: (.*) \([0-9]+,[0-9]+\)loaded$/\2/p' "$log" | sort >"$WORK/loaded.txt"
  sed -nE 's/^Freeing texture (.*)$/\1/p' "$WORK/after_shutdown.txt" | sort >"$WORK/freed.txt"
  cmp -s "$WORK/loaded.txt" "$WORK/freed.txt" || fail "freed textures differ from loaded ones: $(diff "$WORK/loaded.txt" "$WORK/freed.txt" | head -5 | tr '\n' ' ')"
}

# A flight that runs frames and ends through the orderly shutdown; $1 says how it is ended:
# key (Esc), close (the window closed in flight), screen_close (closed while a management
# screen shows) or shot (Esc after a screen check).
flight_case() {
  local how="$1"
  make_game
  # A settings file with one setting of our own: the shutdown must write the rest and keep it.
  printf '[config]\nResolution=640x480\n[e2e]\nmarker=kept\n' >"$WORK/game/kvlconfig.ini"
  # Straight into the flight: no intro (N), no main menu on the first pass (R).
  start_kvl "$WORK/game" -w -N -R -d 2
  # Look the window up once frames run: the graphics start may replace the first X window.
  wait_log '^frame 101,' 120
  find_window
  if [ "$how" = shot ]; then
    xwd -root -silent >"$WORK/screen.xwd" || fail "xwd failed"
    window_geometry "$WID"
    python3 "$HERE/xwd_check.py" "$WORK/screen.xwd" "${SHOT_OUT:-$WORK/screen.png}" "$X" "$Y" "$WIDTH" "$HEIGHT" ||
      fail "screen check"
  fi
  if [ "$how" = screen_close ]; then
    xdotool key --window "$WID" alt+r || fail "xdotool key failed"
    wait_log '^roster screen shown$' 60
  fi
  if [ "$how" = close ] || [ "$how" = screen_close ]; then
    python3 "$HERE/close_window.py" "$WID" >"$WORK/close.txt" 2>&1 || fail "could not ask the window to close: $(cat "$WORK/close.txt"); windows: $(xdotool search --name Korvane | tr "\n" " ")"
    wait_exit 60
    [ "$RC" -eq 0 ] || fail "exit code $RC"
  else
    quit_game
  fi
  check_startup_order
  if [ "$how" = close ] || [ "$how" = screen_close ]; then
    grep -qx "Window closed" "$WORK/game/kvldebug.log" || fail "close not seen"
    grep -qx "flight_run() ends with FlightState 1" "$WORK/game/kvldebug.log" || fail "flight did not end with quit"
  else
    grep -q "^Main menu choice 16" "$WORK/game/kvldebug.log" || fail "quit not chosen on the main menu"
  fi
  grep -qx "Writing kvlconfig.ini with index 0" "$WORK/game/kvldebug.log" || fail "settings not saved"
  check_shutdown_tail
  grep -qx "marker=kept" "$WORK/game/kvlconfig.ini" || fail "kvlconfig.ini lost the user's setting"
  grep -q "^FlightPathTrails=" "$WORK/game/kvlconfig.ini" || fail "kvlconfig.ini not written by the shutdown"
}

# Two copies in one game folder: while the first flies, a second copy (profile 1, as a player
# would start a second game) stops at once with exit status 1, naming the folder and the first
# copy, and writes nothing: the first copy's settings, career files and log stay as they were.
# The first copy killed (no orderly end), a new copy starts in the folder and quits normally.
second_copy_case() {
  make_game
  printf '[config]\nResolution=640x480\n' >"$WORK/game/kvlconfig.ini"
  start_kvl "$WORK/game" -w -N -R -d 2
  wait_log '^frame 101,' 120
  local first="$APP_PID" folder
  folder=$(realpath "$WORK/game")
  [ "$(cat "$WORK/game/kvl.lock")" = "kvl $first" ] || fail "kvl.lock holds '$(cat "$WORK/game/kvl.lock")'"
  ( cd "$WORK/game" && find save kvlconfig.ini -type f -exec md5sum {} + | sort ) >"$WORK/before.md5"
  head -5 "$LOG" >"$WORK/log_head.txt"
  # The second copy: bounded, in the background, its output apart from the first's.
  ( cd "$WORK/game" && exec "$KVL" -w -N -d 2 >"$WORK/second_out.txt" 2>"$WORK/second_err.txt" </dev/null ) &
  local second=$! i rc
  for ((i = 0; i < 600; i++)); do kill -0 "$second" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$second" 2>/dev/null; then kill -9 "$second"; wait "$second"; fail "the second copy did not stop"; fi
  wait "$second"; rc=$?
  [ "$rc" -eq 1 ] || fail "the second copy's exit status is $rc"
  grep -qxF "kvl: $folder is in use by another running copy of kvl (process $first); only one copy at a time may use a game folder's settings and saved games" \
    "$WORK/second_err.txt" || fail "the second copy's message: $(cat "$WORK/second_err.txt")"
  ( cd "$WORK/game" && md5sum -c --quiet "$WORK/before.md5" ) >"$WORK/changed.txt" 2>&1 || fail "files changed: $(cat "$WORK/changed.txt")"
  head -5 "$LOG" | cmp -s - "$WORK/log_head.txt" || fail "the first copy's log was started anew"
  kill -0 "$first" 2>/dev/null || fail "the first copy ended"
  # The first copy dies without its orderly end: the folder is free again.
  kill -9 "$first"
  wait "$first" 2>/dev/null
  APP_PID=""
  mv "$LOG" "$WORK/first.log"
  start_kvl "$WORK/game" -w -N -d 2
  wait_log '^Main menu shown' 120
  find_window
  [ "$(cat "$WORK/game/kvl.lock")" = "kvl $APP_PID" ] || fail "kvl.lock holds '$(cat "$WORK/game/kvl.lock")' after the restart"
  menu_quit
}

# Runs kvl in folder $1 and expects exit code $2 ("nonzero" for any but 0) and message $3 on
# standard error.
expect_fatal() {
  run_kvl "$1" -w
  if [ "$2" = nonzero ]; then [ "$RC" -ne 0 ] || fail "exit code 0"
  else [ "$RC" -eq "$2" ] || fail "exit code $RC, not $2"; fi
  grep -qF "$3" "$WORK/err.txt" || fail "message '$3' missing"
}

# Clicks the main menu's quick-start hot spot at ($1, $2) of the window until the choice is
# logged. Each press is held until then (or 5 s): a click that came too late for the menu would be
# a new click in flight and open the command menu there.
menu_quick_start() { hold_click "$1" "$2" '^Main menu choice 23' 20; }

# The value of key $2 in section [$1] of the game folder's kvlconfig.ini.
config_value() {
  awk -F= -v s="[$1]" -v k="$2" '/^\[/ { in_s = (tolower($0) == tolower(s)) } in_s && $1 == k { print substr($0, length(k) + 2); exit }' \
    "$WORK/game/kvlconfig.ini" | tr -d '\r'
}

# The quick start from the main menu writes the new player's profile keys into kvlconfig.ini's
# [player] section, and they are still there after the flight and the settings' last save.
quick_start_keys_case() {
  make_game
  printf '[config]\nResolution=640x480\n' >"$WORK/game/kvlconfig.ini"
  start_kvl "$WORK/game" -w -N -d 2
  find_window
  wait_log '^Main menu shown at 640x480' 60
  menu_quick_start 512 331
  wait_log '^frame 101,' 120
  quit_game
  local key want got
  for key in ScenarioFile=cmdr_ZQR0000 Age=35 AssetModel=icmk2.3d AssetName="interceptor mk2" StartRegion=XC1Z \
             DockLocation=VIDEZOHQ Assignment=ROAM; do
    want="${key#*=}"
    got="$(config_value player "${key%%=*}")"
    [ "$got" = "$want" ] || fail "[player] ${key%%=*} is '$got', not '$want'"
  done
}

# The logo film plays to its end, the main menu shows at the window's size, and a click on its
# quick-start hot spot starts the flight.
intro_menu_case() {
  make_game
  printf '[config]\nResolution=800x600\n' >"$WORK/game/kvlconfig.ini"
  start_kvl "$WORK/game" -w -d 2
  find_window
  wait_log '^Film qvlogo played to its end' 120
  wait_log '^Main menu shown at 800x600' 60
  # Quick start is 467..557 x 316..346 at 640x480, so 583..696 x 395..432 at 800x600.
  menu_quick_start 640 413
  wait_log '^frame 101,' 120
  quit_game
}

# A key ends the logo film early; Q on the main menu then quits without a flight.
intro_skip_case() {
  make_game
  printf '[config]\nResolution=640x480\n' >"$WORK/game/kvlconfig.ini"
  start_kvl "$WORK/game" -w -d 2
  local i
  find_window
  if ! grep -q '^Film qvlogo' "$LOG" 2>/dev/null; then
    for ((i = 0; i < 100; i++)); do
      xdotool key --window "$WID" space 2>/dev/null
      log_watch '^Film qvlogo' 0.2 && break
    done
  fi
  wait_log '^Film qvlogo stopped by a key' 10
  wait_log '^Main menu shown' 60
  xdotool key --window "$WID" q || fail "xdotool key failed"
  wait_exit 60
  [ "$RC" -eq 0 ] || fail "exit code $RC"
  grep -q '^Main menu choice 16' "$WORK/game/kvldebug.log" || fail "quit not chosen"
  if grep -q '^frame ' "$WORK/game/kvldebug.log"; then fail "a flight ran after quit"; fi
}

# World time follows the wall clock: over 10 s of flight the game clock advances 10 s (5 %).
world_time_case() {
  start_game
  wait_log '^frame 101,' 120
  find_window
  python3 "$HERE/world_time_check.py" "$LOG" 10 0.05 >"$WORK/time.txt" 2>&1 || fail "world time: $(cat "$WORK/time.txt")"
  cat "$WORK/time.txt"
  quit_game
}

# The restart keeps the command ship's probe slots in step with the player record and logs the
# first slot's state at log level 1.
probe_upkeep_case() {
  make_game
  printf '[config]\nResolution=640x480\n' >"$WORK/game/kvlconfig.ini"
  start_kvl "$WORK/game" -w -N -R -d 1
  wait_log '^probe 0 itm is -?[0-9]+$' 120
  grep -qE '^probe 0 status is -?[0-9]+$' "$LOG" || fail "no probe status line"
  n_status=$(grep -nE '^probe 0 status is ' "$LOG" | head -1 | cut -d: -f1)
  n_item=$(grep -nE '^probe 0 itm is ' "$LOG" | head -1 | cut -d: -f1)
  [ "$n_item" -eq $((n_status + 1)) ] || fail "the item line does not follow the status line"
  sleep 1
  find_window
  quit_game
}

# A Resolution larger than the display falls back to the display's largest mode (the test
# display is 1280 x 1024), with a line in the game log; the player's setting is kept.
large_resolution_case() {
  make_game
  printf '[config]\nResolution=20000x15000\n' >"$WORK/game/kvlconfig.ini"
  start_kvl "$WORK/game" -w -N -R -d 2
  wait_log '^frame 101,' 120
  grep -qx "Resolution 20000x15000 is larger than the display: using 1280x1024" "$LOG" || fail "no fall-back line"
  find_window
  eval "$(xdotool getwindowgeometry --shell "$WID")"
  [ "$WIDTH" -eq 1280 ] && [ "$HEIGHT" -eq 1024 ] || fail "window is ${WIDTH}x${HEIGHT}"
  quit_game
  grep -qx "Resolution=20000x15000" "$WORK/game/kvlconfig.ini" || fail "the player's setting was not kept"
}

# A settings file that cannot be written: a read-only kvlconfig.ini, or a folder of that name.
# The game runs and quits normally, naming the file on standard error; a read-only file is kept.
unwritable_config_case() {
  make_game
  printf '[config]\nResolution=640x480\n' >"$WORK/game/kvlconfig.ini"
  chmod 444 "$WORK/game/kvlconfig.ini"
  start_kvl "$WORK/game" -w -N -R -d 2
  wait_log '^frame 101,' 120
  find_window
  quit_game
  grep -q "^Cannot write .*kvlconfig.ini: the file is read-only$" "$WORK/err.txt" || fail "read-only file not reported"
  [ "$(cat "$WORK/game/kvlconfig.ini")" = "$(printf '[config]\nResolution=640x480')" ] || fail "read-only file changed"
  rm -f "$WORK/game/kvlconfig.ini" "$LOG"
  mkdir "$WORK/game/kvlconfig.ini"
  start_kvl "$WORK/game" -w -N -R -d 2
  wait_log '^frame 101,' 120
  find_window
  quit_game
  grep -q "^Cannot write .*kvlconfig.ini: a folder has its name$" "$WORK/err.txt" || fail "folder not reported"
}

# Ctrl+G until the log has said "Screen shot .\SHOTS\PHOTO000.TGA" $1 times: a press is repeated
# only when the one before left no line (keys sent before the window takes them are lost).
photo000_key() {
  local i line='Screen shot .\SHOTS\PHOTO000.TGA'
  for ((i = 0; i < 20; i++)); do
    [ "$(grep -cxF "$line" "$LOG")" -ge "$1" ] && return 0
    xdotool key --window "$WID" ctrl+g || fail "xdotool key failed"
    log_watch '^Screen shot \.\\SHOTS\\PHOTO000\.TGA$' 5 $(($1 - 1)) && return 0
  done
  fail "no line '$line' (number $1)"
}

# A game folder fresh from mkdata, nothing added by hand: mkdata made SHOTS empty, and Ctrl+G in
# flight saves SHOTS\PHOTO000.TGA. With the folder taken away, the next Ctrl+G makes it again.
shots_folder_case() {
  make_game
  [ -d "$WORK/game/SHOTS" ] || fail "mkdata made no SHOTS folder"
  [ -z "$(ls -A "$WORK/game/SHOTS")" ] || fail "mkdata's SHOTS folder is not empty"
  start_kvl "$WORK/game" -w -N -R -d 2
  wait_log '^frame 101,' 120
  find_window
  photo000_key 1
  [ -s "$WORK/game/SHOTS/PHOTO000.TGA" ] || fail "no SHOTS/PHOTO000.TGA"
  [ "$(ls "$WORK/game/SHOTS")" = PHOTO000.TGA ] || fail "more than one picture: $(ls "$WORK/game/SHOTS" | tr '\n' ' ')"
  rm -r "$WORK/game/SHOTS"
  photo000_key 2
  [ -s "$WORK/game/SHOTS/PHOTO000.TGA" ] || fail "SHOTS was not made again"
  quit_game
  if grep -q "^Screen shot" "$WORK/err.txt"; then fail "a screen-shot failure was reported: $(grep '^Screen shot' "$WORK/err.txt")"; fi
}

# The command line: an argument that names no option (a path, a long option mistyped, a letter of
# no option) is named with the usage, exit status 2, before anything starts: no window, nothing
# written in the game folder. --help prints the usage and --version the version, both exit 0.
arguments_case() {
  make_game
  ls -A "$WORK/game" | sort >"$WORK/files_before.txt"
  local arg
  for arg in "$WORK/game" --versions -Z; do
    run_kvl "$WORK/game" -w "$arg"
    [ "$RC" -eq 2 ] || fail "'$arg': exit code $RC, not 2"
    [ "$(head -1 "$WORK/err.txt")" = "kvl: unknown argument '$arg'" ] || fail "'$arg': $(head -3 "$WORK/err.txt")"
    grep -q "^usage: kvl \[options\]$" "$WORK/err.txt" || fail "'$arg': no usage"
    grep -q "^  -L N    language N$" "$WORK/err.txt" || fail "'$arg': the usage lacks -L N"
    [ ! -s "$WORK/out.txt" ] || fail "'$arg': standard output: $(head -3 "$WORK/out.txt")"
  done
  run_kvl "$WORK/game" --help
  [ "$RC" -eq 0 ] || fail "--help: exit code $RC"
  grep -q "^usage: kvl \[options\]$" "$WORK/out.txt" || fail "--help: no usage: $(head -3 "$WORK/out.txt")"
  grep -q "^  -d N    game log kvldebug.log at level N$" "$WORK/out.txt" || fail "--help: the usage lacks -d N"
  run_kvl "$WORK/game" --version
  [ "$RC" -eq 0 ] || fail "--version: exit code $RC"
  [ "$(cat "$WORK/out.txt")" = "kvl 2.2.09.02 of Mar 15 2001" ] || fail "--version: $(cat "$WORK/out.txt")"
  ls -A "$WORK/game" | sort | cmp -s - "$WORK/files_before.txt" || fail "files made: $(ls -A "$WORK/game" | sort | comm -13 "$WORK/files_before.txt" -)"
}

# Languages: -L? lists only those whose file the game folder holds (exit 10): a second language
# file added is listed, a link that leads nowhere is not, and choosing its number says that the
# folder lacks it (exit 1). A number that names no language (0, 11, -1) is refused with the range
# (exit 2). "-L 1", the number after a blank, chooses language 1 and says so.
languages_case() {
  make_game
  cp "$WORK/game/ENGLISH.LNG" "$WORK/game/FRENCH.LNG"
  ln -s "$WORK/nowhere.lng" "$WORK/game/GERMAN.LNG"
  run_kvl "$WORK/game" -w -L ?
  [ "$RC" -eq 10 ] || fail "exit code $RC, not 10"
  [ "$(grep -E '^[0-9]+: ' "$WORK/out.txt" | tr '\n' ' ')" = "1: English 3: Francais " ] ||
    fail "listed: $(grep -E '^[0-9]+: ' "$WORK/out.txt" | tr '\n' ' ')"
  run_kvl "$WORK/game" -w -N -L 2
  [ "$RC" -eq 1 ] || fail "-L 2 with a dangling GERMAN.LNG: exit code $RC, not 1"
  grep -qxF "Language 2 is not in the game folder (GERMAN.LNG is missing or no plain file); -L? lists the languages it holds" \
    "$WORK/err.txt" || fail "-L 2 with a dangling GERMAN.LNG: $(tail -3 "$WORK/err.txt")"
  [ -L "$WORK/game/GERMAN.LNG" ] && [ ! -e "$WORK/nowhere.lng" ] || fail "-L 2 made the link's target"
  rm "$WORK/game/FRENCH.LNG" "$WORK/game/GERMAN.LNG"
  local n
  for n in 0 11 -1; do
    run_kvl "$WORK/game" -w -N -L "$n"
    [ "$RC" -eq 2 ] || fail "-L $n: exit code $RC, not 2"
    [ "$(cat "$WORK/err.txt")" = "kvl: there is no language $n: -L takes 1 to 10 (-L? lists the languages of the game folder)" ] ||
      fail "-L $n: $(head -3 "$WORK/err.txt")"
  done
  start_kvl "$WORK/game" -w -N -d 2 -L 1
  find_window
  grep -qx "Language set." "$WORK/err.txt" || fail "-L 1 chose no language: $(head -5 "$WORK/err.txt")"
  menu_quit
}

# A kvl.lock that is a folder or a link, in a game folder the game can write to, stops the game
# with exit status 1 and the file named, before anything is written; the link's target is kept.
lock_file_case() {
  make_game
  local folder kind
  folder=$(realpath "$WORK/game")
  for kind in folder dangling link; do
    rm -rf "$WORK/game/kvl.lock" "$WORK/target"
    case "$kind" in
      folder) mkdir "$WORK/game/kvl.lock" ;;
      dangling) ln -s "$WORK/gone" "$WORK/game/kvl.lock" ;;
      link) printf 'kept\n' >"$WORK/target"; ln -s "$WORK/target" "$WORK/game/kvl.lock" ;;
    esac
    local why="it is a symbolic link"
    [ "$kind" = folder ] && why="a folder has its name"
    run_kvl "$WORK/game" -w -N -d 2
    [ "$RC" -eq 1 ] || fail "$kind: exit code $RC, not 1"
    grep -qxF "kvl: cannot lock the game folder: $folder/kvl.lock: $why; delete it, and kvl makes a new one" "$WORK/err.txt" ||
      fail "$kind: $(cat "$WORK/err.txt")"
    [ ! -e "$WORK/game/kvldebug.log" ] || fail "$kind: the log was opened"
    [ ! -e "$WORK/gone" ] || fail "$kind: the link's target was made"
  done
  [ "$(cat "$WORK/target")" = kept ] || fail "the link's target changed"
}

# A kvldebug.log that is a symbolic link is not written through: the game says so on standard
# error and runs without its log; the file the link leads to is unchanged.
log_link_case() {
  make_game
  printf 'not the log\n' >"$WORK/target"
  ln -s "$WORK/target" "$WORK/game/kvldebug.log"
  run_kvl "$WORK/game" -w -d 2 "-L?"
  [ "$RC" -eq 10 ] || fail "exit code $RC, not 10"
  grep -qxF "kvl: kvldebug.log: it is a symbolic link; the game runs without it" "$WORK/err.txt" || fail "$(cat "$WORK/err.txt")"
  [ "$(cat "$WORK/target")" = "not the log" ] || fail "the link's target was written: $(head -3 "$WORK/target")"
  [ -L "$WORK/game/kvldebug.log" ] || fail "the link was replaced"
}

# Files a careless script leaves in the game folder: the logs of -d 2 that are a pipe or a link
# leading out of the folder are passed over with a line each (the game reaches its menu and its
# links' targets stay as they were); a kvlsetup.ini or a language file that is a pipe ends the
# start with the reason instead of waiting for a writer.
odd_files_case() {
  make_game
  printf 'kept\n' >"$WORK/outside.txt"
  mkfifo "$WORK/game/zqgfxdebug.log"
  ln -s "$WORK/outside.txt" "$WORK/game/alliance.txt"
  ln -s "$WORK/made.txt" "$WORK/game/kvlptedebug.log"
  start_kvl "$WORK/game" -w -N -d 2
  find_window
  menu_quit
  grep -qxF "zqgfxdebug.log: it is not a plain file (a device, a pipe or a socket); the program runs without it" "$WORK/err.txt" ||
    fail "graphics log: $(cat "$WORK/err.txt")"
  grep -qxF "alliance.txt: it is a symbolic link; the game runs without it" "$WORK/err.txt" || fail "alliance.txt: $(cat "$WORK/err.txt")"
  grep -qxF "alliance.txt: it is a symbolic link; the game runs without it" "$LOG" || fail "alliance.txt: not in the game log"
  [ "$(cat "$WORK/outside.txt")" = kept ] || fail "the link's target was written"
  [ ! -e "$WORK/made.txt" ] || fail "a dangling link's target was made"
  [ -p "$WORK/game/zqgfxdebug.log" ] || fail "the pipe was replaced"
  local file
  for file in kvlsetup.ini ENGLISH.LNG; do
    rm -rf "$WORK/game"
    make_game
    rm -f "$WORK/game/$file"
    mkfifo "$WORK/game/$file"
    run_kvl "$WORK/game" -w -N
    [ "$RC" -ne 0 ] || fail "$file: exit code 0"
    grep -qF "$file: it is not a plain file (a device, a pipe or a socket)" "$WORK/err.txt" || fail "$file: $(cat "$WORK/err.txt")"
  done
}

# kvlsetup.ini's home= is read whole however long it is: a long home= folder that exists is the
# one used (its kvl.lock is taken), and one that does not exist stops the game naming it.
long_home_case() {
  make_game
  local home="careers" native="$WORK/game/careers" part
  for part in aaaa bbbb cccc dddd; do
    home="$home\\$(printf "$part%.0s" {1..10})"
    native="$native/$(printf "$part%.0s" {1..10})"
  done
  [ "${#home}" -gt 130 ] || fail "fixture: home= of ${#home} characters"
  cp "$WORK/game/kvlsetup.ini" "$WORK/setup.ini"
  H="home=$home\\" awk '/^home=/ { print ENVIRON["H"]; next } 1' "$WORK/setup.ini" >"$WORK/game/kvlsetup.ini"
  grep -qF "home=$home\\" "$WORK/game/kvlsetup.ini" || fail "fixture: $(grep '^home=' "$WORK/game/kvlsetup.ini")"
  # Only its first folders exist: the game stops, naming the whole home= and the reason.
  mkdir -p "$(dirname "$native")"
  run_kvl "$WORK/game" -w -N -d 2
  [ "$RC" -eq 1 ] || fail "missing home: exit code $RC, not 1"
  grep -qxF "Invalid home= entry in kvlsetup.ini: $home\\: no such folder" "$WORK/err.txt" || fail "missing home: $(tail -3 "$WORK/err.txt")"
  grep -qxF "Invalid home= entry in kvlsetup.ini: $home\\: no such folder" "$LOG" || fail "missing home: not in the game log"
  mkdir -p "$native"
  rm -f "$LOG"
  start_kvl "$WORK/game" -w -N -d 2
  find_window
  [ "$(cat "$native/kvl.lock")" = "kvl $APP_PID" ] || fail "the home folder's lock: $(ls -A "$native")"
  menu_quit
}

# SIGHUP (the terminal closed) ends the flight as SIGTERM and closing the window do: the flight is
# saved and the game ends through its orderly shutdown with exit status 0.
hangup_case() {
  make_game
  printf '[config]\nResolution=640x480\n' >"$WORK/game/kvlconfig.ini"
  start_kvl "$WORK/game" -w -N -R -d 2
  wait_log '^frame 101,' 120
  find_window
  kill -HUP "$APP_PID"
  wait_exit 60
  [ "$RC" -eq 0 ] || fail "exit code $RC after SIGHUP"
  grep -qx "flight_run() ends with FlightState 1" "$LOG" || fail "the flight did not end with quit"
  grep -q '^saving .*player\.sav$' "$LOG" || fail "the flight was not saved"
  [ -s "$WORK/game/save/player.sav" ] || fail "no save/player.sav"
  check_shutdown_tail
}

case "$CASE" in
  no_setup)
    mkdir -p "$WORK/empty"
    expect_fatal "$WORK/empty" nonzero "Could not open kvlsetup.ini"
    ;;
  language_list)
    make_game
    run_kvl "$WORK/game" -w "-L?"
    [ "$RC" -eq 10 ] || fail "exit code $RC, not 10"
    grep -qx "1: English" "$WORK/out.txt" || fail "English not listed"
    # The sample folder holds no other language file: none other is offered.
    [ "$(grep -cE '^[0-9]+: ' "$WORK/out.txt")" -eq 1 ] || fail "listed: $(grep -E '^[0-9]+: ' "$WORK/out.txt" | tr '\n' ' ')"
    ;;
  start_region)
    # Straight into the flight in the sample start region; the screen-shot key photographs it.
    make_game
    printf '[config]\nResolution=640x480\n' >"$WORK/game/kvlconfig.ini"
    start_kvl "$WORK/game" -w -N -R -d 2
    wait_log "^Launch from station : 'VIDEZOHQ'" 120
    wait_log '^frame 101,' 120
    find_window
    first_photo
    python3 "$HERE/start_region_check.py" "$WORK/game/SHOTS/PHOTO000.TGA" "${START_SHOT_OUT:-$WORK/start.png}" ||
      fail "start region screen check"
    quit_game
    ;;
  surface)
    # A player whose start region is a planet surface: the restart stands the craft on the ground,
    # the terrain engine makes its mesh and the surface objects around it, and the screen-shot key
    # photographs the daylight sky, textured ground below the horizon and surface objects ahead,
    # clear at the 10 km view range and in the fog at 2 km.
    make_game
    printf '[config]\nResolution=640x480\n' >"$WORK/game/kvlconfig.ini"
    profile_prepare "$WORK/game" "quick@ASHBY SURFZ" 0
    start_kvl "$WORK/game" -w -N -R -d 2
    wait_log '^Allocating PTE mesh structures' 120
    wait_log 'created on surface' 120
    wait_log 'frame 101,' 120  # the surface objects' log line leaves no line end
    find_window
    first_photo
    python3 "$HERE/surface_check.py" "$WORK/game/SHOTS/PHOTO000.TGA" "${SURFACE_SHOT_OUT:-$WORK/surface.png}" ||
      fail "surface screen check"
    # Ctrl+W lowers the terrain view range to its least, 2 km: the fog closes in to 1.6-1.8 km and
    # the objects 5 km ahead take its colour.
    for ((i = 0; i < 12; i++)); do
      [ "$(grep -c '^key 417$' "$LOG")" -ge 8 ] && break
      xdotool key --window "$WID" ctrl+w
      log_watch '^key 417$' 0.3 7 && break
    done
    [ "$(grep -c '^key 417$' "$LOG")" -ge 8 ] || fail "Ctrl+W not taken"
    frame_drawn
    shoot
    python3 "$HERE/surface_check.py" --fogged "$SHOT" "${SURFACE_FOG_OUT:-$WORK/surface_fog.png}" ||
      fail "fogged surface screen check"
    quit_game
    ;;
  scenario)
    # The quick start's scenario: its craft greet at the start; at the first game minute (30 s of
    # frames) its timed user event fires and a handler answers it, its timeline starts (its start
    # event runs the picket's handler) and writes the HQ lines into the player's log.
    make_game
    printf '[config]\nResolution=640x480\n' >"$WORK/game/kvlconfig.ini"
    start_kvl "$WORK/game" -w -N -R -d 2
    wait_log "^region_craft_load\\(XC1Z\\): 7 scripted craft" 120
    wait_log "^broadcast 0,Picket to command: welcome to the Videzo approach\\.," 60
    grep -qE "^Script action for ([A-Z]+/[A-Z]+ )?Videzo picket:say" "$LOG" || fail "no say action of the picket at the start"
    wait_log "^Signalling user event 10" 150
    wait_log "^broadcast 0,Picket: traffic control reports the lane open\\.," 10
    wait_log "^Scenario 1 starts" 30
    wait_log "^broadcast 0,Videzo picket on station\\.," 30
    find_window
    quit_game
    printf '    04/13/3010 13:01 - HQ REPORT\n    Raiders reported near the Helios Minor gates.\n    Patrol the approaches and report to VIDEZOHQ.\n \n' >"$WORK/hq.expected"
    cmp -s "$WORK/game/save/player0.log" "$WORK/hq.expected" || fail "HQ log: $(cat -A "$WORK/game/save/player0.log" 2>&1)"
    ;;
  courier)
    # The sample courier waits beside the Videzo lane gate and leaves through it for Helios Minor:
    # the region change logs its leaving and its arrival (log level 2).
    make_game
    printf '[config]\nResolution=640x480\n' >"$WORK/game/kvlconfig.ini"
    start_kvl "$WORK/game" -w -N -R -d 2
    wait_log "^region_craft_load\\(XC1Z\\): 7 scripted craft" 120
    wait_log "^([A-Z]+/[A-Z]+ )?Videzo courier has left XC1$" 300
    wait_log "^([A-Z]+/[A-Z]+ )?Videzo courier has entered HELIOS MINOR$" 10
    find_window
    quit_game
    ;;
  orders)
    # Orders that end, in Ashby orbit: a trader docks with the depot station, a freighter far out
    # jumps across the region through a hyperspace rift, and a lander beside the planet enters its
    # surface region (log level 2).
    make_game
    printf '[config]\nResolution=640x480\n' >"$WORK/game/kvlconfig.ini"
    profile_prepare "$WORK/game" "quick@ASHBYZ" 0
    start_kvl "$WORK/game" -w -N -R -d 2
    wait_log "^region_craft_load\\(ASHBYZ\\): [0-9]+ scripted craft" 120
    wait_log "^([A-Z]+/[A-Z]+ )?Ashby lander entered planet at:[0-9a-f]{8},[0-9a-f]{8},[0-9a-f]{8}$" 120
    wait_log "^([A-Z]+/[A-Z]+ )?Ashby trader attempting dock with ([A-Z]+/[A-Z]+ )?Ashby depot$" 240
    # The depot orbits ASHBY DOCK, so the trader's docking resupplies that planet.
    wait_log "^([A-Z]+/[A-Z]+ )?Ashby depot \\(ASHBY DOCK\\) resupplied by ([A-Z]+/[A-Z]+ )?Ashby trader$" 240
    wait_log "^([A-Z]+/[A-Z]+ )?Ashby freighter entered hyperspace$" 240
    wait_log "^([A-Z]+/[A-Z]+ )?Ashby freighter leaving hyperspace$" 240
    find_window
    quit_game
    ;;
  missing_library)
    make_game
    # Drop the definition of RESLIB3.RES: its archive line and the lines up to the next archive.
    awk 'BEGIN{skip=0} tolower($0) ~ /^archive *= *reslib3\.res/ {skip=1; next} tolower($0) ~ /^archive *=/ {skip=0} !skip' \
      "$WORK/game/kvlsetup.ini" >"$WORK/setup.tmp" && mv "$WORK/setup.tmp" "$WORK/game/kvlsetup.ini"
    grep -qi "reslib3" "$WORK/game/kvlsetup.ini" && fail "fixture: RESLIB3.RES still defined"
    expect_fatal "$WORK/game" 1 "Cannot open the resource library RESLIB3.RES"
    ;;
  missing_language)
    make_game
    rm -f "$WORK/game/ENGLISH.LNG"
    expect_fatal "$WORK/game" 255 "Cannot load ENGLISH.LNG"  # exit code -1
    ;;
  empty_language)
    make_game
    printf '# no texts\n\n' >"$WORK/game/ENGLISH.LNG"
    expect_fatal "$WORK/game" 255 "Cannot load ENGLISH.LNG: the file holds no keys"  # exit code -1
    ;;
  bad_setup)
    make_game
    sed -i '/^home=/d' "$WORK/game/kvlsetup.ini"
    expect_fatal "$WORK/game" nonzero "Invalid home= entry in kvlsetup.ini"
    ;;
  zip_tool_archives)
    # Every archive re-made with the standard zip tool (its extra fields differ between the local
    # and central headers): the game starts and flies on them.
    make_game
    command -v zip >/dev/null && command -v unzip >/dev/null || fail "zip and unzip are installed by scripts/setup.sh"
    remade=0
    for archive in "$WORK"/game/res/*.zip; do
      unzip -Z1 "$archive" >/dev/null 2>&1 || continue  # an empty library stays as it is
      rm -rf "$WORK/unpacked" && mkdir -p "$WORK/unpacked"
      unzip -q "$archive" -d "$WORK/unpacked" 2>>"$WORK/unzip.txt"  # warns of backslash separators
      [ -n "$(ls -A "$WORK/unpacked")" ] || fail "unzip of $archive gave nothing: $(tail -3 "$WORK/unzip.txt")"
      remade=$((remade + 1))
      rm "$archive"
      (cd "$WORK/unpacked" && zip -q -r "$archive" .) || fail "zip -r failed for $archive"
    done
    [ "$remade" -ge 3 ] || fail "only $remade archives re-made"
    printf '[config]\nResolution=640x480\n' >"$WORK/game/kvlconfig.ini"
    start_kvl "$WORK/game" -w -N -R -d 2
    wait_log '^frame 101,' 120
    find_window
    quit_game
    if grep -q " (of reslib.* in kvlsetup.ini)$" "$WORK/err.txt"; then fail "an archive was refused: $(grep ' (of reslib' "$WORK/err.txt")"; fi
    ;;
  damaged_archive)
    # The main archive is no archive: it is named with the reader's reason on standard error and in
    # kvlgendebug.log, and the game then stops for want of its class file.
    make_game
    cp "$WORK/game/res/reslib1a.zip" "$WORK/reslib1a.zip"
    printf 'not an archive at all\n' >"$WORK/game/res/reslib1a.zip"
    expect_fatal "$WORK/game" nonzero "reslib1a.zip: zppParseZip: can't find end-of-central directory record (of reslib1a.res in kvlsetup.ini)"
    grep -q "^/.*/res/reslib1a.zip: zppParseZip: can't find end-of-central directory record (of reslib1a.res in kvlsetup.ini)$" \
      "$WORK/game/kvlgendebug.log" || fail "refusal not in kvlgendebug.log"
    # A missing archive, its library opened more than once before the terrain engine stops for
    # want of its files: named once on standard error, in the game log and in kvlgendebug.log, by
    # its path with '/' and the reason.
    cp "$WORK/reslib1a.zip" "$WORK/game/res/reslib1a.zip"
    rm "$WORK/game/res/reslib4.zip" "$WORK/game/kvlgendebug.log"
    missing="/res/reslib4.zip: there is no such file (of reslib4.res in kvlsetup.ini)"
    run_kvl "$WORK/game" -w -d 1
    [ "$RC" -ne 0 ] || fail "exit code 0 without the terrain's archive"
    [ "$(grep -c "reslib4.zip" "$WORK/err.txt")" -eq 1 ] || fail "not named once on standard error: $(grep reslib4.zip "$WORK/err.txt")"
    grep -qF "$missing" "$WORK/err.txt" || fail "not named with its path and reason: $(grep reslib4.zip "$WORK/err.txt")"
    [ "$(grep -cF "$missing" "$WORK/game/kvlgendebug.log" 2>/dev/null)" = 1 ] || fail "not named once in kvlgendebug.log"
    [ "$(grep -acF "$missing" "$LOG")" = 1 ] || fail "not named once in the game log"
    ;;
  quit_key) flight_case key ;;
  window_close) flight_case close ;;
  screen_close) flight_case screen_close ;;
  world_time) world_time_case ;;
  probe_upkeep) probe_upkeep_case ;;
  large_resolution) large_resolution_case ;;
  unwritable_config) unwritable_config_case ;;
  screenshot) flight_case shot ;;
  shots_folder) shots_folder_case ;;
  intro_menu) intro_menu_case ;;
  intro_skip) intro_skip_case ;;
  quick_start_keys) quick_start_keys_case ;;
  second_copy) second_copy_case ;;
  arguments) arguments_case ;;
  languages) languages_case ;;
  lock_file) lock_file_case ;;
  log_link) log_link_case ;;
  odd_files) odd_files_case ;;
  long_home) long_home_case ;;
  hangup) hangup_case ;;
  *) fail "unknown case" ;;
esac
echo "PASS ($CASE)"
