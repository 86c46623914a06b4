#!/usr/bin/env bash
# The XC game's script actions in the real kvl (log level 2): the instant-action scenario zqia01
# in the XC game, whose range control's start handler runs xc_init and xc_rearm 7 on the player's
# wing; no stand-in answers.
# Usage: xc_e2e.sh KVL MKDATA DATA-DIR
set -uo pipefail
KVL="$1"; MKDATA="$2"; DATA="$3"
HERE="$(cd "$(dirname "$0")" && pwd)"
WORK="$(mktemp -d "${TMPDIR:-/tmp}/kvl_xc_e2e.XXXXXX")"
source "$HERE/e2e_game.sh"

start_game xc:zqia01
wait_log '^Script action for ([A-Z]+/[A-Z]+ )?Range control:xc_init' 120
wait_log '^xc wing 0 reset: 16 fighters rebuilt$' 10
wait_log '^xc init: fighter 1 fuel 100000000, hull [0-9]+ of [0-9]+$' 10
wait_log '^xc loadout 7 set on 16 fighters$' 10
wait_log '^xc rearm: loadout 7$' 10
wait_log '^broadcast 0,Range control: fighter ready, XC SPACE loadout aboard\.,' 30
grep -q 'no XC game yet' "$LOG" && fail "a stand-in answered"
find_window
quit_game
echo "PASS"
