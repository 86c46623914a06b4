#!/usr/bin/env bash
# The player's weapons and the blast of a destroyed craft in the real kvl: the quick start holds
# Enter (the gun release fires from the interceptor's gun mounts at the full condition of the gun
# system its asset class fits, "gun release at weapons condition 100" at log level 2), then Ctrl+E
# destroys the player's own fighter, whose explosion throws its blast ("creating blast" in the game
# log at level 2) of shots and fragments.
# Usage: weapons_e2e.sh KVL MKDATA DATA-DIR
set -uo pipefail
KVL="$1"; MKDATA="$2"; DATA="$3"
HERE="$(cd "$(dirname "$0")" && pwd)"
WORK="$(mktemp -d "${TMPDIR:-/tmp}/kvl_weapons_e2e.XXXXXX")"
source "$HERE/e2e_game.sh"

start_game
wait_log "^Launch from station : " 120
wait_log '^frame 101,' 120
wait_launched
find_window

# Hold Enter for two seconds: the gun release fires at the full condition of the interceptor's
# gun system. (The craft leaves the station facing away from it, so hits are reported, not needed.)
xdotool keydown --window "$WID" Return || fail "xdotool keydown failed"
sleep 2
xdotool keyup --window "$WID" Return || fail "xdotool keyup failed"
wait_log '^gun release at weapons condition 100$' 10
! grep -qaE '^gun release at weapons condition 0$' "$LOG" || fail "a gun release found no gun system"
echo "gun releases: $(grep -caE '^gun release at ' "$LOG"), shots hit: $(grep -caE ' unit hit on ' "$LOG")"

# Ctrl+E: the fighter is destroyed and its blast follows in the drawn frames.
for ((i = 0; i < 10; i++)); do
  grep -qaE ' destroyed by nothing$' "$LOG" && break
  xdotool key --window "$WID" ctrl+e || fail "xdotool key failed"
  sleep 1
done
wait_log ' destroyed by nothing$' 30
wait_log ' creating blast$' 30
name=$(grep -aE ' destroyed by nothing$' "$LOG" | head -1 | sed -E 's/ destroyed by nothing$//')
grep -qaF "$name creating blast" "$LOG" || fail "the blast is not the destroyed craft's ($name)"
grep -aE "^gun release" "$LOG" | sort | uniq -c
echo "PASS"
