#!/usr/bin/env bash
# Drives the real zqStudio in a game folder made by mkdata (its models/ folder holds the sample
# model icmk2.3d and the group convoy.3dg) and judges its window, exit status and files.
# Usage: studio_e2e.sh CASE ZQSTUDIO MKDATA DATA-DIR [AVI-PROBE]
# Every wait is bounded; an editor that does not end in time is killed and the case fails.
set -uo pipefail
CASE="$1"; STUDIO="$2"; MKDATA="$3"; DATA="$4"; AVIPROBE="${5:-}"
HERE="$(cd "$(dirname "$0")" && pwd)"
WORK="$(mktemp -d "${TMPDIR:-/tmp}/zq_e2e_${CASE}.XXXXXX")"
GAME="$WORK/game"
FAIL_LOGS=("$GAME/zqgfxdebug.log" "$WORK/err.txt")
source "$HERE/e2e_lib.sh"
export XDG_CONFIG_HOME="$WORK/config"
make_game

# Arguments for the editor, run in the game folder. The graphics log of an earlier start goes
# first: its lines would answer the waits of this one before the editor has even opened a window.
start() { rm -f "$GAME/zqgfxdebug.log"; start_app "$GAME" "$STUDIO" "$@"; }

# With KVL_DEBUG_OUTPUT=1 the editor says on the debugger output (its standard error here) when
# a dialog, menu or message box is shown ("dialog shown: TITLE", "menu shown: NAME", "message
# shown: FIRST LINE") and when a dialog or box has closed, and when it has opened or saved a file
# ("file opened: PATH", "file saved: PATH") or loaded an instance ("instance loaded: PATH").
# dialog_wait shown|closed TITLE waits for a dialog's line written after the last mark (menu marks
# before it clicks its item): a dialog shown and closed before, in an earlier round, does not count.
export KVL_DEBUG_OUTPUT=1
dialog_wait() { since "^dialog $1: $2\$"; }

# mark notes how far the debugger output has come; since PATTERN waits up to 30 s for a line
# after the mark that matches the extended regular expression.
mark() { MARK=$(wc -l <"$WORK/err.txt"); }
since() {
  LOG="$WORK/err.txt" log_watch "$1" 30 0 "$((MARK + 1))" && return 0
  kill -0 "$APP_PID" 2>/dev/null || fail "the editor ended while waiting for '$1'"
  fail "no debugger line '$1' within 30 s"
}
re() { printf '%s' "$1" | sed 's/[][\.*^$()+?{}|]/\\&/g'; }  # a text as an extended regular expression

