#!/usr/bin/env bash
# A new career in the real kvl: "kvl -R" in a fresh folder shows the profiles screen (27); a free
# row opens the new-career form (a black panel framed in blue, blue labels right-aligned at
# column 120); a typed name and OK start the career, whose roster statistics page shows the
# name; the settings, the career log and, after the window is closed, the player file hold it.
# Usage: career_e2e.sh KVL MKDATA DATA-DIR
set -uo pipefail
KVL="$1"; MKDATA="$2"; DATA="$3"
HERE="$(cd "$(dirname "$0")" && pwd)"
WORK="$(mktemp -d "${TMPDIR:-/tmp}/kvl_career_e2e.XXXXXX")"
source "$HERE/e2e_game.sh"


new_career_form
xwd -root -silent >"$WORK/form.xwd" || fail "xwd failed"
window_geometry "$WID"
python3 "$HERE/career_shot_check.py" "$WORK/form.xwd" "$X" "$Y" "$WIDTH" "$HEIGHT" "${SHOT_DIR:-$WORK}/career_form.png" ||
  fail "the new-career form is not shown as expected"

# The name field has the keys; OK (row 350, column 390, 64 x 24) starts the career.
xdotool type --window "$WID" --delay 80 "NOVA" || fail "xdotool type failed"
sleep 0.5
hold_click 422 362 '^new career started: profile 0, .NOVA.'
wait_log '^roster screen shown$' 60
wait_log '^roster statistics: NAME/AGE NOVA/[0-9]+$' 30
CONFIG="$WORK/game/kvlconfig.ini"
wait_log '^frontend_dispatch: screen 11$' 30
# The name first: a new career writes the settings with its profile number (PlayerProfile=0)
# before its player is made, and again with the player's keys once it starts.
wait_file_line "$CONFIG" '^Name=NOVA$' 30
wait_file_line "$CONFIG" '^PlayerProfile=0$' 30
wait_file_line "$CONFIG" '^AssetClass=[A-Z0-9]+$' 30
[ -f "$WORK/game/save/player.log" ] || fail "no save/player.log"
tr '\0' '\n' <"$WORK/game/save/player.log" | grep -qE '^    START NEW CAREER WITH ' || fail "no new-career entry in player.log"

python3 "$HERE/close_window.py" "$WID" >"$WORK/close.txt" 2>&1 || fail "could not ask the window to close: $(cat "$WORK/close.txt")"
wait_exit 60
[ "$RC" -eq 0 ] || fail "exit code $RC"
[ -f "$WORK/game/save/player0.sgd" ] || fail "no save/player0.sgd after quitting"
echo "PASS"
