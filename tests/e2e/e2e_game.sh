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
# "quick", "quick:NAME", "quick@REGION", "carrier", "carrier:repair", "carrier:worn", "carrier:hull35", "carrier:hull36", "carrier:docked",
# "carrier@REGION", "xc:SCENARIO").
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

# Makes the game folder at 640 x 480 and starts kvl windowed, straight into flight, log level 2:
# start_game [STATE] flies profile 0 prepared in STATE (profile_prepare's states), else the
# quick-start player. GAME_ARGS (an array) adds options: (-I) for a case that does not judge the
# damage its own fleet takes, so that a fight's luck cannot end its story early.
GAME_ARGS=()
start_game() {
  make_game
  printf '[config]\nResolution=640x480\n' >"$WORK/game/kvlconfig.ini"
  [ -z "${1:-}" ] || profile_prepare "$WORK/game" "$1" 0
  start_kvl "$WORK/game" -w -N -R -d 2 "${GAME_ARGS[@]}"
}

# start_game, then waits for the flight frames and the end of the launch run, and sets WID.
# FLIGHT_START_WAIT (seconds) lengthens both waits for a program many times slower (under valgrind).
start_flight() {
  start_game "$@"
  wait_log '^frame 101,' "${FLIGHT_START_WAIT:-120}"
  wait_launched
  find_window
}

# Waits until the launch run (the external camera watching the craft leave the station) has
# ended in the cockpit; keys sent before then are overridden by its end.
wait_launched() {
  wait_log '^transition sequence 3 ends' "${FLIGHT_START_WAIT:-60}"
}

# Waits (up to ${1:-60} s) until the flight has drawn a frame after every line the log holds now
# and every key or pointer event sent before the call: for a shot that must show what a key or
# the pointer just changed. The flight logs every 100th frame ("frame N, ..."); the first such
# line from now may close the frame that was drawn before the call, the second closes 100 frames
# that all began after it.
frame_drawn() {
  local n
  n=$(log_count '^frame [0-9]+,')
  wait_log_more '^frame [0-9]+,' $((n + 1)) "${1:-60}"
}

# Prints the game's window id; status 1 without one.
window_id() { window_of "Korvane Quelith"; }

# Sets WID to the game's window once the game has made it and started its graphics (the log's
# "init() completed": a loaded machine may take minutes to get there, and the graphics start may
# replace the first X window).
find_window() {
  wait_log '^init\(\) completed$' 240
  WID=$(window_id) || fail "no game window"
}

# Presses key $2 every $4 seconds, at most $3 times, until the log gains a line matching $1; then
# waits up to 10 s more for it. Only lines written after the first press count: the matching
# lines are counted before it, and the wait is for one more.
key_until() {
  local i n
  n=$(log_count "$1")
  for ((i = 0; i < $3; i++)); do
    kill -0 "$APP_PID" 2>/dev/null || fail "the program ended while waiting for a new '$1'"
    xdotool key --window "$WID" "$2" || fail "xdotool key failed"
    log_watch "$1" "$4" "$n" && return 0
  done
  wait_log_more "$1" "$n" 10
}

# J gives the left display (stations and gates) the focus; '.' steps through its objects until the
# log names the target that matches $1 ("target: NAME" at level 2), as target_until does.
left_target() {
  local n
  n=$(log_count '^target: ')
  xdotool key --window "$WID" j || fail "xdotool key failed"
  sleep 0.5
  target_until "$1" "$n"
}

# '.' steps through the targets until the newest "target: " line matches $1 (an extended regular
# expression for the whole line). Each press waits for the line it writes before the next, so a
# press still on its way cannot step past the target once it is found; the state before the first
# press is not taken (more than $2 "target: " lines, by default those logged before the call).
# With $3 "try", status 1 instead of failing when the target is not found.
target_until() {
  local i n="${2:-}" silent=0
  [ -n "$n" ] || n=$(log_count '^target: ')
  for ((i = 0; i <= 60 && silent < 3; i++)); do
    if log_more_than '^target: ' "$n"; then
      n=$(log_count '^target: ')
      grep -a '^target: ' "$LOG" | tail -1 | grep -qE -- "$1" && return 0
    fi
    [ "$i" -lt 60 ] || break
    kill -0 "$APP_PID" 2>/dev/null || fail "the program ended while waiting for '$1'"
    xdotool key --window "$WID" period || fail "xdotool key failed"
    if log_watch '^target: ' 10 "$n"; then silent=0; else silent=$((silent + 1)); fi
  done
  [ "${3:-}" = try ] && return 1
  fail "no target line '$1' after pressing '.' $i times"
}