press() {  # x, y in the window: a left click there, not waiting
  xdotool mousemove "$((X + $1))" "$((Y + $2))" click 1 || fail "xdotool failed"
}
# Opens the top menu at column $1 named $2 and, once it shows, clicks its item at $3, $4; with
# $5 that item is a pop-up named $5, whose item at $6, $7 is clicked once it shows.
menu() {
  mark; press "$1" 9; since "^menu shown: $2\$"
  if [ $# -gt 4 ]; then mark; press "$3" "$4"; since "^menu shown: $5\$"; mark; press "$6" "$7"; else mark; press "$3" "$4"; fi
  # The next click waits until this item was chosen: a title clicked while the item's click was
  # still on its way met the same frame and was lost (no menu shown, under load). An item that
  # is greyed out says nothing, so the wait ends after 10 s without failing.
  LOG="$WORK/err.txt" log_watch '^menu chosen: ' 10 0 "$((MARK + 1))" || true
}
# Waits up to 60 s until a screen dump passes rule $1 (picture $2), for a view that is being
# redrawn after an action. With WIGGLE=1 the mouse moves over the view between dumps, which has
# the editor draw frames (round window point WIGGLE_X, WIGGLE_Y: 300, 300 unless given).
shot_wait() {
  local i end=$((SECONDS + 60))
  for ((i = 0; i < 3 || SECONDS < end; i++)); do
    [ "${WIGGLE:-0}" = 1 ] && xdotool mousemove "$((X + ${WIGGLE_X:-300} + i % 3 * 20))" "$((Y + ${WIGGLE_Y:-300}))"
    xwd -root -silent >"$WORK/screen.xwd" || fail "xwd failed"
    python3 "$HERE/studio_shot_check.py" "$1" "$WORK/screen.xwd" "${SHOT_DIR:-$WORK}/$2" "$X" "$Y" "$WIDTH" "$HEIGHT" \
      >"$WORK/check.txt" 2>&1 && return 0
    kill -0 "$APP_PID" 2>/dev/null || fail "the editor ended while waiting for '$1' on the screen"
    sleep 0.1
  done
  fail "screen check '$1' within 60 s: $(cat "$WORK/check.txt")"
}
# The editor's window once it shows what it was started with, by screen rule $1 (model when not
# given); its size and place in X, Y, WIDTH, HEIGHT.
window() {
  LOG="$GAME/zqgfxdebug.log" wait_log "SetRenderTarget Done" 60
  WID=$(window_of "zqStudio") || fail "no editor window"
  window_geometry "$WID"
  settle
  SHOT_DIR="$WORK" shot_wait "${1:-model}" ready.png
}
# Moves the pointer onto the view at window point $1, $2 (700, 520: off the model) and waits until
# the editor has drawn a view that shows everything asked of it so far (its "view drawn" line
# after the move): after a menu, a dialog or a command, before a screen check.
settle() {
  local x="${1:-700}" y="${2:-520}"
  mark
  # Two moves: the pointer may already stand at the place, and a move is what makes a frame.
  xdotool mousemove "$((X + x + 1))" "$((Y + y))" mousemove "$((X + x))" "$((Y + y))" || fail "xdotool failed"
  since '^view drawn$'
}
# View > Resolution > 320 x 240 with the menu bar on one row, waiting until the window has its
# new size (WIDTH, HEIGHT) and the view is drawn at it.
resolution_320() {
  local i
  menu 250 View 270 296 Resolution 440 297
  for ((i = 0; i < 300; i++)); do
    window_geometry "$WID"
    [ "$WIDTH" = 320 ] && break
    sleep 0.1
  done
  [ "$WIDTH" = 320 ] || fail "the window is $WIDTH wide after 320 x 240"
  settle 160 200
}
# File > Open (Ctrl+O) of path $1, waiting until the editor has opened it.
open_file() {
  mark; xdotool key ctrl+o; since "^dialog shown: Open\$"
  xdotool key ctrl+a; xdotool type --delay 40 "$1"
  mark; xdotool key Return; since "^file opened: .*$(re "$(basename "$1")")\$"
}
# Save As (Ctrl+S) as models/NAME, waiting until the editor has written it.
save_as() {
  mark; xdotool key ctrl+s; since "^dialog shown: Save As\$"
  xdotool key ctrl+a; xdotool type --delay 40 "$GAME/models/$1"
  mark; xdotool key Return; since "^file saved: .*$(re "$1")\$"
}
# File > Save of the file NAME: the editor asks first and writes nothing while the question is up;
# Enter (OK) saves.
file_save() {
  menu 15 File 25 67
  since "^message shown: Save update to file .*$(re "$1")\?\$"
  tail -n +"$((MARK + 1))" "$WORK/err.txt" | grep -q "^file saved: " && fail "File Save wrote before the answer"
  mark; xdotool key Return; since "^file saved: .*$(re "$1")\$"
}
# Waits up to 30 s until the editor's window title matches the extended regular expression $1.
title_wait() {
  local i t=""
  for ((i = 0; i < 300; i++)); do
    t=$(xdotool getwindowname "$WID" 2>/dev/null)
    [[ $t =~ $1 ]] && return 0
    kill -0 "$APP_PID" 2>/dev/null || fail "the editor ended while waiting for the title '$1'"
    sleep 0.1
  done
  fail "the window title is '$t', not '$1'"
}
# Fails unless every file named (a path below the game folder) has the bytes of its copy in
# $WORK/orig.
unchanged() {
  local f
  for f in "$@"; do cmp -s "$WORK/orig/$(basename "$f")" "$GAME/$f" || fail "$f changed"; done
}
# Starts the editor with file $1, which it cannot open: the window opens with an empty scene and
# the message box matching $2 over it; Enter closes the box and the editor runs on until it is
# closed (exit status 0). The file does not enter the recent-file list.
bad_start() {
  start "$1"
  LOG="$WORK/err.txt" wait_log "^message shown: $2" 60
  WID=$(window_of "zqStudio") || fail "no editor window"
  window_geometry "$WID"
  title_wait "^Untitled - zqStudio\$"
  xdotool mousemove "$((X + 400))" "$((Y + 300))"
  mark; xdotool key Return; since "^message closed: "
  SHOT_DIR="$WORK" shot_wait window empty.png
  close_editor
  grep -q "^File[0-9]*=" "$WORK/config/zqStudio/zqStudio.ini" && fail "$1 entered the recent-file list"
  return 0
}

shot() {  # rule, picture name
  xwd -root -silent >"$WORK/screen.xwd" || fail "xwd failed"
  python3 "$HERE/studio_shot_check.py" "$1" "$WORK/screen.xwd" "${SHOT_DIR:-$WORK}/$2" "$X" "$Y" "$WIDTH" "$HEIGHT" ||
    fail "screen check '$1'"
}

# Two shots $5 seconds apart: the first judged by rule $1, the second against it by rule $3
# ("still" or "moved"); pictures $2 and $4. The time between them is part of the check.
shot_pair() {
  shot "$1" "$2"; cp "$WORK/screen.xwd" "$WORK/prev.xwd"
  sleep "$5"
  PREV_XWD="$WORK/prev.xwd" shot "$3" "$4"
}

# Places in the window (the menus and dialogs in the default font): the Effects menu, its SFX Preset
# Save.. and XPL Preset Load items, the save dialog's Save button and the explosion preset
# fighter.xpl1 (the sixth line of the list).
FX_MENU_X=305; SFX_SAVE_Y=310; XPL_LOAD_Y=361; SAVE_X=262; SAVE_Y=443; XPL_PICK_X=260; XPL_PICK_Y=298
# The save dialog's list of kinds (its "Laser 1" line once open) and its Preset Name field.
KIND_X=470; KIND_Y=147; LASER1_Y=205; PRESET_Y=420

# The editor's shots folder: names are found in any case, so it is the game folder's SHOTS when
# mkdata made that, else the shots folder the editor makes.
shots_dir() {
  local d
  for d in "$GAME/shots" "$GAME/SHOTS"; do [ -d "$d" ] && { echo "$d"; return; }; done
  echo "$GAME/shots"
}
# A burst of screen dumps taken one after another right away, then judged in turn until one passes
# the rule (for effects that last a fraction of a second); bursts again while none has, for 30 s.
shots_until() {  # count, rule, picture name
  local i bursts=0 end=$((SECONDS + 30))
  while :; do
    for ((i = 1; i <= $1; i++)); do xwd -root -silent >"$WORK/dump$i.xwd" || fail "xwd failed"; sleep 0.1; done
    bursts=$((bursts + 1))
    for ((i = 1; i <= $1; i++)); do
      python3 "$HERE/studio_shot_check.py" "$2" "$WORK/dump$i.xwd" "${SHOT_DIR:-$WORK}/$3" "$X" "$Y" "$WIDTH" "$HEIGHT" \
        >"$WORK/check.txt" 2>&1 && return 0
    done
    # The effects judged this way come again (a beam every two seconds, ring after ring, bolts,
    # a shield hit every three seconds): a loaded machine whose dumps missed one takes the next.
    [ "$SECONDS" -lt "$end" ] || break
    kill -0 "$APP_PID" 2>/dev/null || fail "the editor ended while its screen was dumped"
  done
  fail "screen check '$2' in none of $bursts bursts of $1 dumps (30 s): $(cat "$WORK/check.txt")"
}

# The Effects menu's items: a click on a pop-up at row POPUP_Y of the menu opens it beside the menu,
# where its item at ITEM_Y is clicked (column FX_SUB_X).
FX_SUB_X=450; ELEC_Y=33; ELEC_ON_Y=33; LASER_Y=67; LASER_TYPE1_Y=84; SHOCK_Y=101; SHOCK_ON_Y=101; SHIELD_Y=118; SHIELD_ON_Y=118
DESTROY_Y=382
fx_item() {  # popup row and name (0 and "": an item of the menu itself), item row
  if [ "$1" -eq 0 ]; then
    menu "$FX_MENU_X" Effects "$((FX_MENU_X + 10))" "$3"
  else
    menu "$FX_MENU_X" Effects "$((FX_MENU_X + 10))" "$1" "$2" "$FX_SUB_X" "$3"
  fi
}

# The model shot with the mouse off the view, an Effects item, then shots until one passes the rule
# against the first.
fx_shots() {  # popup row, popup name, item row, dumps, rule, picture before, picture after
  settle
  shot window "$6"; cp "$WORK/screen.xwd" "$WORK/prev.xwd"
  fx_item "$1" "$2" "$3"
  PREV_XWD="$WORK/prev.xwd" shots_until "$4" "$5" "$7"
}

close_editor() {
  python3 "$HERE/close_window.py" "$WID" >"$WORK/close.txt" 2>&1 || fail "could not close the window: $(cat "$WORK/close.txt")"
  wait_exit 60
  [ "$RC" -eq 0 ] || fail "exit status $RC after closing"
  [ "$(tail -1 "$GAME/zqgfxdebug.log")" = "--- Debug log closed ---" ] || fail "the graphics log was not closed last"
}

# Loads a copy of the fighter (or of models/MODEL) with I, drops it with a click and moves it with
# M and a left drag, then saves the scene with Ctrl+S (Save As) as the group file models/NAME.
place_copy_and_save_group() {  # name, [model]
  xdotool mousemove "$((X + 300))" "$((Y + 300))"
  mark; xdotool key i; since "^dialog shown: Open\$"
  xdotool key ctrl+a; xdotool type --delay 40 "$GAME/models/${2:-icmk2.3d}"
  mark; xdotool key Return; since "^instance loaded: .*$(re "${2:-icmk2.3d}")\$"
  xdotool mousemove "$((X + 200))" "$((Y + 250))"
  press 200 250             # drops the copy
  xdotool key m
  xdotool mousemove "$((X + 200))" "$((Y + 250))" mousedown 1
  for p in 220 240 260 280; do xdotool mousemove "$((X + p))" "$((Y + 250))"; done
  xdotool mouseup 1
  save_as "$1"
  [ -f "$GAME/models/$1" ] || fail "Ctrl+S wrote no group file"
}

# Draws a line tag along window row 300 from x 200 to 600 (L, two clicks, a right click) and names
# it $1 in the Tag Properties dialog.
line_tag() {
  xdotool mousemove "$((X + 200))" "$((Y + 300))"
  xdotool key l
  press 200 300
  for p in 250 300 350 400 450 500 550 600; do xdotool mousemove "$((X + p))" "$((Y + 300))"; done
  press 600 300
  xdotool mousemove "$((X + 640))" "$((Y + 300))"
  mark; xdotool click 3; since "^dialog shown: Tag Properties\$"
  xdotool key ctrl+a; xdotool type --delay 40 "$1"
  xdotool key Return
  LOG="$GAME/zqgfxdebug.log" wait_log "Tag added: $1" 30
}

# Loads a copy of the fighter with I and drops it with a click (the scene then has unsaved changes).
place_copy() {
  xdotool mousemove "$((X + 300))" "$((Y + 300))"
  mark; xdotool key i; since "^dialog shown: Open\$"
  xdotool key ctrl+a; xdotool type --delay 40 "$GAME/models/icmk2.3d"
  mark; xdotool key Return; since "^instance loaded: .*icmk2\.3d\$"
  xdotool mousemove "$((X + 200))" "$((Y + 250))"
  press 200 250
}

# Opens a group after File New, saves it as models/NAME and compares the two files.
reopen_group_and_compare() {  # group, new name
  xdotool key ctrl+n
  open_file "$GAME/models/$1"
  save_as "$2"
  cmp -s "$GAME/models/$1" "$GAME/models/$2" || fail "the group saved again differs"
}

case "$CASE" in
  model)
    start models/icmk2.3d
    window
    shot model studio_model.png
    # View > FPS, View > Groundplane > Toggle, Lights > Toggle (menu places of the default font).
    menu 250 View 260 190
    menu 250 View 270 279 Groundplane 430 279
    menu 366 Lights 376 33
    # The frame-rate text is first measured 2 s after the first frame; moving the mouse over the
    # view draws frames.
    WIGGLE=1 shot_wait overlays studio_overlays.png
    settle
    shot model studio_lit.png
    close_editor
    INI="$WORK/config/zqStudio/zqStudio.ini"
    grep -q "^File1=.*models/icmk2.3d$" "$INI" || fail "recent-file list not kept in $INI"
    grep -q "^\[Tag Font\]" "$INI" || fail "tag font not kept in $INI"
    [ -d "$(shots_dir)" ] || fail "the shots folder was not made"
    ;;
  open_dialog)
    # The toolbar shows; Ctrl+O opens the file dialog with an empty preview panel; a click on
    # the model draws it in the panel; a typed path and Enter open the group; a missing file's
    # message leaves the group drawn.
    start models/icmk2.3d
    window
    shot_wait toolbar studio_toolbar.png
    shot model studio_before_open.png
    settle 400 500
    mark; xdotool key ctrl+o; since "^dialog shown: Open\$"
    settle 400 500
    shot blank_preview studio_dialog.png
    press 355 197             # the list's first file, icmk2.3d, below ".."
    shot_wait preview studio_preview.png
    press 560 404             # the name field
    xdotool key ctrl+a; xdotool type --delay 40 "$GAME/models/convoy.3dg"
    mark; xdotool key Return; since "^file opened: .*/convoy\.3dg\$"
    shot_wait group studio_opened_group.png
    mark; xdotool key ctrl+o; since "^dialog shown: Open\$"
    xdotool type --delay 40 "nothere.3d"
    mark; xdotool key Return; since "^message shown: Cannot open the file .*nothere\.3d"
    grep -q "Cannot open the file .*nothere.3d" "$WORK/err.txt" || fail "no message naming the missing file"
    mark; xdotool key Return; since "^message closed: Cannot open the file"   # the message box's OK
    shot_wait group studio_after_missing.png
    # Files of type: the list opens inside the dialog and Group Files leaves convoy.3dg alone in
    # the list below "..", which a click and Enter open.
    mark; xdotool key ctrl+o; since "^dialog shown: Open\$"
    mark; press 560 427; since "^list shown: Files of type:\$"
    press 480 468
    press 365 197
    mark; xdotool key Return; since "^file opened: .*/convoy\.3dg\$"
    title_wait "^convoy\.3dg - zqStudio\$"
    close_editor
    ;;
  group)
    start "$GAME/models/convoy.3dg"
    window group
    shot group studio_group.png
    close_editor
    ;;
  damaged)
    # Started with a damaged model: the message over the window, then an empty scene.
    head -c 300 /dev/urandom >"$GAME/models/broken.3d"
    printf '\xd6\xd3\x6a\x0b\x0b\x00' >>"$GAME/models/broken.3d"
    bad_start models/broken.3d "Cannot load the model file .*broken\.3d: "
    ;;
  missing)
    # Started with a missing file, then with a file of another kind (which stays as it was).
    bad_start models/nothere.3d "Cannot open the file .*nothere\.3d\.\$"
    mkdir -p "$WORK/orig"; cp "$GAME/kvlsfx.ini" "$WORK/orig/"
    bad_start kvlsfx.ini "Cannot open .*kvlsfx\.ini: it is neither a model file \(\.3d\) nor a group file \(\.3dg\)\.\$"
    unchanged kvlsfx.ini
    ;;
  long_session)
    # A long editing session in short, three rounds of: refused opens (a cut model, a damaged
    # group, a file of another kind, and a pipe and a link to /dev/zero in a model's and a group's
    # place, which are named and never read: the editor would wait on the pipe for ever or fill
    # the memory), two preset saves, a read-only copy of the fighter with a drawn tag whose Save is
    # refused, then Effects > Laser > Type 1 and right drags over the view, and File New dropping
    # the tag. The editor runs on and closes with exit status 0; a sanitizer build ends it at the
    # first fault of memory, which fails the case.
    head -c 2000 "$GAME/models/icmk2.3d" >"$GAME/models/cut.3d"
    printf '2\n{\nicmk2.3d\n0 0 0\n0 0 0\n}\n{\nicmk2.3d\nx y z\n' >"$GAME/models/damaged.3dg"
    mkfifo "$GAME/models/pipe.3d" || fail "mkfifo failed"
    ln -s /dev/zero "$GAME/models/zero.3dg"
    mkdir -p "$WORK/orig"
    cp "$GAME/models/icmk2.3d" "$GAME/models/locked.3d"
    chmod 444 "$GAME/models/locked.3d"
    cp "$GAME/models/locked.3d" "$WORK/orig/"
    refused_open() {  # path, the message as an extended regular expression
      mark; xdotool key ctrl+o; since "^dialog shown: Open\$"
      xdotool key ctrl+a; xdotool type --delay 20 "$1"
      mark; xdotool key Return; since "^message shown: $2"
      mark; xdotool key Return; since "^message closed: "
    }
    not_plain="it is not a plain file \(a device, a pipe or a socket\)\.\$"
    start models/icmk2.3d
    window
    for round in 1 2 3; do
      refused_open "$GAME/models/cut.3d" "Cannot load the model file .*cut\.3d: "
      refused_open "$GAME/models/damaged.3dg" "Cannot load the group file .*damaged\.3dg: record 2 does not read\.\$"
      refused_open "$GAME/kvlsfx.ini" "Cannot open .*kvlsfx\.ini: it is neither a model file"
      refused_open "$GAME/models/pipe.3d" "Cannot open the file .*pipe\.3d: $not_plain"
      refused_open "$GAME/models/zero.3dg" "Cannot open the file .*zero\.3dg: $not_plain"
      for preset in "round $round" "again $round"; do
        saves=$(LOG="$GAME/zqgfxdebug.log" log_count '^Preset saved: ')
        fx_item 0 "" "$SFX_SAVE_Y"; dialog_wait shown "SFX Preset Save"
        xdotool type --delay 20 "icmk2"; xdotool key Tab; xdotool type --delay 20 "$preset"
        press "$SAVE_X" "$SAVE_Y"
        LOG="$GAME/zqgfxdebug.log" wait_log_more '^Preset saved: ' "$saves" 30
        mark; xdotool key Escape; since "^dialog closed: SFX Preset Save\$"
      done
      open_file "$GAME/models/locked.3d"
      line_tag "/LANE:$round"
      menu 15 File 25 67
      since "^message shown: Save update to file .*locked\.3d\?\$"
      mark; xdotool key Return; since "^message shown: Cannot save the tags of .*locked\.3d:\$"
      mark; xdotool key Return; since "^message closed: "
      unchanged models/locked.3d
      fx_item "$LASER_Y" Laser "$LASER_TYPE1_Y"
      for drag in 1 2 3; do
        xdotool mousemove "$((X + 400))" "$((Y + 300))" mousedown 3 || fail "xdotool failed"
        for p in 430 470 520 580 640 580 500; do xdotool mousemove "$((X + p))" "$((Y + 300 + drag * 10))"; done
        xdotool mouseup 3
        settle
      done
      mark; xdotool key ctrl+n; since "^message shown: Save changes to locked\.3d\?\$"
      mark; xdotool key n; since "^message closed: Save changes"
      title_wait "^Untitled - zqStudio\$"
    done
    [ -p "$GAME/models/pipe.3d" ] || fail "the pipe is no longer a pipe"
    close_editor
    unchanged models/locked.3d
    ;;
  no_loss)
    # Nothing on disk changes unless the user said yes. From the sample folder: a file of another
    # kind typed in File > Open is refused and File > Save still means the model; Cancel to the
    # save question writes nothing; after I (a loaded instance) File > Open and the recent list
    # replace the scene; Save As onto an existing group asks, and No returns to the dialog; a
    # failed open keeps the unsaved changes, which closing the window asks about once (Cancel
    # there, or in the Save As its Yes opens, keeps the editor); with the fighter unloaded, File >
    # Save writes no other model's tags into its file; a group keeps the record whose model is
    # missing; in the group the Tags List's Del All is refused with the drawing tools' message (a
    # group holds no tags) and nothing is marked.
    mkdir -p "$WORK/orig"
    printf '2\n{\nicmk2.3d\n0 0 0\n0 0 0\n}\n\n{\nmissing_ship.3d\n0 45 0\n30 0 -4.5\n}\n\n' >"$GAME/models/partial.3dg"
    cp "$GAME/kvlsfx.ini" "$GAME/models/convoy.3dg" "$GAME/models/icmk2.3d" "$GAME/models/partial.3dg" "$WORK/orig/"
    head -c 300 /dev/urandom >"$GAME/models/broken.3d"
    INI="$WORK/config/zqStudio/zqStudio.ini"
    ask_close() { mark; python3 "$HERE/close_window.py" "$WID" >"$WORK/close.txt" 2>&1 || fail "could not close the window"; }
    # After the mark $1, no message box was shown.
    no_box_since() {
      tail -n +"$(($1 + 1))" "$WORK/err.txt" | grep -q "^message shown: " && fail "$2: $(tail -n +"$(($1 + 1))" "$WORK/err.txt" | grep "^message shown: ")"
      return 0
    }
    start models/icmk2.3d
    window
    title_wait "^icmk2\.3d - zqStudio\$"
    xdotool mousemove "$((X + 700))" "$((Y + 500))"
    mark; xdotool key ctrl+o; since "^dialog shown: Open\$"
    xdotool key ctrl+a; xdotool type --delay 40 "../kvlsfx.ini"
    mark; xdotool key Return
    since "^message shown: Cannot open .*kvlsfx\.ini: it is neither a model file \(\.3d\) nor a group file \(\.3dg\)\.\$"
    mark; xdotool key Return; since "^message closed: Cannot open "
    title_wait "^icmk2\.3d - zqStudio\$"
    menu 15 File 25 67
    since "^message shown: Save update to file .*models/icmk2\.3d\?\$"
    mark; xdotool key Escape; since "^message closed: Save update to file "
    grep -q "^file saved: " "$WORK/err.txt" && fail "a file was saved though the answer was Cancel"
    unchanged kvlsfx.ini models/icmk2.3d

    # The rotor loaded with I and dropped, the fighter clicked and unloaded with D: File > Save
    # says the file's model has gone and offers Save As (cancelled); the fighter's file is as it was.
    xdotool mousemove "$((X + 300))" "$((Y + 300))"
    mark; xdotool key i; since "^dialog shown: Open\$"
    xdotool key ctrl+a; xdotool type --delay 40 "$GAME/models/rotor.3d"
    mark; xdotool key Return; since "^instance loaded: .*rotor\.3d\$"
    xdotool mousemove "$((X + 150))" "$((Y + 150))"
    press 150 150
    press 400 314
    settle
    xdotool key d
    menu 15 File 25 67
    since "^message shown: The model of .*/models/icmk2\.3d is no longer in the scene\.\$"
    mark; xdotool key Return; since "^dialog shown: Save As\$"
    mark; xdotool key Escape; since "^dialog closed: Save As\$"
    unchanged models/icmk2.3d
    title_wait "^icmk2\.3d\* - zqStudio\$"

    place_copy
    title_wait "^icmk2\.3d\* - zqStudio\$"
    mark; xdotool key ctrl+o; since "^dialog shown: Open\$"
    xdotool key ctrl+a; xdotool type --delay 40 "$GAME/models/convoy.3dg"
    mark; xdotool key Return; since "^message shown: Save changes to icmk2\.3d\?\$"
    mark; xdotool key n; since "^file opened: .*/convoy\.3dg\$"
    title_wait "^convoy\.3dg - zqStudio\$"
    file_save convoy.3dg
    unchanged models/convoy.3dg models/icmk2.3d   # the group's three instances, as they were

    mark; xdotool key ctrl+s; since "^dialog shown: Save As\$"
    xdotool key ctrl+a; xdotool type --delay 40 "$GAME/models/convoy.3dg"
    mark; xdotool key Return; since "^message shown: .*/convoy\.3dg already exists\.\$"
    mark; xdotool key n; since "^message closed: "
    tail -n +"$((MARK + 1))" "$WORK/err.txt" | grep -q "^dialog closed: " && fail "No to the overwrite question closed Save As"
    mark; xdotool key Escape; since "^dialog closed: Save As\$"
    [ "$(grep -c "^file saved: " "$WORK/err.txt")" = 1 ] || fail "Save As wrote though the answer was No"
    unchanged models/convoy.3dg

    place_copy
    title_wait "^convoy\.3dg\* - zqStudio\$"
    grep -qE "^File2=.*/models/icmk2\.3d\$" "$INI" || fail "icmk2.3d is not the second recent file: $(cat "$INI")"
    menu 15 File 25 160   # the second recent file
    since "^message shown: Save changes to convoy\.3dg\?\$"
    mark; xdotool key n; since "^file opened: .*/icmk2\.3d\$"
    title_wait "^icmk2\.3d - zqStudio\$"
    save_as one.3dg
    [ "$(head -1 "$GAME/models/one.3dg")" = 1 ] || fail "the recent file did not replace the scene: $(cat "$GAME/models/one.3dg")"
    cp "$GAME/models/one.3dg" "$WORK/orig/"
    title_wait "^one\.3dg - zqStudio\$"

    place_copy   # an unsaved change (a document saved as a group takes no tags)
    title_wait "^one\.3dg\* - zqStudio\$"
    mark; xdotool key ctrl+o; since "^dialog shown: Open\$"
    xdotool key ctrl+a; xdotool type --delay 40 "$GAME/models/broken.3d"
    mark; xdotool key Return; since "^message shown: Save changes to one\.3dg\?\$"
    mark; xdotool key n; since "^message shown: Cannot load the model file .*broken\.3d: "
    mark; xdotool key Return; since "^message closed: Cannot load"
    title_wait "^one\.3dg\* - zqStudio\$"
    ask_close; since "^message shown: Save changes to one\.3dg\?\$"
    mark; xdotool key Escape; since "^message closed: Save changes"
    CANCELLED=$MARK
    settle
    no_box_since "$CANCELLED" "closing the window asked again after Cancel"
    title_wait "^one\.3dg\* - zqStudio\$"   # still running, changes kept

    # The group whose second model is missing: Open names it, File > Save writes its record back.
    mark; xdotool key ctrl+o; since "^dialog shown: Open\$"
    xdotool key ctrl+a; xdotool type --delay 40 "$GAME/models/partial.3dg"
    mark; xdotool key Return; since "^message shown: Save changes to one\.3dg\?\$"
    mark; xdotool key n; since "^message shown: Some instances of .*partial\.3dg could not be loaded: missing_ship\.3d\.\$"
    mark; xdotool key Return; since "^message closed: Some instances"
    title_wait "^partial\.3dg - zqStudio\$"
    file_save partial.3dg
    unchanged models/partial.3dg
    # Del All in the group's Tags List is refused as drawing is: the tags stay, nothing is marked.
    xdotool mousemove "$((X + 600))" "$((Y + 450))"
    mark; xdotool key t; since "^dialog shown: Tags List\$"
    mark; press 247 412; since "^message shown: No tag can be drawn on icmk2\.3d here: tags are saved into a model opened from its own file,"
    mark; xdotool key Return; since "^message closed: No tag can be drawn"
    mark; xdotool key Escape; since "^dialog closed: Tags List\$"
    title_wait "^partial\.3dg - zqStudio\$"
    file_save partial.3dg
    title_wait "^partial\.3dg - zqStudio\$"
    unchanged models/partial.3dg

    # An untitled scene: closing asks once; Yes opens Save As, whose Cancel keeps the editor.
    mark; xdotool key ctrl+n
    title_wait "^Untitled - zqStudio\$"
    no_box_since "$MARK" "New asked about a group without changes"
    place_copy
    title_wait "^Untitled\* - zqStudio\$"
    ask_close; since "^message shown: Save changes to Untitled\?\$"
    mark; xdotool key y; since "^dialog shown: Save As\$"
    mark; xdotool key Escape; since "^dialog closed: Save As\$"
    CANCELLED=$MARK
    settle
    no_box_since "$CANCELLED" "Cancel in the close question's Save As"
    title_wait "^Untitled\* - zqStudio\$"
    ask_close; since "^message shown: Save changes to Untitled\?\$"
    xdotool key n
    wait_exit 60
    [ "$RC" -eq 0 ] || fail "exit status $RC after closing"
    unchanged kvlsfx.ini models/convoy.3dg models/icmk2.3d models/one.3dg models/partial.3dg
    [ "$(grep -c "^file saved: " "$WORK/err.txt")" = 4 ] || fail "files saved: $(grep "^file saved: " "$WORK/err.txt")"
    ;;
  refraster)
    # The switch is not a file to open: the editor starts with an empty scene.
    start -refraster
    window window
    close_editor
    grep -q "Cannot open" "$WORK/err.txt" && fail "the switch was taken for a file"
    ;;
  save)
    # Round trip: a copy loaded with I is dropped by a click and moved with M and a left drag;
    # Ctrl+S writes a group; the group opened and saved under another name gives the same bytes;
    # File > Save of the model file keeps every byte before its tag section.
    cp "$GAME/models/icmk2.3d" "$WORK/icmk2.orig"
    start models/icmk2.3d
    window
    place_copy_and_save_group scene.3dg
    python3 - "$GAME/models/scene.3dg" <<'PY' || fail "the group file is not two records of icmk2.3d placed apart: $(cat "$GAME/models/scene.3dg")"
