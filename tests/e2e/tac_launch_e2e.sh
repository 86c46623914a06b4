#!/usr/bin/env bash
# The tactical computer's launch and loadout tabs in the real kvl, with a prepared commander
# aboard the sample carrier with its craft and stock: from the logistics computer (Alt+L in the
# cockpit view) F2 opens the screen; the launch tab shows the first flight craft (its picture
# beside the kind caption at row 15, its systems from row 145) and the next button the following
# craft; on the loadout tab the capital ship's weapon-pod list loads one unit of a weapon in stock:
# that row's stock falls by one and its loaded count rises by one, on screen as in the log; a
# window close then ends the game with status 0.
# Usage: tac_launch_e2e.sh KVL MKDATA DATA-DIR
set -uo pipefail
KVL="$1"; MKDATA="$2"; DATA="$3"
HERE="$(cd "$(dirname "$0")" && pwd)"
WORK="$(mktemp -d "${TMPDIR:-/tmp}/kvl_tac_launch_e2e.XXXXXX")"
source "$HERE/e2e_game.sh"
source "$HERE/e2e_screens.sh"
check() { python3 "$HERE/tactical_shot_check.py" "$@"; }
changed() { python3 "$HERE/logistix_shot_check.py" changed "$@"; }
# Clicks are click_once (e2e_game.sh): a held button repeats the load buttons.

make_game
printf '[config]\nResolution=640x480\n' >"$WORK/game/kvlconfig.ini"
profile_prepare "$WORK/game" carrier 0
start_kvl "$WORK/game" -w -N -R -d 2
wait_log '^frame 101,' 120
find_window

logistix_open
key_hold_until F2 '^tactical shown$' 30
sleep 1
window_geometry "$WID"

# The launch tab: the first flight craft.
click_until 136 444 '^launch shown: craft 1 0$'
shot_until launch check launch "$WORK/launch.xwd" "$X" "$Y" "$WIDTH" "$HEIGHT" "${SHOT_DIR:-$WORK}/kvl_tactical_launch.png"
# The next button: the arrow pair right of the picture (caption 120 wide, picture 56, gaps 8 and 6).
next_column=$((25 + 120 + 8 + 56 + 6 + 20 + 8))
click_until "$next_column" 23 '^launch shown: craft 1 1$'
shot_until next changed "$WORK/launch.xwd" "$WORK/next.xwd" "$X" "$Y" "$WIDTH" "$HEIGHT" 15 54 153 217 "the craft picture"
grep -q '^launch shown: craft 1 2$' "$LOG" && fail "one click on next stepped two craft"

# The loadout tab: the kinds, then the capital ship (the second fifth of the kinds' picture), then
# its weapon pods (the strip's second picture).
click_until 192 444 '^loadout strip: level 0 kind 0 craft 0: 0@[0-9]+$'
kinds=$(grep -oE '^loadout strip: level 0 kind 0 craft 0: 0@[0-9]+$' "$LOG" | tail -1 | sed -E 's/.*@//')
click_until $((kinds + 64 + 32)) 43 '^loadout strip: level 1 kind 0 craft 0: '
strip=$(grep -E '^loadout strip: level 1 kind 0 craft 0: ' "$LOG" | tail -1)
pods=$(grep -oE ' 0@[0-9]+' <<<"$strip" | head -1 | sed -E 's/.*@//')
[ -n "$pods" ] || fail "the ship's strip offers no weapon pods: $strip"
click_until $((pods + 32)) 43 '^loadout weapons 0 craft 0 0: items 257-'
# The list on the screen: its grey header (IN STOCK, WEAPONS, LOADED at row 75).
shot_until listed check text "$WORK/listed.xwd" "$X" "$Y" "$WIDTH" "$HEIGHT" 75 23 340
# The prepared ship's pods are full: one unit of the first loaded row goes back to stock first.
rows=$(grep -E '^loadout row [0-9]+ item [0-9]+ stock [0-9]+ loaded [0-9]+$' "$LOG")
full_line=$(grep -E 'loaded [1-9][0-9]*$' <<<"$rows" | head -1)
[ -n "$full_line" ] || fail "no weapon pod loaded: $(head -3 <<<"$rows")"
read -r fi fitem fstock floaded < <(sed -E 's/^loadout row ([0-9]+) item ([0-9]+) stock ([0-9]+) loaded ([0-9]+)$/\1 \2 \3 \4/' <<<"$full_line")
# Press row ROW's load (column 351) or unload (column 368) button once; wait for the log line.
press_row() {
  local column="$1" row="$2" pattern="$3"
  for _ in 1 2 3; do
    grep -qE "$pattern" "$LOG" && break
    click_once "$column" $((100 + 15 * row + 7))
    log_watch "$pattern" 3 && break
  done
  wait_log "$pattern" 5
}
press_row 368 "$fi" "^loadout unload item $fitem: "
got=$(grep -E "^loadout unload item $fitem: " "$LOG")
[ "$got" = "loadout unload item $fitem: stock $((fstock + 1)) loaded $((floaded - 1))" ] ||
  fail "unloading stock $fstock / loaded $floaded gave: $got"
