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
# - the arrow keys turn the turret until a raider's marker sits well inside the sight's square,
#   within the shot's reach (a gap of at most 5800: the heavy pulse reaches about 6000), and Enter
#   fires: the shot leads a marked craft in the square, so a raider crossing the view is hit as
#   well as one coming straight in; the case aims and fires again until the log says "station 1
#   turret hit NAME", and then saves a screen shot (Ctrl+G) of the station's view;
# - a raider marked off the view is looked for where the resting sight says it lies ("station 1
#   marks NAME off the view, H degrees right and V up, gap G"): the sight swings that way;
# - the same from station 2 (Shift+F2) in a second flight, with station 1's turret array switched
#   off instead.
# A raider that swerves while the shot flies escapes it; the case keeps aiming at whichever raider
# is marked until one shot hits, bounded in shots and in time. The game runs with -I (the player's
# fleet takes no damage while the log is open), so the raiders' runs cannot end the case early.
# Not yet among the ctest cases: a hit waits on the raiders' runs bringing one into the turrets'
# arcs and reach while the sight is swung onto it, so the fight's own course sets the wait (the
# game's clock runs four times as fast while nothing is marked, yet that only shortens it). Alone,
# three runs of four passed, in 10 to 16 minutes; in the fourth station 2 fired no shot in 600 s:
# the raiders kept within a few hundred units of the hull, crossing the view faster than the sight
# swings. Run it by hand as docs/testing.md shows for one case.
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