import sys
text = open(sys.argv[1], 'rb').read()
assert b'\r' not in text
lines = text.decode().split('\n')
assert lines[0] == '2', lines[0]
assert lines[1:6] == ['{', 'icmk2.3d', lines[3], lines[4], '}'] and lines[6] == '', lines[:7]
assert lines[7:9] == ['{', 'icmk2.3d'] and lines[11:13] == ['}', ''], lines[7:]
assert lines[4] != lines[10], 'the copy is where the model is'
PY
    # After a Load an Open adds to the scene: File New empties it first.
    reopen_group_and_compare scene.3dg again.3dg
    # The model file opened alone and saved in place (File > Save, then the box's OK).
    xdotool key ctrl+n
    open_file "$GAME/models/icmk2.3d"
    file_save icmk2.3d
    grep -q "Save update to file .*icmk2.3d?" "$WORK/err.txt" || fail "File Save asked nothing"
    python3 - "$WORK/icmk2.orig" "$GAME/models/icmk2.3d" <<'PY' || fail "File Save changed the model's node records"
import sys
old, new = open(sys.argv[1], 'rb').read(), open(sys.argv[2], 'rb').read()
at = old.find(bytes([0x1E, 0x44, 0x23, 0x00]))
assert at > 0 and new[:at] == old[:at] and new[at:at + 4] == old[at:at + 4]
PY
    close_editor
    ;;
  brackets)
    # A model file whose name has brackets of its own: I loads a copy, Save As writes a group
    # whose two records both name the file whole, and that group reopened and saved under another
    # name gives the same bytes.
    cp "$GAME/models/icmk2.3d" "$GAME/models/icmk2(v2).3d"
    start "models/icmk2(v2).3d"
    window
    place_copy_and_save_group v2.3dg "icmk2(v2).3d"
    python3 - "$GAME/models/v2.3dg" <<'PY' || fail "the group file is not two records of icmk2(v2).3d: $(cat "$GAME/models/v2.3dg")"
