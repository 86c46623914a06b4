#!/usr/bin/env bash
# Information texts and crew stations in the real kvl (log level 2): Enter and Space in the
# quick-start fighter reach the region step's weapon release (guns, then missiles: its log line),
# and the "Objects in region" rows of Fleet Orders name each object with its race and caste codes
# or its fleet slot.
# Usage: infotexts_e2e.sh KVL MKDATA DATA-DIR
set -uo pipefail
KVL="$1"; MKDATA="$2"; DATA="$3"
HERE="$(cd "$(dirname "$0")" && pwd)"
WORK="$(mktemp -d "${TMPDIR:-/tmp}/kvl_infotexts_e2e.XXXXXX")"
source "$HERE/e2e_game.sh"

# Presses button $3 at ($1, $2) of the window and holds it until the log gains a line matching $4
# (up to 20 s): a slow frame under load still sees the press.
press_until() {
  local before i
  before=$(grep -acE "$4" "$LOG")
  xdotool mousemove --window "$WID" "$1" "$2" || fail "xdotool mousemove failed"
  sleep 0.3
  xdotool mousedown "$3" || fail "xdotool mousedown failed"
  for ((i = 0; i < 200; i++)); do
    [ "$(grep -acE "$4" "$LOG")" -gt "$before" ] && break
    sleep 0.1
  done
  xdotool mouseup "$3"
  sleep 0.4
  [ "$(grep -acE "$4" "$LOG")" -gt "$before" ] || fail "no log line '$4' after a press at $1,$2"
}

start_game
wait_log '^frame 101,' 120
find_window

xdotool key --window "$WID" Return || fail "xdotool key failed"
wait_log '^weapon release 1 ' 30
xdotool key --window "$WID" space || fail "xdotool key failed"
wait_log '^weapon release 4 ' 30

# Fleet Orders, then its "Objects in region" row.
press_until 320 240 3 '^menu row 0 [-0-9 ]+Fleet Orders'
read -r x0 y0 x1 y1 < <(grep -a '^menu row [0-9]* .* Objects in region$' "$LOG" | tail -1 | awk '{print $4, $5, $6, $7}')
[ -n "${y1:-}" ] || fail "no Objects in region row"
mark=$(wc -l <"$LOG")
press_until $(((x0 + x1) / 2)) $(((y0 + y1) / 2)) 1 '^menu row 0 [-0-9 ]+Objects$'
# Every object row (four tab-separated columns) names its object by race and caste codes and its
# own or its kind's name, or by its fleet slot.
rows=$(tail -n +"$mark" "$LOG" | awk '/^menu row 0 .*Objects$/ {n = NR} {line[NR] = $0} END {for (i = n + 1; i <= NR; i++) print line[i]}' |
  grep -a '^menu row [1-9]' | grep -a $'\t' | cut -d' ' -f8- | cut -f1)
[ -n "$rows" ] || fail "the object list has no rows"
bad=$(grep -avE '^([A-Z-]{3}/[A-Z]{3} .+|[FSO]C-[0-9]+)$' <<<"$rows")
[ -z "$bad" ] || fail "rows named otherwise: $bad"
echo "rows: $(tr '\n' '|' <<<"$rows")"

quit_game
echo "PASS"
