#!/usr/bin/env bash
# The flight saved game in the real kvl: a run straight into flight (-R, the quick-start player)
# flies and quits; save/player.sav then starts with the banner. The next run resumes the player,
# logs that it loaded save/player.sav and restores the world from it: no region's scripted craft
# are placed again, and the craft flies on where it was.
# Usage: savegame_e2e.sh KVL MKDATA DATA-DIR
set -uo pipefail
KVL="$1"; MKDATA="$2"; DATA="$3"
HERE="$(cd "$(dirname "$0")" && pwd)"
WORK="$(mktemp -d "${TMPDIR:-/tmp}/kvl_savegame_e2e.XXXXXX")"
source "$HERE/e2e_game.sh"
CONFIG="$WORK/game/kvlconfig.ini"
SAV="$WORK/game/save/player.sav"

make_game
printf '[config]\nResolution=640x480\n' >"$CONFIG"
[ -d "$WORK/game/save" ] || fail "mkdata made no save folder"
CASE=first start_kvl "$WORK/game" -w -N -R -d 2
wait_launched
find_window
wait_log '^frame 101,' 120
quit_game
[ -f "$SAV" ] || fail "no save/player.sav after quitting"
grep -q '^saving .*player.sav$' "$LOG" || fail "the save was not logged"
python3 - "$SAV" <<'PY' || fail "save/player.sav does not start with the banner"
import sys
data = open(sys.argv[1], "rb").read()
banner = b"KVL Save Game, Saved using 2.2.09.02.\n\x1a"
assert data.startswith(banner), data[:48]
assert data[len(banner):len(banner) + 12] == bytes([2, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0])
PY
cp "$SAV" "$WORK/first.sav"

# The second run loads the world instead of starting the scenario (log level 2 names each
# region's scripted craft as they are placed in a new game).
mv "$LOG" "$WORK/first.log"
sed -i '/^ExitOption=/d' "$CONFIG"
CASE=second start_kvl "$WORK/game" -w -N -R -d 2
wait_log '^Attempting to load .*player.sav$' 60
wait_log '^Loaded .*player.sav$' 60
wait_log '^frame 101,' 120
find_window
if grep -q '^region_craft_load(' "$LOG"; then fail "scripted craft were placed again: $(grep -m1 '^region_craft_load(' "$LOG")"; fi
if grep -q 'Format Error' "$LOG"; then fail "the saved game was refused"; fi
quit_game
[ -f "$SAV" ] || fail "no save/player.sav after the second run"
echo "PASS"