import sys
lines = open(sys.argv[1], 'rb').read().decode().split('\n')
assert lines[0] == '2', lines[0]
assert lines[1:3] == ['{', 'icmk2(v2).3d'] and lines[5:7] == ['}', ''], lines[:7]
assert lines[7:9] == ['{', 'icmk2(v2).3d'] and lines[11:14] == ['}', '', ''], lines[7:]
assert lines[4] != lines[10], 'the copy is where the model is'
PY
    reopen_group_and_compare v2.3dg v2again.3dg
    close_editor
    ;;
  tags)
    # The editing round trip on a copy of the fighter: a line tag drawn with L, two clicks and the
    # right button, named in Tag Properties; File > Save; reopened, the Tags List shows it and its
    # white line shows across the model (hidden where the hull is in front of it); saved again, the
    # same bytes. Then an instance is placed,
    # moved and saved in a group, which reopened and saved again gives the same file.
    cp "$GAME/models/icmk2.3d" "$GAME/models/fighter.3d"
    start models/fighter.3d
    window
    settle 700 500
    shot no_tag_line studio_tags_before.png
    line_tag /LANE:5
    file_save fighter.3d
    grep -q "Save update to file .*fighter.3d?" "$WORK/err.txt" || fail "File Save asked nothing"
    grep -aq "/LANE:5,0" "$GAME/models/fighter.3d" || fail "the saved model holds no lane tag"
    cp "$GAME/models/fighter.3d" "$WORK/fighter.saved"
    # Model > Tags > Primitives off first: the opening frames the model as at the start, where
    # the line was drawn (with the tags' lines shown it frames those too, the guns' reaching out).
    menu 95 Model 113 267 Tags 315 267
    xdotool key ctrl+n
    open_file "$GAME/models/fighter.3d"
    mark; xdotool key t; since "^dialog shown: Tags List\$"
    LOG="$GAME/zqgfxdebug.log" wait_log "Tags List: /LANE:5,0" 30
    mark; xdotool key Escape; since "^dialog closed: Tags List\$"
    # L switches the tag primitives on; Esc ends the tool again.
    xdotool mousemove "$((X + 700))" "$((Y + 500))"
    xdotool key l; xdotool key Escape
    shot_wait tag_line studio_tags_after.png
    file_save fighter.3d
    cmp -s "$WORK/fighter.saved" "$GAME/models/fighter.3d" || fail "the model saved again differs"
    place_copy_and_save_group tagged.3dg
    [ "$(head -1 "$GAME/models/tagged.3dg")" = "2" ] || fail "the group does not hold two instances"
    reopen_group_and_compare tagged.3dg tagged2.3dg
    close_editor
    ;;
  type_ahead)
    # Keys typed at once after the key that opens a dialog, before it shows, are the dialog's:
    # Ctrl+S and a name with Enter save under that whole name; after No to replacing a file the
    # name field has the keys again, its text selected, so that a name typed at once replaces it;
    # Ctrl+O and a name with Enter open that file.
    start models/icmk2.3d
    window
    xdotool mousemove "$((X + 700))" "$((Y + 500))"
    mark; xdotool key ctrl+s type --delay 15 abc2; xdotool key Return
    since "^file saved: .*/models/abc2\.3dg\$"
    [ -f "$GAME/models/abc2.3dg" ] || fail "Save As did not write abc2.3dg: $(ls "$GAME/models")"
    mark; xdotool key ctrl+s type --delay 15 abc2; xdotool key Return
    since "^message shown: .*/models/abc2\.3dg already exists\.\$"
    mark; xdotool key n type --delay 15 abc3; xdotool key Return
    since "^file saved: .*/models/abc3\.3dg\$"
    [ "$(tail -n +"$((MARK + 1))" "$WORK/err.txt" | grep -c "^message shown: ")" = 0 ] || fail "asked again after No"
    mark; xdotool key ctrl+o type --delay 15 rotor.3d; xdotool key Return
    since "^file opened: .*/models/rotor\.3d\$"
    title_wait "^rotor\.3d - zqStudio\$"
    close_editor
    ;;
  tag_names)
    # Tag Properties opens with its name field's text selected, whatever tool finished the tag:
    # a name typed at once replaces the last one.
    # Types name $1 into the Tag Properties dialog shown and Enter; the tag the graphics log adds
    # next (it writes "Tag added" once the dialog has closed, so the line is awaited, one more
    # than before the name was typed) must bear that whole name, else fails naming $2.
    named_tag_is() {
      local added line
      added=$(LOG="$GAME/zqgfxdebug.log" log_count '^Tag added: ')
      mark; xdotool type --delay 15 "$1"; xdotool key Return
      since "^dialog closed: Tag Properties\$"
      LOG="$GAME/zqgfxdebug.log" wait_log_more '^Tag added: ' "$added" 30
      line=$(grep -a '^Tag added: ' "$GAME/zqgfxdebug.log" | sed -n "$((added + 1))p" | tr -d '\r')
      [[ "$line" =~ ^Tag\ added:\ $(re "$1")\ *$ ]] || fail "$2 is $line"
    }
    cp "$GAME/models/icmk2.3d" "$GAME/models/fighter.3d"
    start models/fighter.3d
    window
    settle 700 500
    line_tag /LANE:5
    # A rectangle: R, a click for its first corner, a click for the opposite one.
    xdotool mousemove "$((X + 300))" "$((Y + 200))"
    xdotool key r
    press 300 200
    for p in 320 340 360 380; do xdotool mousemove "$((X + p))" "$((Y + 260))"; done
    mark; press 380 260; since "^dialog shown: Tag Properties\$"
    named_tag_is "/LANE:3" "the rectangle's tag"
    # A polygon: P, a click at its centre, a click 80 pixels to the right.
    xdotool mousemove "$((X + 400))" "$((Y + 300))"
    xdotool key p
    press 400 300
    for p in 420 440 460 480; do xdotool mousemove "$((X + p))" "$((Y + 300))"; done
    mark; press 480 300; since "^dialog shown: Tag Properties\$"
    named_tag_is "ANIMATE-FLARE" "the polygon's tag"
    settle 700 500
    shot window studio_tag_polygon.png
    # The new tags are unsaved: closing asks, and No ends the editor.
    mark; python3 "$HERE/close_window.py" "$WID" >"$WORK/close.txt" 2>&1 || fail "could not close the window"
    since "^message shown: Save changes to fighter\.3d\?\$"
    xdotool key n
    wait_exit 60
    [ "$RC" -eq 0 ] || fail "exit status $RC after closing"
    ;;
  flame)
    # The default view faces the fighter's nose: a right drag of 600 pixels turns the camera half
    # a turn, so that the engine flame at its tail faces the view.
    start models/icmk2.3d
    window
    shot model studio_nose.png
    shot no_flame studio_nose.png
    xdotool mousemove "$((X + 100))" "$((Y + 300))" mousedown 3
    for p in 220 340 460 580 700; do xdotool mousemove "$((X + p))" "$((Y + 300))"; done
    xdotool mouseup 3
    shot_wait flame studio_flame.png
    close_editor
    ;;
  views)
    # View > Split View shows four panes with the divider cross; the pointer moved onto the lower
    # right (Isometric) right after the menu, without a click, makes it the active pane, and
    # Alt+F2 turns that pane into a Top view like the lower left's.
    start models/icmk2.3d
    window
    menu 250 View 260 33
    WIGGLE=1 WIGGLE_X=720 WIGGLE_Y=520 shot_wait split_lower_right studio_split.png
    xdotool key alt+F2
    shot_wait split_top studio_split_top.png
    close_editor
    ;;
  lights)
    # Lights > Toggle lights the scene with one light, which stands still; in Lights > Lights
    # Dialog the light gets a place off the axis and, through the revolve button's Orbit
    # Properties, a speed: from then on it turns and the view changes between two shots.
    start models/icmk2.3d
    window
    menu 366 Lights 376 33
    settle
    shot_pair model studio_lit_still.png still studio_lit_still.png 1
    menu 366 Lights 376 50
    dialog_wait shown "Lights Setup"
    press 380 224; xdotool key ctrl+a; xdotool type --delay 40 "10"               # Position Y
    press 505 367                                                                # Static: Orbit Properties
    dialog_wait shown "Orbit Properties"
    xdotool key ctrl+a; xdotool type --delay 40 "0.25"
    xdotool key Return
    dialog_wait closed "Orbit Properties"
    press 480 411                                                                # OK
    dialog_wait closed "Lights Setup"
    settle
    shot window studio_revolving1.png   # the lit side moves round the model: any picture of it
    cp "$WORK/screen.xwd" "$WORK/prev.xwd"
    PREV_XWD="$WORK/prev.xwd" shot_wait moved studio_revolving2.png
    close_editor
    ;;
  model_info)
    # Model > Info and its Close keep the dialog's layout in the profile; the next run's dialog
    # opens where the profile says (Close then stores that same place).
    start models/icmk2.3d
    window
    INI="$WORK/config/zqStudio/zqStudio.ini"
    menu 95 Model 105 33; dialog_wait shown "Model Information"
    mark; xdotool key Return; since "^dialog closed: Model Information\$"
    grep -q "^\[Model Info Dialog\]" "$INI" || fail "no layout section in $INI"
    grep -qE "^Main=-?[0-9]+ -?[0-9]+ -?[0-9]+ -?[0-9]+$" "$INI" || fail "no window entry: $(cat "$INI")"
    for id in 1066 1003 1002 1065 1004 1062 1006 1063 1007 1064 1008 1 1005 1068 1000 1067 1001; do
      grep -qE "^$id= *-?[0-9]+ +-?[0-9]+ +-?[0-9]+ +-?[0-9]+$" "$INI" || fail "no entry for control $id"
    done
    grep -q "^Main=30 550 40 420$" "$INI" && fail "the dialog opened at the place the test gives next"
    close_editor
    sed -i 's/^Main=.*/Main=30 550 40 420/' "$INI"
    start models/icmk2.3d
    window
    menu 95 Model 105 33; dialog_wait shown "Model Information"
    mark; xdotool key Return; since "^dialog closed: Model Information\$"
    grep -q "^Main=30 550 40 420$" "$INI" || fail "the stored place was not restored: $(grep '^Main=' "$INI")"
    # View > Resolution > 320 x 240: the dialog kept at 30, 40 opens moved into the window (its
    # left edge at most 16 pixels in, its top at most 24 down, as a dialog the window cuts opens),
    # and Close keeps its own size, 520 x 380, not the window's.
    resolution_320
    menu 116 Model 113 33; dialog_wait shown "Model Information"
    mark; xdotool key Return; since "^dialog closed: Model Information\$"
    read -r left right top bottom <<<"$(sed -n 's/^Main=//p' "$INI")"
    [ "$((right - left))x$((bottom - top))" = 520x380 ] || fail "Close at 320 x 240 kept the size $((right - left))x$((bottom - top))"
    [ "$left" -le 16 ] && [ "$top" -le 24 ] || fail "the dialog opened at $left, $top: past the 320 x 240 window"
    close_editor
    ;;
  presets)
    # Effects > SFX Preset Save..: a model and a preset name typed and Save write the preset into
    # kvlsfx.ini in the start folder; then "Laser 1" chosen in the dialog's list and another preset
    # name save a Laser preset. Each new section follows the sections of its model and type, and
    # every other byte of the file, its line ends included, stays. Effects > XPL Preset Load lists
    # every section of the sample kvlxpl.ini, sorted; fighter.xpl1 chosen with OK is attached
    # without a complaint.
    cp "$GAME/kvlsfx.ini" "$WORK/kvlsfx.orig"
    start models/icmk2.3d
    window
    fx_item 0 "" "$SFX_SAVE_Y"; dialog_wait shown "SFX Preset Save"
    shot window studio_sfx_save.png
    xdotool type --delay 40 "icmk2"; xdotool key Tab; xdotool type --delay 40 "e2e hit"
    press "$SAVE_X" "$SAVE_Y"
    LOG="$GAME/zqgfxdebug.log" wait_log "Preset saved: icmk2.Electricity.e2e hit" 30
    mark; press "$KIND_X" "$KIND_Y"; since "^list shown: Save/Load Preset of\$"
    press "$KIND_X" "$LASER1_Y"
    press "$KIND_X" "$PRESET_Y"; xdotool key ctrl+a; xdotool type --delay 40 "e2e laser"
    press "$SAVE_X" "$SAVE_Y"
    LOG="$GAME/zqgfxdebug.log" wait_log "Preset saved: icmk2.Laser.e2e laser" 30
    mark; xdotool key Escape; since "^dialog closed: SFX Preset Save\$"
    python3 - "$WORK/kvlsfx.orig" "$GAME/kvlsfx.ini" <<'PY' || fail "kvlsfx.ini is not the sample's presets and the two new ones: $(head -c 600 "$GAME/kvlsfx.ini")"
