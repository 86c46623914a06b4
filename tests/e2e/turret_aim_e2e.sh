#!/usr/bin/env bash
# A hand-aimed turret hit from each of the sample carrier's weapon stations in the real kvl, aimed
# as a player aims: from where the station view draws a raider's marker. Aboard the carrier
# (profile "carrier@VANTAZ") in Vanta orbit, with the game log at level 2:
# - '.' steps to the two Vanta raiders and Alt+/ (a debug key) turns each on the player, so that
#   both come at the carrier and make their runs at it; X then drops the selected target (the
#   view marks only the turrets' targets, never the selected one);
# - on the logistics computer's POWER page the other station's turret array is switched off, so
#   that the turret the player does not man takes targets (the view marks them, as it marks the
#   manned turret's) but burns no raider down;
# - Shift+F1 mans station 1 and P puts the PTA to use (the turrets take targets only while it is
#   set); the view logs each marker it draws ("station 1 marks NAME at X,Y, gap G": screen pixels,
#   the sight is the middle of the 640 x 480 screen, and the gap the figure above the marker reads)
#   and the frame the sight comes to rest after a turn ("station 1 sight at rest", before that
#   frame's markers);
# - while a raider is marked within 7000 units the game's clock runs at an eighth (a debug key),
#   so that its run in lasts long enough on the wall's clock to aim at it whatever the machine's
#   pace;
# - the arrow keys turn the turret until a raider's marker sits in the sight, within the shot's
#   reach (a gap of at most 5800: the heavy pulse reaches about 6000), and Enter fires; the case
#   aims and fires again until the log says "station 1 turret hit NAME";
# - the same from station 2 (Shift+F2) in a second flight, with station 1's turret array switched
#   off instead: the raiders' first run, in from the lane gate, is the one that comes straight in
#   from afar.
# A raider that is not coming straight in drifts off the sight while the shot flies and is missed;
# the case keeps aiming at whichever raider is marked until one shot hits, bounded in shots and in
# time. The game runs with -I (the player's fleet takes no damage while the log is open), so the
# raiders' runs cannot end the case early.
# Not yet among the ctest cases: on two loaded cores station 2's flight once went 600 s without a
# hit (before the sight's own pixel was asked for far out); run it by hand as docs/testing.md
# shows for one case.
# Usage: turret_aim_e2e.sh KVL MKDATA DATA-DIR
set -uo pipefail
KVL="$1"; MKDATA="$2"; DATA="$3"
HERE="$(cd "$(dirname "$0")" && pwd)"
WORK="$(mktemp -d "${TMPDIR:-/tmp}/kvl_turret_aim_e2e.XXXXXX")"
source "$HERE/e2e_game.sh"

# The logistics computer's POWER page (tab 3): the consumer in row $1 lowered (its left area,
# column 515) or raised (its right area, column 600) one step a click until its level is $3.
# Each click waits for its own "power: entry N level L" line before the next. A row the page has
# not changed yet is at the level the profile gives it: the turret arrays at their maximum, 5.
power_set() {
  local row="$1" x="$2" want="$3" y i last
  y=$((77 + 17 * row))
  for ((i = 0; i < 12; i++)); do
    last=$(grep -aE "^power: entry $row level [0-9]+\$" "$LOG" | tail -1)
    [ -n "$last" ] || last="power: entry $row level 5"
    [ "$last" = "power: entry $row level $want" ] && return 0
    click_until "$x" "$y" "^power: entry $row level [0-9]+\$"
  done
  fail "the POWER page's row $row did not come to level $want: $(grep -aE "^power: entry $row level" "$LOG" | tail -1)"
}

# Opens the POWER page from the flight, switches off the turret array (primary: row 9,
# secondary: row 10) of the turret that station $1 does not man, and goes back to flight.
power_to_station() {
  logistix_open
  click_until 190 440 '^logistix page 3 shown$'
  power_set "$([ "$1" = 1 ] && echo 10 || echo 9)" 515 0
  flight_back
}

# NOW: hundredths of a second since the epoch, without a process.
now_cs() { NOW=$((${EPOCHREALTIME/./} / 10000)); }

