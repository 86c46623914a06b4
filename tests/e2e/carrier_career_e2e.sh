#!/usr/bin/env bash
# A new career on the sample command carrier in the real kvl: "kvl -R" in a fresh folder, a free
# profile row, a name and OK start a MILITARY commander on the KORVANE; from the roster the icon
# bar opens every management screen the docked carrier offers (logistics, tactical, trade,
# navigation, missions, commlink, options), the logistics cargo tab and the trade screen draw no
# bay below 0, and the bar's FLIGHT entry leads to the station, whose launch button takes the
# carrier into flight, clear of the station's moon. From the cockpit the launch run ends in, the
# HUD opens each craft kind's menu: fighters, shuttles, mines and probes (fleetmenus_drive.py),
# missiles, ground vehicles (from the tactical map) and the marines of the personnel scanner
# (carrier_hud_drive.py). Judged on kvldebug.log (-d 2).
# Usage: carrier_career_e2e.sh KVL MKDATA DATA-DIR
set -uo pipefail
KVL="$1"; MKDATA="$2"; DATA="$3"
HERE="$(cd "$(dirname "$0")" && pwd)"
WORK="$(mktemp -d "${TMPDIR:-/tmp}/kvl_carrier_career_e2e.XXXXXX")"
source "$HERE/e2e_game.sh"


# Opens the icon bar (its tab: rows 24-50, columns 452-564) and picks entry $1 (rows 61 + 19 x $1
# on) until the log shows screen $2 chosen and then a line matching $3.
strip_pick() {
  local entry="$1" screen="$2" shown="$3" i n seen
  seen=$(log_count "$shown")
  for ((i = 0; i < 8; i++)); do
    log_more_than "$shown" "$seen" && return 0
    n=$(grep -c '^icon menu: strip [0-9] opened$' "$LOG")
    xdotool mousemove --window "$WID" 508 37 || fail "xdotool mousemove failed"
    log_watch '^icon menu: strip [0-9] opened$' 3 "$n"
    sleep 0.5
    xdotool mousemove --window "$WID" 508 $((70 + 19 * entry)) || fail "xdotool mousemove failed"
    sleep 0.8
    xdotool mousedown 1; sleep 0.3; xdotool mouseup 1
    log_watch "$shown" 4 "$seen"
    xdotool mousemove --window "$WID" 100 400 || fail "xdotool mousemove failed"
    sleep 0.3
  done
  grep -q "^icon menu: item $entry, screen $screen\$" "$LOG" || fail "the icon bar's entry $entry did not give screen $screen"
  wait_log_more "$shown" "$seen" 30
}

# The last line matching $1 names no figure below 0.
no_negative_figure() {
  local line
  line=$(grep -E "$1" "$LOG" | tail -1)
  [ -n "$line" ] || fail "no log line '$1'"
  echo "$line"
  ! grep -qE ' -[0-9]' <<<"$line" || fail "a bay below 0: $line"
}

# Profile row 0; the form opens on a MILITARY Terran commander with the KORVANE.
new_career_form
xdotool type --window "$WID" --delay 80 "ORION" || fail "xdotool type failed"
sleep 0.5
hold_click 422 362 '^new career started: profile 0, .ORION.'
grep -qE '^new career started: profile 0, .ORION., career 0, base [A-Z ]+, asset KORVANE, vehicle kind 0$' "$LOG" ||
  fail "the career did not start on the KORVANE: $(grep '^new career started' "$LOG")"
wait_log '^roster screen shown$' 60
xdotool mousemove --window "$WID" 100 400 || fail "xdotool mousemove failed"
sleep 1

# The docked carrier's bar: FLIGHT, LOGISTICS, TACTICAL, TRADE, NAVIGATION, MISSIONS, COMMLINK,
# OPTIONS.
bays=$(log_count '^cargo: bays ')
strip_pick 1 18 '^logistix shown$'
click_until 130 440 '^logistix page 2 shown$'
wait_log_more '^cargo: bays ' "$bays" 30
no_negative_figure '^cargo: bays '
grep -E '^cargo: bays ' "$LOG" | tail -1 | grep -q 'WEAPON BAY 2' || fail "the cargo tab does not show the carrier's four bays"
strip_pick 2 19 '^tactical shown$'
capacities=$(log_count '^trade: capacity ')
strip_pick 3 9 '^trade page shown$'
wait_log_more '^trade: capacity ' "$capacities" 30
no_negative_figure '^trade: capacity '
strip_pick 4 8 '^navitron shown at '
strip_pick 5 10 '^mission screen shown, mode '
strip_pick 6 17 '^commlink shown, page '
strip_pick 7 7 '^options page shown$'
# The options screen has no bar: its exit tab (row 443, column 440) goes back to the screen it
# was opened from, the station's.
n=$(grep -c '^frontend_dispatch: screen ' "$LOG")
for ((i = 0; i < 6; i++)); do
  [ "$(grep -c '^frontend_dispatch: screen ' "$LOG")" -gt "$n" ] && break
  xdotool mousemove --window "$WID" 440 443 || fail "xdotool mousemove failed"
  sleep 0.3
  xdotool mousedown 1; sleep 0.2; xdotool mouseup 1
  log_watch '^frontend_dispatch: screen ' 4 "$n" && break
done
[ "$(grep -c '^frontend_dispatch: screen ' "$LOG")" -gt "$n" ] || fail "the options screen's exit tab did not leave it"
xdotool mousemove --window "$WID" 100 400 || fail "xdotool mousemove failed"
sleep 1

# FLIGHT leads to the station's dock screen, whose second button (rows 442-473, columns 545-639)
# launches the carrier into flight.
strip_pick 0 20 '^dock screen shown at '
click_until 590 457 '^dock screen left with 10$'
wait_log '^frame 101,' 120
wait_launched
grep -qE '^Loading group KORVANE\.3D$' "$LOG" || fail "the carrier was not loaded into the flight"

# The launch run ends in the carrier's cockpit: the craft kinds' menus from its HUD.
python3 "$HERE/fleetmenus_drive.py" "$LOG" "$WID" || fail "fleet menus from the cockpit"
python3 "$HERE/carrier_hud_drive.py" "$LOG" "$WID" || fail "craft menus from the cockpit"
! grep -q '^planet entry at ' "$LOG" || fail "the launch from the station ran into a planet entry"

python3 "$HERE/close_window.py" "$WID" >"$WORK/close.txt" 2>&1 || fail "could not ask the window to close: $(cat "$WORK/close.txt")"
wait_exit 60
[ "$RC" -eq 0 ] || fail "exit code $RC"
echo "PASS"