import sys
old, new = open(sys.argv[1], 'rb').read(), open(sys.argv[2], 'rb').read()
assert b'\r' not in old and b'\r' not in new, 'line ends changed'
def block(header):
    at = new.index(header)
    return new[at:new.index(b'\n\n', at) + 2]
hit, laser = block(b'[icmk2.Electricity.e2e hit]\n'), block(b'[icmk2.Laser.e2e laser]\n')
assert new.replace(hit, b'').replace(laser, b'') == old, 'other bytes changed'
headers = lambda text: [l for l in text.split(b'\n') if l.startswith(b'[')]
want = headers(old)
for new_header, prefix in ((b'[icmk2.Electricity.e2e hit]', b'[icmk2.Electricity.'), (b'[icmk2.Laser.e2e laser]', b'[icmk2.Laser.')):
    at = max(i for i, h in enumerate(want) if h.startswith(prefix)) + 1
    want = want[:at] + [new_header] + want[at:]
assert headers(new) == want, headers(new)
assert b'\nTexture=beam19.tga\n' in hit and b'\nThickness=1\n' in hit, hit
assert b'\nTexture=beam7.tga\n' in laser and b'\nThickness=2\n' in laser, laser
PY
    # The dialog once more, the model and a long name typed at full speed and Save clicked at
    # once, its button held a moment: the editor takes the keys a frame each, so the click comes
    # in while most of the name still waits, and Save must still come after the whole name.
    fx_item 0 "" "$SFX_SAVE_Y"; dialog_wait shown "SFX Preset Save"
    long="typed ahead of the click on save with every letter in its place"
    saves=$(LOG="$GAME/zqgfxdebug.log" log_count '^Preset saved: ')
    xdotool type --delay 0 "icmk2"; xdotool key Tab; xdotool type --delay 0 "$long"
    xdotool mousemove "$((X + SAVE_X))" "$((Y + SAVE_Y))" mousedown 1 sleep 0.5 mouseup 1 || fail "xdotool failed"
    LOG="$GAME/zqgfxdebug.log" wait_log_more '^Preset saved: ' "$saves" 30
    saved=$(grep -a '^Preset saved: ' "$GAME/zqgfxdebug.log" | sed -n "$((saves + 1))p")
    [[ "$saved" =~ ^Preset\ saved:\ icmk2\.[A-Za-z]+\.$long$ ]] || fail "Save came before the name typed ahead of it: $saved"
    mark; xdotool key Escape; since "^dialog closed: SFX Preset Save\$"
    fx_item 0 "" "$XPL_LOAD_Y"; dialog_wait shown "Xplosion Preset"
    shot window studio_xpl_presets.png
    python3 - "$GAME/kvlxpl.ini" "$GAME/zqgfxdebug.log" <<'PY' || fail "the explosion presets listed are not the file's sections"