# Leaves the flight: Alt+Q asks (the question shows in the message strip), Y answers it (a Y typed
# before the question shows waits for it; Y is repeated until the flight ends), and the flight ends
# with FlightState 2 back at the main menu.
leave_flight() {
  # Only lines written from now on count: a run that left a flight before (a save screen, a
  # resumed profile) already holds the question and the flight's end in its log. With "asked" the
  # caller has put the question already and it still waits for its answer.
  local i asked left
  asked=$(log_count '^crew message 0: Leave the flight')
  [ "${1:-}" = asked ] && asked=$((asked - 1))
  left=$(log_count '^flight_run\(\) ends with FlightState 2')
  for ((i = 0; i < 10; i++)); do
    [ "$(log_count '^crew message 0: Leave the flight')" -gt "$asked" ] && break
    xdotool key --window "$WID" alt+q
    log_watch '^crew message 0: Leave the flight' 2 "$asked" && break
  done
  wait_log_more '^crew message 0: Leave the flight' "$asked" 10
  for ((i = 0; i < 60; i++)); do
    [ "$(log_count '^flight_run\(\) ends with FlightState 2')" -gt "$left" ] && break
    xdotool key --window "$WID" y
    log_watch '^flight_run\(\) ends with FlightState 2' 0.5 "$left" && break
  done
  wait_log_more '^flight_run\(\) ends with FlightState 2' "$left" 10
}

# Q on the main menu (shown) quits; kvl must end with exit code 0.
menu_quit() {
  local i chosen
  chosen=$(log_count '^Main menu choice 16')
  for ((i = 0; i < 20; i++)); do
    [ "$(log_count '^Main menu choice 16')" -gt "$chosen" ] && break
    xdotool key --window "$WID" q
    log_watch '^Main menu choice 16' 0.5 "$chosen" && break
  done
  wait_exit 60
  [ "$RC" -eq 0 ] || fail "exit code $RC"
}

# Leaves the flight for the main menu (leave_flight's question and answer) and waits until the menu
# shows: one more "Main menu shown" than the log held before the keys (a run that showed the menu
# before the flight already holds one).
leave_to_menu() {
  local menus
  menus=$(log_count '^Main menu shown')
  leave_flight "$@"
  wait_log_more '^Main menu shown' "$menus" 60
}

# Leaves the flight, then Q on the main menu quits; kvl must end with exit code 0.
quit_game() {
  leave_to_menu "$@"
  menu_quit
}

# The log line of a screen shot saved ("Screen shot .\SHOTS\PHOTO000.TGA"), written once the file
# is complete.
SHOT_LINE='^Screen shot \.\\SHOTS\\PHOTO[0-9]{3}\.TGA$'

# Ctrl+G (again every 5 s, at most 6 times) until the log names one more saved shot; SHOT is the
# file of the first shot saved since the call.
shoot() {
  local n i line
  n=$(log_count "$SHOT_LINE")
  for ((i = 0; i < 6; i++)); do
    xdotool key --window "$WID" ctrl+g || fail "xdotool key failed"
    log_watch "$SHOT_LINE" 5 "$n" && break
  done
  log_more_than "$SHOT_LINE" "$n" || fail "no screen shot written"
  line=$(grep -aE -- "$SHOT_LINE" "$LOG" | sed -n "$((n + 1))p")
  SHOT="$WORK/game/SHOTS/${line##*\\}"
  [ -s "$SHOT" ] || fail "the log names a shot $SHOT that is not there"
}

# shoot, for the folder's first shot: $WORK/game/SHOTS/PHOTO000.TGA must be what it saved.
first_photo() {
  [ -e "$WORK/game/SHOTS/PHOTO000.TGA" ] && fail "SHOTS/PHOTO000.TGA is there before the first shot"
  shoot
  [ "$SHOT" = "$WORK/game/SHOTS/PHOTO000.TGA" ] || fail "the first shot is $SHOT, not PHOTO000.TGA"
}

# Opens the logistics computer (once more) from the cockpit view: F1 turns the launch's outside
# view to the cockpit's forward view, where Alt+L opens it; fails when it does not show.
# With $1 the shown lines are counted by the caller (before an Alt+L of its own, which may still
# open it while this presses on).
logistix_open() {
  local n="${1:-}" i
  [ -n "$n" ] || n=$(grep -c '^logistix shown$' "$LOG")
  xdotool mousemove --window "$WID" 320 300 || fail "xdotool mousemove failed"
  for ((i = 0; i < 15; i++)); do
    [ "$(grep -c '^logistix shown$' "$LOG")" -gt "$n" ] && return 0
    xdotool key --window "$WID" F1
    sleep 0.3
    xdotool key --window "$WID" alt+l
    log_watch '^logistix shown$' 2 "$n" && return 0
  done
  fail "the logistics computer did not open"
}

