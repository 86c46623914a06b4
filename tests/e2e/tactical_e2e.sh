#!/usr/bin/env bash
# The tactical computer in the real kvl, with a prepared commander aboard the sample carrier and
# its crew: from the logistics computer (Alt+L in the cockpit view) F2 opens the screen; the crew
# tab shows the command page (a grey two-line header from row 90 over two rules across the
# table); the first officer's duty arrow opens the duty list and a chosen entry changes that
# row's assignment text; the page menu switches to the marines; the medical tab shows its
# patients or "THERE IS NOBODY IN MEDIBAY"; a window close then ends the game with status 0.
# Usage: tactical_e2e.sh KVL MKDATA DATA-DIR
set -uo pipefail
KVL="$1"; MKDATA="$2"; DATA="$3"
HERE="$(cd "$(dirname "$0")" && pwd)"
WORK="$(mktemp -d "${TMPDIR:-/tmp}/kvl_tactical_e2e.XXXXXX")"
source "$HERE/e2e_game.sh"

source "$HERE/e2e_screens.sh"
check() { python3 "$HERE/tactical_shot_check.py" "$@"; }
changed() { python3 "$HERE/logistix_shot_check.py" changed "$@"; }

make_game
printf '[config]\nResolution=640x480\n' >"$WORK/game/kvlconfig.ini"
profile_prepare "$WORK/game" carrier 0
start_kvl "$WORK/game" -w -N -R -d 2
wait_log '^frame 101,' 120
find_window

# Among the management screens F2 is the tactical computer's key, held a moment: the screen reads
# the key's command from the keyboard's state.
logistix_open
key_hold_until F2 '^tactical shown$' 30
sleep 1
window_geometry "$WID"

# The crew tab: the command page.
click_until 80 444 '^tactical crew page 1 shown'
shot_until crew check header "$WORK/crew.xwd" "$X" "$Y" "$WIDTH" "$HEIGHT" 90 50 570 "${SHOT_DIR:-$WORK}/kvl_tactical_crew.png"
rows=$(grep -m1 -oE '^tactical crew page 1 scroll 0: [0-9]+ rows' "$LOG" | grep -oE '[0-9]+ rows' | grep -oE '[0-9]+')
[ "${rows:-0}" -gt 0 ] || fail "the command page shows no crew rows"

# The first officer's duty arrow (row 132 + 20, after the table's last column: 310 + 535 / 2 + 5):
# the list.
shot command
click_until 595 158 '^tactical duty list: member 1 '
wait_log '^tactical popup: ' 10
line=$(grep -m1 -E '^tactical duty list: member 1 ' "$LOG")
popup=$(grep -m1 -E '^tactical popup: ' "$LOG")
duty=$(sed -E 's/.* duty (-?[0-9]+),.*/\1/' <<<"$line")
first=$(sed -E 's/.* from row ([0-9]+) .*/\1/' <<<"$popup")
column=$(sed -E 's/.* at column ([0-9]+),.*/\1/' <<<"$popup")
height=$(sed -E 's/.*, line ([0-9]+)$/\1/' <<<"$popup")
read -r -a codes <<<"$(sed -E 's/.*codes (.*)$/\1/' <<<"$line")"
pick=-1
for i in "${!codes[@]}"; do
  if [ "${codes[$i]}" != "$duty" ]; then pick=$i; break; fi
done
[ "$pick" -ge 0 ] || fail "the duty list offers nothing but the current duty: $line"
row=$((first + pick * height + height / 2))
xdotool mousemove --window "$WID" $((column + 30)) "$row" || fail "xdotool mousemove failed"
sleep 0.5
xdotool mousedown 1; sleep 0.2; xdotool mouseup 1
wait_log "^tactical duty: member 1 duty ${codes[$pick]} " 10
# The assignment column of the officer's row (row 152, right-aligned to column 578).
shot_until chosen changed "$WORK/command.xwd" "$WORK/chosen.xwd" "$X" "$Y" "$WIDTH" "$HEIGHT" 152 166 420 578 "the officer's assignment"

# The page menu (hover over the page button) unrolls the eight pages; the sixth is the marines.
xdotool mousemove --window "$WID" 240 35 || fail "xdotool mousemove failed"
sleep 1
click_until 240 141 '^tactical crew page 6 shown'
sleep 1
marines=$(grep -oE '^tactical crew page 6 scroll 0: [0-9]+ rows' "$LOG" | tail -1 | grep -oE '[0-9]+ rows' | grep -oE '[0-9]+')
[ "${marines:-0}" -gt 0 ] || fail "the marine page shows no crew rows"

# The medical tab.
click_until 247 444 '^medical bay shown: [0-9]+ patients$'
patients=$(grep -oE '^medical bay shown: [0-9]+' "$LOG" | tail -1 | grep -oE '[0-9]+$')
if [ "$patients" -eq 0 ]; then
  shot_until medical check text "$WORK/medical.xwd" "$X" "$Y" "$WIDTH" "$HEIGHT" 200 200 440 "${SHOT_DIR:-$WORK}/kvl_tactical_medical.png"
else
  # The list's header (its rows take the patients' own colours).
  shot_until medical check text "$WORK/medical.xwd" "$X" "$Y" "$WIDTH" "$HEIGHT" 68 50 460 "${SHOT_DIR:-$WORK}/kvl_tactical_medical.png"
fi
# The medical officer's line, drawn with the page.
check text "$WORK/medical.xwd" "$X" "$Y" "$WIDTH" "$HEIGHT" 430 370 570 || fail "the medical officer's line is not shown"

python3 "$HERE/close_window.py" "$WID" >"$WORK/close.txt" 2>&1 || fail "could not ask the window to close: $(cat "$WORK/close.txt")"
wait_exit 60
[ "$RC" -eq 0 ] || fail "exit code $RC"
echo "PASS"
