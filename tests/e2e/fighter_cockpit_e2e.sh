#!/usr/bin/env bash
# The quick-start fighter seen from its cockpit in the real kvl (log level 2):
# - Shift+] sets the shield to the full level ("shield level 800 of 800"), and the gauge column
#   (the game log's "gauge column:" lines) shows the shield charging to 90 % or more within 30 s
#   (the interceptor starts with a part of it set);
# - Enter fires the two guns ("gun release"): a screen shot taken while the beams burn shows them
#   from the cockpit's forward view, one taken before shows none (beams_check.py; the picture is
#   kept as fighter_cockpit_beams.png in SHOT_DIR or the work folder).
# Usage: fighter_cockpit_e2e.sh KVL MKDATA DATA-DIR
set -uo pipefail
KVL="$1"; MKDATA="$2"; DATA="$3"
HERE="$(cd "$(dirname "$0")" && pwd)"
WORK="$(mktemp -d "${TMPDIR:-/tmp}/kvl_fighter_cockpit_e2e.XXXXXX")"
source "$HERE/e2e_game.sh"

start_flight

key_until '^shield level 800 of 800$' shift+bracketright 10 1
wait_last_line '^gauge column: ' '^gauge column: shield (9[0-9]|100),' 30

shoot
BEFORE="$SHOT"
key_until_more Return '^gun release at weapons condition ' "Enter fired no gun"
shoot
python3 "$HERE/beams_check.py" "$BEFORE" "$SHOT" "${SHOT_DIR:-$WORK}/fighter_cockpit_beams.png" ||
  fail "the cockpit view shows no gun beams"

quit_game
echo "PASS"