# Opens the logistics computer from the cockpit's forward view at once (Alt+L alone), else as
# logistix_open does: the world stands still from the moment it shows (also as its page for a
# destroyed main computer, "logistix destroyed shown").
logistix_open_now() {
  local n shown; n=$(log_count '^logistix (destroyed )?shown$'); shown=$(log_count '^logistix shown$')
  xdotool key --window "$WID" alt+l || fail "xdotool key failed"
  log_watch '^logistix (destroyed )?shown$' 2 "$n" && return 0
  logistix_open "$shown"
}

# '.' steps through the targets until the one named "$*" is chosen ("target: ... NAME"), as
# target_until does.
target_step_to() { target_until " $*\$"; }

# target_step_to, and Alt+/ (a debug key) turns the target on the player: it takes the player's
# craft as its target. try_turn_on_player: status 1 when the target is not found.
try_turn_on_player() {
  local n; n=$(log_count '^key 253$')
  target_until " $*\$" "" try || return 1
  xdotool key --window "$WID" alt+slash || fail "xdotool key failed"
  wait_log_more '^key 253$' "$n" 10
}
turn_on_player() { try_turn_on_player "$@" || fail "no target line ' $*\$' found with '.'"; }

# The case's own copy of the sample data with two Gammulan raiders lying in wait by Kestrel Post,
# the Kestrel marauder and the Kestrel cutthroat (armed, hostile to the player's fleet on sight),
# for the cases that fight there: the sample keeps Kestrel, where the traders' careers begin, free
# of raiders. Call before the first start_game; make_game then runs mkdata on the copy.
kestrel_raiders() {
  data_copy
  cat >>"$DATA/missions/cmdr_ZQR0000.txt" <<'EOF'

region = KESTRELZ
craft = Kestrel marauder | 2082 | RAIDER | 10 | 6
  place near 0 "Kestrel Post" 8 0
  stop

craft = Kestrel cutthroat | 2083 | RAIDER | 10 | 6
  place near 0 "Kestrel Post" 9 0
  stop
EOF
}

# Aboard the carrier at Kestrel Post: the two Gammulan raiders (the marauder, then the cutthroat)
# turned on the player and the shield turned off (Shift+[, "shield level 0 of N"). A raider
# already destroyed (the carrier's turrets and collisions wear them too) is left out while the
# other is on. Status 1 when Korvane is destroyed on the way: the raiders are at it from the first
# turn, and a worn carrier can be lost before its shield is off.
raiders_on_shield_off() {
  local lost on=0 name n i
  lost=$(log_count '^Korvane destroyed$')
  for name in marauder cutthroat; do
    log_more_than '^Korvane destroyed$' "$lost" && return 1
    try_turn_on_player Kestrel "$name" && on=$((on + 1))
  done
  log_more_than '^Korvane destroyed$' "$lost" && return 1
  [ "$on" -gt 0 ] || fail "neither Kestrel raider could be turned on the player"
  n=$(log_count '^shield level 0 of [0-9]+$')
  for ((i = 0; i < 20; i++)); do
    xdotool key --window "$WID" shift+bracketleft || fail "xdotool key failed"
    log_watch '^shield level 0 of [0-9]+$|^Korvane destroyed$' 0.5 "$((n + $(log_count '^Korvane destroyed$')))" && break
  done
  log_more_than '^Korvane destroyed$' "$lost" && return 1
  wait_log_more '^shield level 0 of [0-9]+$' "$n" 10
}

# Presses key $1 (up to ten times, two seconds apart) until one more line matching $2 is logged;
# else fails with "$3".
key_until_more() {
  local n i; n=$(log_count "$2")
  for ((i = 0; i < 10; i++)); do
    xdotool key --window "$WID" "$1" || fail "xdotool key failed"
    log_watch "$2" 2 "$n" && return 0
  done
  fail "$3"
}

# F1 in flight (once the flight's key dispatcher has taken it, "key 59"): the cockpit's forward
# view, where Alt+L opens the logistics computer at once.
forward_view() { key_until_more F1 '^key 59$' "F1 did not reach the flight"; }