# The unloaded row's figures on the screen before the load is judged against them.
frow=$((100 + 15 * fi))
shot_until before changed "$WORK/listed.xwd" "$WORK/before.xwd" "$X" "$Y" "$WIDTH" "$HEIGHT" "$frow" $((frow + 13)) 23 341 "the unloaded row"

# The first row with stock (the unloaded row's figures as they are now) loads one unit.
stock_line=$(grep -E 'stock [1-9][0-9]* loaded' <<<"$rows" | head -1)
read -r i item stock loaded < <(sed -E 's/^loadout row ([0-9]+) item ([0-9]+) stock ([0-9]+) loaded ([0-9]+)$/\1 \2 \3 \4/' <<<"$stock_line")
if [ "$fi" -lt "$i" ] || [ -z "$stock_line" ]; then
  i=$fi; item=$fitem; stock=$((fstock + 1)); loaded=$((floaded - 1))
elif [ "$item" = "$fitem" ]; then
  stock=$((fstock + 1)); loaded=$((floaded - 1))
fi
row=$((100 + 15 * i))
press_row 351 "$i" "^loadout load item $item: "
sleep 0.5
got=$(grep -E "^loadout load item $item: " "$LOG")
[ "$(wc -l <<<"$got")" -eq 1 ] || fail "one click loaded more than once: $got"
[ "$got" = "loadout load item $item: stock $((stock - 1)) loaded $((loaded + 1))" ] ||
  fail "stock $stock / loaded $loaded became: $got"
# The row's stock and loaded count change together (one drawing of the page): the dump that shows
# the one shows the other.
shot_until after changed "$WORK/before.xwd" "$WORK/after.xwd" "$X" "$Y" "$WIDTH" "$HEIGHT" "$row" $((row + 13)) 23 100 "the row's stock"
changed "$WORK/before.xwd" "$WORK/after.xwd" "$X" "$Y" "$WIDTH" "$HEIGHT" "$row" $((row + 13)) 290 341 "the row's loaded count" ||
  fail "the row's loaded count did not change on the screen"
# The list's grey header: IN STOCK, WEAPONS, LOADED at row 75.
check text "$WORK/after.xwd" "$X" "$Y" "$WIDTH" "$HEIGHT" 75 23 340 "${SHOT_DIR:-$WORK}/kvl_tactical_loadout.png" ||
  fail "the loadout list's header is not shown"

python3 "$HERE/close_window.py" "$WID" >"$WORK/close.txt" 2>&1 || fail "could not ask the window to close: $(cat "$WORK/close.txt")"
wait_exit 60
[ "$RC" -eq 0 ] || fail "exit code $RC"
echo "PASS"
