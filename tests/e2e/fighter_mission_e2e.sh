#!/usr/bin/env bash
# The fighter mission keys in the real kvl, flying the prepared commander aboard the sample
# carrier: L makes the right display (the CVD) active and steps it to the fighter page (5), '.'
# moves the page's mark to the first fighter aboard and Shift+. steps that fighter's mission. The
# game log (level 2) names the fighter, its new mission and the weapon places that changed; after
# the window is closed the saved player file holds those places and the ship's stock has taken
# back every old load and given every new one.
# Usage: fighter_mission_e2e.sh KVL MKDATA DATA-DIR
set -uo pipefail
KVL="$1"; MKDATA="$2"; DATA="$3"
HERE="$(cd "$(dirname "$0")" && pwd)"
WORK="$(mktemp -d "${TMPDIR:-/tmp}/kvl_fighter_mission_e2e.XXXXXX")"
source "$HERE/e2e_game.sh"
SAVE="$WORK/game/save/player0.sgd"

# The player record follows the 4-byte check value and the 32-byte title: the stock (uint16 per
# item) at record offset 38, the fighters at 4455 (870 bytes each: the ten weapon places at 838,
# the status at 858, the mission at 866).
fighters() {
  python3 - "$1" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
for f in range(16):
    at = 36 + 4455 + 870 * f
    places = struct.unpack_from("<10h", data, at + 838)
    status, = struct.unpack_from("<h", data, at + 858)
    mission, = struct.unpack_from("<h", data, at + 866)
    print(f, status, mission, *places)
PY
}

make_game
printf '[config]\nResolution=640x480\n' >"$WORK/game/kvlconfig.ini"
mkdir -p "$WORK/game/SHOTS"
profile_prepare "$WORK/game" carrier 0
cp "$SAVE" "$WORK/before.sgd"
# The first fighter aboard (not deployed, status 10) is the row the mark goes to.
ROW=$(fighters "$WORK/before.sgd" | awk '$2 != 10 { print $1; exit }')
[ -n "$ROW" ] || fail "no fighter aboard in the prepared profile"

start_kvl "$WORK/game" -w -N -R -d 2
wait_log '^frame 101,' 120
wait_launched
find_window
wait_log '^cvd page 0,' 30
xdotool mousemove --window "$WID" 320 60 || fail "xdotool mousemove failed"

# L gives the CVD the focus, then each L shows its next page: one press at a time, each read
# ("key 38") before the next goes and then given the frame that names its page (the press that
# gives the focus names none), so that no press overshoots the fighter page.
for ((i = 0; i < 12; i++)); do
  last=$(grep -aE '^cvd page [0-9]+,' "$LOG" | tail -1)
  [[ "$last" == "cvd page 5,"* ]] && break
  n=$(grep -acE '^cvd page [0-9]+,' "$LOG")
  keys=$(log_count '^key 38$')
  xdotool key --window "$WID" l || fail "xdotool key failed"
  wait_log_more '^key 38$' "$keys" 10
  log_watch '^cvd page [0-9]+,' 3 "$n"
done
# The page shown now (a page 5 that an L read late has stepped past does not count).
wait_last_line '^cvd page [0-9]+,' '^cvd page 5,' 5

# Each '.' is read ("key 52") before the next key goes: the game reads Shift as it is when a frame
# takes a key, so a '.' still waiting when Shift+. comes would be read as a second Shift+.
for ((i = 0; i < ROW; i++)); do
  n=$(log_count '^key 52$')
  xdotool key --window "$WID" period || fail "xdotool key failed"
  wait_log_more '^key 52$' "$n" 10
done
key_until '^fighter [0-9]+ mission ' shift+period 6 5
LINE=$(grep -E '^fighter [0-9]+ mission ' "$LOG" | head -1)
[ "$(grep -cE '^fighter [0-9]+ mission ' "$LOG")" -eq 1 ] || fail "the mission was stepped more than once"
read -r _ F _ MISSION _ <<<"$LINE"
[ "$F" = "$ROW" ] || fail "the mark stepped fighter $F, not fighter $ROW: $LINE"
[[ "$LINE" == *"places changed: none"* ]] && fail "no weapon place changed: $LINE"

python3 "$HERE/close_window.py" "$WID" >"$WORK/close.txt" 2>&1 || fail "could not ask the window to close: $(cat "$WORK/close.txt")"
wait_exit 60
[ "$RC" -eq 0 ] || fail "exit code $RC"

python3 - "$WORK/before.sgd" "$SAVE" "$LINE" <<'PY' || fail "the saved player file does not show the rearming"
import re, struct, sys
before, after = (open(p, "rb").read() for p in sys.argv[1:3])
line = sys.argv[3]
m = re.match(r"fighter (\d+) mission (\d+) (.+), places changed:((?: \d+:\d+>\d+)+)$", line)
if not m:
    sys.exit("unreadable log line: " + line)
f, mission = int(m.group(1)), int(m.group(2))
changes = [tuple(map(int, re.split("[:>]", c))) for c in m.group(4).split()]
at = 36 + 4455 + 870 * f
places = {name: list(struct.unpack_from("<10h", data, at + 838)) for name, data in (("before", before), ("after", after))}
saved_mission, = struct.unpack_from("<h", after, at + 866)
errors = []
if saved_mission != mission:
    errors.append(f"fighter {f} saved with mission {saved_mission}, not {mission}")
expected = list(places["before"])
delta = {}
for place, old, new in changes:
    if places["before"][place] != old:
        errors.append(f"place {place} held {places['before'][place]} before, the log says {old}")
    expected[place] = new
    delta[old] = delta.get(old, 0) + 1
    delta[new] = delta.get(new, 0) - 1
if places["after"] != expected:
    errors.append(f"places saved {places['after']}, expected {expected}")
# The fighter items (257..283; the mines 284 and 285 serve the ship's own launchers).
for item in range(257, 284):
    s0, = struct.unpack_from("<H", before, 36 + 38 + 2 * item)
    s1, = struct.unpack_from("<H", after, 36 + 38 + 2 * item)
    if s1 - s0 != delta.get(item, 0):
        errors.append(f"stock of item {item} moved by {s1 - s0}, expected {delta.get(item, 0)}")
print(line)
print("places", places["before"], "->", places["after"])
if errors:
    sys.exit("\n".join(errors))
PY
echo "PASS"