# Esc on a management screen goes back to flight ("Active Screen is 20" once more).
flight_back() { key_until_more Escape '^Active Screen is 20$' "Esc did not go back to flight"; }

# Holds key $1 a moment (the front-end screens read a key's command from the keyboard's state)
# until the log gains a line matching $2 (counted from before the first press); waits up to
# ${3:-10} s more at the end.
key_hold_until() {
  local i n
  n=$(log_count "$2")
  for ((i = 0; i < 10; i++)); do
    xdotool keydown --window "$WID" "$1"; sleep 0.4; xdotool keyup --window "$WID" "$1"
    log_watch "$2" 2 "$n" && return 0
  done
  wait_log_more "$2" "$n" "${3:-10}"
}
# One short click at a point (column, row) of the 640 x 480 page (the window's size), not waiting
# for what it does. The button is held 50 ms: a press held past the repeat's wait (about 0.42 s by
# the events' own times) repeats its action, and however short a press is, the game shows it to one
# look of its readers before its release. Press and release are one xdotool call, so a loaded
# machine cannot stretch the press.
click_once() {
  xdotool mousemove --window "$WID" "$1" "$2" || fail "xdotool mousemove failed"
  sleep 0.3
  xdotool mousedown 1 sleep 0.05 mouseup 1 || fail "xdotool click failed"
}
# Clicks at a point of the page until the log gains a line matching $3 (counted from before the
# first click): a click the screen reads while it is still drawing can be lost under load. Each
# click's line is awaited ${4:-4} s, for at most ${5:-6} clicks; a case that judges how often one
# click acts gives a longer wait and fewer clicks, so that a slow answer is not clicked again.
click_until() {
  local i n
  n=$(log_count "$3")
  for ((i = 0; i < ${5:-6}; i++)); do
    click_once "$1" "$2"
    log_watch "$3" "${4:-4}" "$n" && return 0
  done
  wait_log_more "$3" "$n" 5
}

# Presses at ($1, $2) of the window and holds the button until more than $6 lines of the log match
# $5 (or 5 s); tries up to $3 presses: a slow frame under load still sees one. $4 names what was
# awaited in the failure. Without $6 the matching lines are counted before the first press: only a
# line the press writes counts.
hold_click_until() {
  local x="$1" y="$2" tries="$3" what="$4" pattern="$5" more="${6:-}" i
  [ -n "$more" ] || more=$(log_count "$pattern")
  xdotool mousemove --window "$WID" "$x" "$y" || fail "xdotool mousemove failed"
  sleep 0.3
  for ((i = 0; i < tries; i++)); do
    xdotool mousedown --window "$WID" 1
    log_watch "$pattern" 5 "$more"
    xdotool mouseup --window "$WID" 1
    log_more_than "$pattern" "$more" && return 0
    sleep 0.5
  done
  fail "no $what after pressing at $x,$y"
}

# Presses at (x, y) of the window and holds the button until the log gains a line matching $3 (or
# 5 s); tries up to $4 presses (ten by default).
hold_click() { hold_click_until "$1" "$2" "${4:-10}" "'$3'" "$3"; }

# Whether more than $2 lines of the log match $1.
log_more_than() { [ "$(log_count "$1")" -gt "$2" ]; }

# hold_click under its older name: holds the press at ($1, $2) until one more line matches $3.
hold_click_more() {
  local n
  n=$(log_count "$3")
  hold_click_until "$1" "$2" 10 "new '$3'" "$3" "$n"
}

# A fresh game folder (640x480) started with no profile, on the profiles screen; profile row 0
# (column 25, rows 80 to 103) opens the new-career form, and the pointer then rests away from the
# form's arrows (they open their lists on hover).
new_career_form() {
  make_game
  printf '[config]\nResolution=640x480\n' >"$WORK/game/kvlconfig.ini"
  NO_PROFILE=1 start_kvl "$WORK/game" -w -N -R -d 2
  wait_log '^profiles screen shown \(mode 1\)$' 120
  find_window
  hold_click 165 92 '^new career form shown$'
  xdotool mousemove --window "$WID" 100 460 || fail "xdotool mousemove failed"
  sleep 1
}

# The profiles screen: the middle of profile row $1 (column 25, 24 rows high from 80 + 30 n), at
# PROFILE_X.
row_y() { echo $((80 + 30 * $1 + 12)); }
PROFILE_X=165

# Presses key $2 until the log holds a new line matching $1 (a key pressed before a message box
# waits is taken as no answer).
answer() { key_until_more "$2" "$1" "no new '$1' after pressing $2"; }
