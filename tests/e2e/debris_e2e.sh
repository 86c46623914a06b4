#!/usr/bin/env bash
# A flight left and resumed twice in a debris field in the real kvl (log level 3): the quick-start
# pilot starts at Kestrel Post, inside the Kestrel shoals, whose debris slots fill with rocks and
# drifting pods (eject seats and cargo pods); quitting writes the flight save. A flight save marks
# the field's pods for removal, so a resumed flight drops the pods it read and the field fills its
# slots anew: each resume reads the pods of the flight just before it, never those of every flight
# before. The first resume reads the first flight's pods ("loaded" lines); the second resume reads
# no more than that.
# Usage: debris_e2e.sh KVL MKDATA DATA-DIR
set -uo pipefail
KVL="$1"; MKDATA="$2"; DATA="$3"
HERE="$(cd "$(dirname "$0")" && pwd)"
WORK="$(mktemp -d "${TMPDIR:-/tmp}/kvl_debris_e2e.XXXXXX")"
source "$HERE/e2e_game.sh"
SAVE="$WORK/game/save/player.sav"
# The field's pods: the eject seats and cargo pods of the mission's debris items.
PODS='^loaded (EJECTSEAT|CARGO)[0-9]+\.3D$'

# The sample field fills a slot with a pod now and then; here every slot holds one, so that
# every flight leaves the same number of pods in play (one a slot) and the counts compare.
data_copy
sed -i 's/^  item = 1200 |/  item = 32768 |/' "$DATA/missions/cmdr_ZQR0000.txt"
grep -q '^  item = 32768 |' "$DATA/missions/cmdr_ZQR0000.txt" || fail "the sample's debris item was not found"
make_game
printf '[config]\nResolution=640x480\n' >"$WORK/game/kvlconfig.ini"
profile_prepare "$WORK/game" "quick@KESTRELZ" 0

# Flies one run from the saved state (or the prepared start), then quits; the log is kept as $1.
fly_and_quit() {
  CASE="$1"
  rm -f "$LOG"
  start_kvl "$WORK/game" -w -N -R -d 3
  wait_log '^frame 101,' 120
  find_window
  quit_game
  [ -f "$SAVE" ] || fail "no flight save after quitting"
  cp "$LOG" "$WORK/$1.log"
}

fly_and_quit start
fly_and_quit resume1
grep -q '^Loaded .*player\.sav$' "$WORK/resume1.log" || fail "the first resume did not load the flight save"
first=$(grep -cE "$PODS" "$WORK/resume1.log")
fly_and_quit resume2
second=$(grep -cE "$PODS" "$WORK/resume2.log")
echo "pods read: first resume $first, second resume $second"
[ "$first" -gt 0 ] || fail "the first flight save holds no pods of the Kestrel shoals"
[ "$second" -le "$first" ] || fail "the second resume read $second pods, more than the first ($first)"
echo "PASS"