import sys
names = [l.strip()[1:l.strip().index(']')] for l in open(sys.argv[1]) if l.strip().startswith('[') and ']' in l]
listed = [l.rstrip('\n')[len('Xplosion Preset: '):] for l in open(sys.argv[2]) if l.startswith('Xplosion Preset: ')]
assert names and listed == sorted(names, key=str.lower), (listed, names)
PY
    press "$XPL_PICK_X" "$XPL_PICK_Y"
    mark; xdotool key Return; since "^(explosion preset attached|message shown): "
    grep -q "Can't" "$WORK/err.txt" && fail "XPL Preset Load complained: $(cat "$WORK/err.txt")"
    close_editor
    ;;
  background)
    # View > Background > Load Image with the sample picture: it fills the view behind the model.
    start models/icmk2.3d
    window
    mark; menu 250 View 270 245 Background 430 262; since "^dialog shown: Open\$"
    xdotool key ctrl+a; xdotool type --delay 40 "$GAME/models/backdrop.bmp"
    mark; xdotool key Return; since "^dialog closed: Open\$"
    xdotool mousemove "$((X + 700))" "$((Y + 520))"
    shot_wait background studio_background.png
    close_editor
    ;;
  playback)
    # The rotor stands still until the toolbar's Play/Stop Animation starts its first animation;
    # then its arm turns and the view changes between two shots.
    start models/rotor.3d
    window
    settle
    shot_pair model studio_rotor.png still studio_rotor.png 1
    mark; press 518 30; since '^animation playing$'   # toolbar: Play/Stop Animation
    settle
    # From here on the arm turns: a later shot differs from this one.
    shot window studio_rotor_playing1.png; cp "$WORK/screen.xwd" "$WORK/prev.xwd"
    PREV_XWD="$WORK/prev.xwd" shot_wait moved studio_rotor_playing2.png
    close_editor
    ;;
  shots)
    # F4 twice writes photo000.tga and photo001.tga of the view; File > Movie Shot on and off writes
    # movie000.avi at half the view's size, which the platform's AVI reader plays.
    [ -x "$AVIPROBE" ] || fail "no AVI probe given"
    start models/icmk2.3d
    window
    xdotool mousemove "$((X + 700))" "$((Y + 520))"
    xdotool key F4; LOG="$GAME/zqgfxdebug.log" wait_log "^Screen shot: .*photo000\.tga\$" 30
    xdotool key F4; LOG="$GAME/zqgfxdebug.log" wait_log "^Screen shot: .*photo001\.tga\$" 30
    for f in photo000.tga photo001.tga; do [ -s "$(shots_dir)/$f" ] || fail "F4 wrote no $f: $(ls "$(shots_dir)")"; done
    read -r PW PH < <(python3 -c 'import struct, sys; print(*struct.unpack("<HH", open(sys.argv[1], "rb").read(16)[12:16]))' \
                      "$(shots_dir)/photo001.tga")
    [ "$PW" -gt 100 ] && [ "$PH" -gt 100 ] || fail "a photo of ${PW}x${PH}"
    menu 15 File 25 122   # File > Movie Shot: the compressor chooser
    since "^dialog shown: "
    mark; xdotool key Return; since "^dialog closed: "
    LOG="$GAME/zqgfxdebug.log" wait_log "^Movie started: " 30
    # The mouse moves over the view, which draws frames, until the film has a frame past its first
    # place (the editor says where it writes each frame); then the film stops.
    for ((i = 0; ; i++)); do
      grep -qE "^movie frame: [1-9]" "$WORK/err.txt" && break
      [ "$i" -lt 300 ] || fail "the film got no second frame within 30 s"
      xdotool mousemove "$((X + 300 + i % 6 * 40))" "$((Y + 300))"; sleep 0.1
    done
    menu 15 File 25 122
    LOG="$GAME/zqgfxdebug.log" wait_log "^Movie written: .*movie000\.avi\$" 30
    [ -s "$(shots_dir)/movie000.avi" ] || fail "Movie Shot wrote no movie000.avi: $(ls "$(shots_dir)")"
    OUT=$("$AVIPROBE" "$(shots_dir)/movie000.avi" 2>&1) || fail "the reader refused the film: $OUT"
    read -r MW MH MF <<<"$OUT"
    [ "$MW" -eq $((PW / 2)) ] && [ "$MH" -eq $((PH / 2)) ] || fail "a film of ${MW}x${MH} for a view of ${PW}x${PH}"
    [ "$MF" -ge 2 ] || fail "the film holds $MF frames"
    close_editor
    ;;
  fx_laser)
    # Effects > Laser > Type 1 on the fighter seen from the front: beams leave its two wing guns
    # (a beam fades in half a second and the next follows two seconds later, so shots are taken
    # until one shows them).
    start models/icmk2.3d
    window
    fx_shots "$LASER_Y" Laser "$LASER_TYPE1_Y" 10 beams studio_fx_before.png studio_fx_beams.png
    close_editor
    ;;
  fx_electricity)
    # Effects > Electricity > On, whose item lies over the toolbar row: the menu item takes the
    # click (not the toolbar button under it) and bolts play over the selected fighter.
    start models/icmk2.3d
    window
    press 400 312   # selects the fighter
    fx_shots "$ELEC_Y" Electricity "$ELEC_ON_Y" 10 moved studio_fx_unbolted.png studio_fx_bolts.png
    since "^menu chosen: On\$"
    close_editor
    ;;
  fx_shockwave)
    # Seen from above at an angle (a downward right drag tilts the camera), Effects > Shockwave > On
    # sends rings out round the fighter, one after another (a single ring fades within half a
    # second, too soon for the screen dumps of a loaded machine).
    start models/icmk2.3d
    window
    xdotool mousemove "$((X + 400))" "$((Y + 200))" mousedown 3
    for p in 220 240 260 280 300; do xdotool mousemove "$((X + 400))" "$((Y + p))"; done
    xdotool mouseup 3
    fx_shots "$SHOCK_Y" Shockwave "$SHOCK_ON_Y" 12 ring studio_fx_tilted.png studio_fx_ring.png
    close_editor
    ;;
  fx_shield)
    # Effects > Shield > On round the fighter, whose box is not centred on its origin (the shield
    # is centred on the box): a hit every three seconds lays the decal round the hit point, which
    # lights the shield cyan there and fades within a second. The editor says when a hit lands:
    # dumps taken right after two hits, the second after the first round was judged, each catch
    # the hit's mark.
    start models/icmk2.3d
    window
    settle
    shot window studio_fx_unshielded.png; cp "$WORK/screen.xwd" "$WORK/prev.xwd"
    fx_item "$SHIELD_Y" Shield "$SHIELD_ON_Y"   # menu() notes the mark before the item is picked
    for picture in studio_fx_shield_hit.png studio_fx_shield_later_hit.png; do
      since "^shield hit\$"
      PREV_XWD="$WORK/prev.xwd" shots_until 10 mark "$picture"
      mark
    done
    grep -q "Cannot load decal shield texture" "$GAME/zqgfxdebug.log" && fail "the shield's texture did not load"
    close_editor
    ;;
  fx_destroy)
    # Effects > Destroy Object: the pieces fly from their parents (each after its own wait), so a
    # moment later the model's pixels span more of the view than the whole model did.
    start models/icmk2.3d
    window
    settle
    shot model studio_fx_whole.png; cp "$WORK/screen.xwd" "$WORK/prev.xwd"
    mark; fx_item 0 "" "$DESTROY_Y"; since "^destroy object started\$"
    PREV_XWD="$WORK/prev.xwd" shot_wait apart studio_fx_apart.png
    close_editor
    ;;
  narrow)
    # View > Resolution > 320 x 240: the menu bar wraps onto a second row. A click on the View
    # title, held as a person holds it, only opens the menu (which opens over the pointer: its
    # first item, Split View, is not chosen by the release), and a title of the second row opens
    # its menu too.
    start models/icmk2.3d
    window
    resolution_320
    mark
    xdotool mousemove "$((X + 250))" "$((Y + 9))" mousedown 1 || fail "xdotool failed"
    since "^menu shown: View\$"
    xdotool mouseup 1 || fail "xdotool failed"
    press 35 28; since "^menu shown: Effects\$"
    tail -n +"$((MARK + 1))" "$WORK/err.txt" | grep "^menu chosen: " && fail "the click on the View title chose an item"
    close_editor
    ;;
  *) fail "unknown case" ;;
esac
echo "PASS ($CASE)"
