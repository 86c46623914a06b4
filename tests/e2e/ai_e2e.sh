#!/usr/bin/env bash
# Computer pilots in the real kvl, without any order from the player: in the quick-start region
# the envoys' depot launches raiders ("fighter N launched" in the game log), the two sides take
# each other as targets, and their gunfire destroys the battered mercenary, whose blast follows.
# Usage: ai_e2e.sh KVL MKDATA DATA-DIR
set -uo pipefail
KVL="$1"; MKDATA="$2"; DATA="$3"
HERE="$(cd "$(dirname "$0")" && pwd)"
WORK="$(mktemp -d "${TMPDIR:-/tmp}/kvl_ai_e2e.XXXXXX")"
source "$HERE/e2e_game.sh"

NAME='([A-Z]+/[A-Z]+ )?'
start_game
wait_log "^${NAME}Videzo depot fighter [0-9]+ launched$" 240
wait_log "^${NAME}Mercenary raider targetting ${NAME}(Envoy escort|Videzo depot|raider)" 240
wait_log "(Envoy escort|raider[^ ]*) targetting ${NAME}Mercenary raider" 240
wait_log "^[0-9]+ unit hit on ${NAME}Mercenary raider by ${NAME}(Envoy escort|raider)" 240
wait_log "^${NAME}Mercenary raider destroyed by ${NAME}(Envoy escort|raider)" 240
wait_log "^${NAME}Mercenary raider creating blast" 60
grep -aE "(targetting|destroyed|exploded|launched)" "$LOG" | grep -aE "depot|escort|Mercenary|raider" | head -20
find_window
quit_game
echo "PASS"