# While a raider is marked within 7000 units the game's clock runs at an eighth (Ctrl+Shift+A, a
# debug key: "key 530", a halving a press), so that its run in lasts eight times as long on the
# wall's clock while the case reads the log and turns the turret: the case needs time to aim, not
# the frames the machine draws meanwhile. With raiders marked only farther out it runs at its own
# pace, and with none marked at all four times as fast (Ctrl+A: "key 430", a doubling a press),
# while the raiders come round into the turrets' arcs: the case waits on their runs, not on the
# wall's clock. clock_scale 8, 1 or fast sets SLOW (fast: SLOW 1 for the turns, which are made
# only with a raider marked).
TIME_SCALE=0
clock_scale() {
  local i key code want
  case "$1" in 8) want=-3 ;; fast) want=2 ;; *) want=0 ;; esac
  while [ "$TIME_SCALE" -lt "$want" ]; do
    key_until_more ctrl+a '^key 430$' "Ctrl+A did not reach the flight"; TIME_SCALE=$((TIME_SCALE + 1))
  done
  while [ "$TIME_SCALE" -gt "$want" ]; do
    key_until_more ctrl+shift+a '^key 530$' "Ctrl+Shift+A did not reach the flight"; TIME_SCALE=$((TIME_SCALE - 1))
  done
  CLOCK=$1
  SLOW=$([ "$1" = 8 ] && echo 8 || echo 1)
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
# A raider marked off the view is turned to; with none marked at all (the turrets mark only within
# their arcs and twice their range) a tap every 3 s has the resting sight list the marks afresh.
aim_until_hit() {
  local st="$1" line mark_re off_re rest_re hit_re fired_re name x y gap dx dy tol keys t0 now key_at fire_at rest_at seen
  local target="" resting=1 shots=0 searches=0 turns_to=0 refreshes=0 hits hit fired_here=0 key i off marked_at
  local -A MX=() MY=() MG=() MT=() OH=() OV=() OG=()
  mark_re="^station $st marks (([A-Z]+/[A-Z-]+ )?Vanta (reaver|corsair)) at ([0-9]+),([0-9]+), gap (-?[0-9]+)\$"
  off_re="^station $st marks (([A-Z]+/[A-Z-]+ )?Vanta (reaver|corsair)) off the view, (-?[0-9]+) degrees right and (-?[0-9]+) up, gap (-?[0-9]+)\$"
  rest_re="^station $st sight at rest\$"
  hit_re="^station $st turret hit ([A-Z]+/[A-Z-]+ )?Vanta (reaver|corsair)\$"
  fired_re="^station $st turret release: fired"
  hits=$(log_count "$hit_re")
  key_until_more "shift+F$st" "^station view $st\$" "Shift+F$st did not man station $st"
  wait_log "$rest_re" 60
  key_until_more p '^key 25$' "P did not reach the flight"
  log_new_lines
  now_cs; t0=$NOW; key_at=$t0; fire_at=0; rest_at=$t0; marked_at=$t0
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
        resting=1; rest_at=$now; MX=(); MY=(); MG=(); MT=(); OH=(); OV=(); OG=()
      elif [ "$resting" = 1 ] && [[ $line =~ $off_re ]]; then
        name="${BASH_REMATCH[1]}"
        OH[$name]="${BASH_REMATCH[4]}"; OV[$name]="${BASH_REMATCH[5]}"; OG[$name]="${BASH_REMATCH[6]}"; marked_at=$now
      elif [ "$resting" = 1 ] && [[ $line =~ $mark_re ]]; then
        name="${BASH_REMATCH[1]}"
        MX[$name]="${BASH_REMATCH[4]}"; MY[$name]="${BASH_REMATCH[5]}"; MG[$name]="${BASH_REMATCH[6]}"; MT[$name]=$now; marked_at=$now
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
    off=""
    for name in "${!OG[@]}"; do
      if [ -z "$off" ] || [ "${OG[$name]}" -lt "${OG[$off]}" ]; then off="$name"; fi
    done
    if [ -z "$target" ] && [ -z "$off" ] && [ "$CLOCK" != fast ] && [ $((now - marked_at)) -gt $((300 * SLOW)) ]; then
      clock_scale fast
      continue
    fi
    if [ "$CLOCK" != 8 ] && { { [ -n "$target" ] && [ "${MG[$target]}" -le 7000 ]; } ||
                              { [ -z "$target" ] && [ -n "$off" ] && [ "${OG[$off]}" -le 7000 ]; }; }; then
      clock_scale 8
      log_new_lines
      tap
      continue
    fi
    if [ "$CLOCK" = fast ] && { [ -n "$target" ] || [ -n "$off" ]; }; then
      clock_scale 1
      log_new_lines
      tap
      continue
    fi
    if [ -z "$target" ] && [ -n "$off" ]; then
      # A raider marked off the view: the sight swings its way (the nearest one), by the whole
      # bearing the resting sight logged (hold_s turns a share of what it is given), and looks
      # again once it rests.
      turns_to=$((turns_to + 1))
      keys=()
      if [ "${OH[$off]#-}" -gt 2 ]; then
        key=$([ "${OH[$off]}" -gt 0 ] && echo Right || echo Left)
        keys+=(keydown --window "$WID" "$key" sleep "$(hold_s $((${OH[$off]#-} * 640 * 10 / 90 / 7)) 36.6)" keyup --window "$WID" "$key")
      fi
      if [ "${OV[$off]#-}" -gt 2 ]; then
        key=$([ "${OV[$off]}" -gt 0 ] && echo Down || echo Up)
        keys+=(keydown --window "$WID" "$key" sleep "$(hold_s $((${OV[$off]#-} * 640 * 10 / 90 / 7)) 9.7)" keyup --window "$WID" "$key")
      fi
      OH=(); OV=(); OG=()
      if [ "${#keys[@]}" -gt 0 ]; then
        xdotool "${keys[@]}" || fail "xdotool key failed"
        resting=0; now_cs; key_at=$NOW
      fi
      continue
    fi
    if [ -z "$target" ]; then
      # Nothing marked: the raiders are out of the turrets' arcs or reach. A tap every 3 s has
      # the resting sight list the marks afresh, off the view as well.
      if [ $((now - rest_at)) -gt 300 ]; then
        searches=$((searches + 1))
        tap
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
    # A marked craft inside the sight's square (18 pixels either way of the middle at 640 x 480,
    # "station N sight square" in the log) is led by the shot: well inside it will do.
    tol=10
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
  shoot
  cp "$SHOT" "$WORK/station$st.tga"
  echo "station $st: hit after $shots shots ($searches looks for marks, $turns_to turns to a marker off the view, $refreshes looks afresh)"
}

# One flight for each station: the raiders' first run at the carrier, in from the lane gate, is
# the one that comes straight in from afar; afterwards they stay close about the ship.
GAME_ARGS=(-I)
for station in 1 2; do
  SLOW=1 CLOCK=1 TIME_SCALE=0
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