# How long (seconds) to hold a steering key to turn the sight $1 pixels at $2 degrees a second
# (the turret's full pace), gathering that pace with half a second's lag: the turn after T
# seconds of game time is R (T - 0.5 (1 - e^(-2T))), and game time runs SLOW times slower than
# the wall's clock. The view is 90 degrees across its 640 columns. A share of the turn only, so
# that the sight closes on the marker without running past it.
hold_s() {
  awk -v px="$1" -v rate="$2" -v slow="$SLOW" 'BEGIN {
    want = 0.7 * px * 90.0 / 640.0; lo = 0; hi = 10
    for (i = 0; i < 50; i++) { t = (lo + hi) / 2; if (rate * (t - 0.5 * (1 - exp(-2 * t))) < want) lo = t; else hi = t }
    t *= slow; if (t < 0.05) t = 0.05; printf "%.3f", t }'
}

# While a raider is marked within 7000 units the game's clock runs at an eighth (three presses of
# Ctrl+Shift+A, a debug key: "key 530"), so that its run in lasts eight times as long on the
# wall's clock while the case reads the log and turns the turret: the case needs time to aim, not
# the frames the machine draws meanwhile. With none marked it runs at its pace again (three of
# Ctrl+A: "key 430") while the sight swings round to look. clock_scale 8 or 1 sets SLOW.
clock_scale() {
  local i key code
  [ "$1" = "$SLOW" ] && return 0
  if [ "$1" = 8 ]; then key=ctrl+shift+a code=530; else key=ctrl+a code=430; fi
  for i in 1 2 3; do key_until_more "$key" "^key $code\$" "$key did not reach the flight"; done
  SLOW=$1
}

# A tap of Left held a tenth of a second: it moves the sight a little (a fraction of a pixel once
# the game's clock is slowed), so that the frame after it logs the sight at rest and the markers
# where they are now. (Held for less, a press can fall between the frames that steer while the
# clock is slowed.)
tap() {
  xdotool keydown --window "$WID" Left sleep 0.1 keyup --window "$WID" Left || fail "xdotool key failed"
  resting=0; now_cs; key_at=$NOW
}

