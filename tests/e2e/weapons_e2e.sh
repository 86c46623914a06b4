#!/usr/bin/env bash
# The player's weapons and the blast of a destroyed craft in the real kvl, after the quick start's
# launch run:
# - the left display's target keys (J, then '.') pick the envoys' depot, a station of the region's
#   object list; F makes it the order target and A hands the craft to the autopilot, which turns
#   it onto the depot and closes in, while Enter is pressed again and again: the gun release fires
#   at the full condition of the interceptor's gun system ("gun release at weapons condition 100"
#   at log level 2) and the fighter's beams hit the depot (" unit hit on ... Videzo depot by FC-1");
# - Backspace picks the first store of the fighter's weapon slots and Space asks for a missile
#   release, which the log names with what served or refused it ("missile release ...");
# - Ctrl+E destroys the player's own fighter (FC-1), whose explosion throws its blast
#   ("FC-1 creating blast", after its "FC-1 destroyed by nothing").
# Usage: weapons_e2e.sh KVL MKDATA DATA-DIR
set -uo pipefail
KVL="$1"; MKDATA="$2"; DATA="$3"
HERE="$(cd "$(dirname "$0")" && pwd)"
WORK="$(mktemp -d "${TMPDIR:-/tmp}/kvl_weapons_e2e.XXXXXX")"
source "$HERE/e2e_game.sh"

# The case does not judge the damage the fighter takes: the fleet takes no hull damage (-I), so no
# craft of the region's fights can destroy it before Ctrl+E does.
GAME_ARGS=(-I)
start_game
wait_log "^Launch from station : " 120
wait_log '^frame 101,' 120
wait_launched
find_window

# The left display's target keys pick the depot.
left_target '^target: ([A-Z]+/[A-Z-]+ )?Videzo depot$'

# F: the depot becomes the order target; A: the autopilot flies the craft at it. Enter is pressed
# again and again until the fighter's beams hit the depot.
xdotool key --window "$WID" f || fail "xdotool key failed"
sleep 0.3
xdotool key --window "$WID" a || fail "xdotool key failed"
HIT='^[0-9]+ unit hit on ([A-Z]+/[A-Z-]+ )?Videzo depot by FC-1$'
releases=$(log_count '^gun release at weapons condition 100$')
key_until "$HIT" Return 600 0.25
wait_log_more '^gun release at weapons condition 100$' "$releases" 10
! grep -qaE '^gun release at weapons condition 0$' "$LOG" || fail "a gun release found no gun system"
echo "gun releases: $(grep -caE '^gun release at ' "$LOG"), hits on the depot by FC-1: $(grep -caE "$HIT" "$LOG")"

# Backspace picks the first weapon of the fighter's store places; Space asks for a missile release.
xdotool key --window "$WID" BackSpace || fail "xdotool key failed"
sleep 0.3
key_until '^missile release ' space 10 0.5
! grep -qaE '^missile release refused: no weapon selected$' "$LOG" || fail "Backspace selected no weapon slot"
grep -aE '^(missile release|weapon slot of item)' "$LOG" | sort | uniq -c

# Ctrl+E: the fighter is destroyed and its blast follows in the drawn frames. Only lines written
# from the first press on count (a raider's blast or a missile's end may come before or beside it),
# and the blast must be the destroyed craft's own, thrown after its destruction.
DESTROYED='^FC-1 destroyed by nothing$'
BLAST='^FC-1 creating blast$'
destroyed=$(log_count "$DESTROYED")
blasts=$(log_count "$BLAST")
key_until "$DESTROYED" ctrl+e 10 1
wait_log_more "$BLAST" "$blasts" 30
at_destroyed=$(grep -naE -- "$DESTROYED" "$LOG" | sed -n "$((destroyed + 1))p" | cut -d: -f1)
at_blast=$(grep -naE -- "$BLAST" "$LOG" | sed -n "$((blasts + 1))p" | cut -d: -f1)
[ "$at_blast" -gt "$at_destroyed" ] || fail "the blast is not the destroyed craft's (FC-1): blast at line $at_blast, destroyed at $at_destroyed"
grep -aE "^gun release" "$LOG" | sort | uniq -c
echo "PASS"