# Mans station $1 and aims and fires at the raiders' markers until one shot hits. What the view
# shows is taken from the log: every marker line after the sight's latest "at rest" line is where
# that raider's marker is now (a marker that keeps its pixel logs nothing more); a turn makes all
# of them stale until the sight rests again. One raider is aimed at while its marker shows; a
# marker that has logged nothing for 3 s while it was fired at (it may have left the view, which
# the view does not log) is looked at afresh by a tap that moves the sight a fraction of a pixel.
# With no raider marked for 5 s the sight swings on round (some 27 degrees a time) to look for
# one: the turrets mark only within their arcs.
aim_until_hit() {
  local st="$1" line mark_re rest_re hit_re fired_re name x y gap dx dy tol keys t0 now key_at fire_at rest_at seen
  local target="" resting=1 shots=0 searches=0 refreshes=0 hits hit fired_here=0 key i
  local -A MX=() MY=() MG=() MT=()
  mark_re="^station $st marks (([A-Z]+/[A-Z-]+ )?Vanta (reaver|corsair)) at ([0-9]+),([0-9]+), gap (-?[0-9]+)\$"
  rest_re="^station $st sight at rest\$"
  hit_re="^station $st turret hit ([A-Z]+/[A-Z-]+ )?Vanta (reaver|corsair)\$"
  fired_re="^station $st turret release: fired"
  hits=$(log_count "$hit_re")
  key_until_more "shift+F$st" "^station view $st\$" "Shift+F$st did not man station $st"
  wait_log "$rest_re" 60
  key_until_more p '^key 25$' "P did not reach the flight"
  log_new_lines
  now_cs; t0=$NOW; key_at=$t0; fire_at=0; rest_at=$t0
  while :; do
    kill -0 "$APP_PID" 2>/dev/null || fail "the program ended while station $st aimed"
    now_cs; now=$NOW
    [ $((now - t0)) -lt 60000 ] || fail "no hit from station $st in 600 s ($shots shots)"
    [ "$shots" -lt 400 ] || fail "no hit from station $st in $shots shots"
    log_new_lines
    hit=0
    for line in "${NEW_LINES[@]}"; do
      if [[ $line =~ $hit_re ]]; then
        hit=1
      elif [[ $line =~ $rest_re ]]; then
        resting=1; rest_at=$now; MX=(); MY=(); MG=(); MT=()
      elif [ "$resting" = 1 ] && [[ $line =~ $mark_re ]]; then
        name="${BASH_REMATCH[1]}"
        MX[$name]="${BASH_REMATCH[4]}"; MY[$name]="${BASH_REMATCH[5]}"; MG[$name]="${BASH_REMATCH[6]}"; MT[$name]=$now
        [ "$name" = "$target" ] && fired_here=0
      fi
    done
    [ "$hit" = 1 ] && break
    if [ "$resting" = 0 ]; then
      # A turn the frames never showed at rest (a press no frame read) is not waited for longer
      # than 10 s.
      [ $((now - key_at)) -le 1000 ] || { resting=1; rest_at=$now; }
      sleep 0.05
      continue
    fi
    if [ -z "$target" ] || [ -z "${MT[$target]:-}" ]; then
      target=""
      for name in "${!MT[@]}"; do
        seen=${MT[$name]}
        if [ -z "$target" ] || [ "$seen" -gt "${MT[$target]}" ]; then target="$name"; fi
      done
    fi
    if [ -z "$target" ] && [ "$SLOW" = 8 ] && [ $((now - rest_at)) -gt 300 ]; then
      clock_scale 1
      continue
    fi
    if [ -n "$target" ] && [ "$SLOW" = 1 ] && [ "${MG[$target]}" -le 7000 ]; then
      clock_scale 8
      log_new_lines
      tap
      continue
    fi
    if [ -z "$target" ]; then
      if [ $((now - rest_at)) -gt 500 ]; then
        searches=$((searches + 1))
        xdotool keydown --window "$WID" Left sleep 1.2 keyup --window "$WID" Left || fail "xdotool key failed"
        resting=0; now_cs; key_at=$NOW
      else
        sleep 0.1
      fi
      continue
    fi
    x=${MX[$target]}; y=${MY[$target]}; gap=${MG[$target]}
    seen=${MT[$target]}
    if [ "$fired_here" -gt 0 ] && [ $((now - seen)) -gt $((300 * SLOW)) ]; then
      refreshes=$((refreshes + 1))
      tap
      fired_here=0
      continue
    fi
    dx=$((x - 320)); dy=$((y - 240))
    # The shot hits within the raider's and its own radii of the raider (some 8 units): about a
    # pixel at 2500 units, more nearer. A marker's pixel is its place truncated toward the middle,
    # so the sight's own pixel holds places up to a pixel off either way and the next one out up
    # to two: far out only the sight's pixel will do.
    tol=0
    [ "$gap" -lt 1500 ] && tol=1
    [ "$gap" -lt 700 ] && tol=3
    if [ "${dx#-}" -le "$tol" ] && [ "${dy#-}" -le "$tol" ]; then
      if [ "$gap" -le 5800 ] && [ $((now - fire_at)) -ge $((50 * SLOW)) ]; then
        echo "station $st: $target in the sight at $x,$y, gap $gap: Enter"
        xdotool key --window "$WID" Return || fail "xdotool key failed"
        now_cs; fire_at=$NOW; shots=$((shots + 1)); fired_here=$((fired_here + 1))
      fi
      sleep 0.1
      continue
    fi
    # Steer: Right swings the sight right, Down tilts it up (toward the mount's facing, the
    # view's up), each by its share of the gap.
    keys=()
    if [ "${dx#-}" -gt "$tol" ]; then
      key=$([ "$dx" -gt 0 ] && echo Right || echo Left)
      keys+=(keydown --window "$WID" "$key" sleep "$(hold_s "${dx#-}" 36.6)" keyup --window "$WID" "$key")
    fi
    if [ "${dy#-}" -gt "$tol" ]; then
      key=$([ "$dy" -lt 0 ] && echo Down || echo Up)
      keys+=(keydown --window "$WID" "$key" sleep "$(hold_s "${dy#-}" 9.7)" keyup --window "$WID" "$key")
    fi
    xdotool "${keys[@]}" || fail "xdotool key failed"
    resting=0; now_cs; key_at=$NOW
  done
  grep -aE "$hit_re" "$LOG" | tail -n +$((hits + 1)) | head -1
  echo "station $st: hit after $shots shots ($searches swings round, $refreshes looks afresh)"
}

# One flight for each station: the raiders' first run at the carrier, in from the lane gate, is
# the one that comes straight in from afar; afterwards they stay close about the ship.
GAME_ARGS=(-I)
for station in 1 2; do
  SLOW=1
  start_flight carrier@VANTAZ
  turn_on_player Vanta reaver
  turn_on_player Vanta corsair
  key_until_more x '^key 45$' "X did not reach the flight"
  power_to_station "$station"
  aim_until_hit "$station"
  quit_game
  # The next flight in a fresh game folder, its log read from its start.
  [ -z "$LOG_NEW_FD" ] || exec {LOG_NEW_FD}<&-
  LOG_NEW_FD=""; LOG_NEW_PART=""
  mv "$WORK/game" "$WORK/game-station$station"
done
echo "PASS"
