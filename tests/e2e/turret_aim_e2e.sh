#!/usr/bin/env bash
# A hand-aimed turret hit from each of the sample carrier's weapon stations in the real kvl, aimed
# as a player aims, from where the station view draws a raider's marker, at the game's own pace.
#
# The case plays a scenario of its own: in its copy of the sample data the commander's roam (the
# scenario the carrier's commander plays) holds one Gammulan raider in Kestrel and one in Vanta
# orbit, hostile on sight, and nothing else. The carrier's turrets fire at what lies 0 to 30
# degrees off the ship's level, the port one (station 1) above it and the starboard one
# (station 2) below, so each station has a raider of its own, out of the other turret's arc:
# - the Kestrel prowler sets out from a point off the Kestrel rift, 8000 over the plane of Kestrel
#   Post where the carrier launches and some 30000 out: about 14 degrees above the carrier;
# - the Vanta prowler sets out from a point by the Vanta lane, 3000 under the level of Vanta Ring
#   where the carrier launches and some 14000 out: about 12 degrees below the carrier.
# Each point lies on its turret's side of the ship, so that the raider first comes into the
# station's view clear of the ship's hull (a shot flies through its own ship's hull unharmed).
# Each comes in along its line to the carrier (its script's orbit about the player's fleet, a
# standing order its pilot keeps) and circles it 4500 out, at about 100 units a second, on the
# height it came in at: within its station's arc and the shot's reach, crossing the view at some
# 1.3 degrees a second, its guns along its path and never on the carrier. A raider not in the
# player's region hides at the start. The points are craft held out of play (their hold never
# ends): placed in orbit of a structure a craft stands exactly where the scenario puts it, but
# only a craft placed beside another sets out on its course.
#
# Aboard the carrier (profile "carrier@KESTRELZ" for station 1, "carrier@VANTAZ" for station 2),
# game log at level 2, no debug key pressed:
# - Shift+F1 (Shift+F2) mans the station and P puts the PTA to use (the turrets take targets only
#   while it is set); the view logs each marker it draws ("station N marks NAME at X,Y, gap G", in
#   screen pixels, whenever it comes to another pixel), and the frame the sight comes to rest on
#   after a turn ("station N sight at rest", every marker of that frame, one off the view with its
#   bearing "off the view, H degrees right and V up", then "station N sight square ...");
# - the arrow keys turn the turret: each press is held until the game logs its key and then for
#   its time, and the next move is made from the resting sight's lines, how far the last one went
#   setting the share of the next; the sight is put onto the raider's height and onto its path
#   some 40 pixels ahead of its marker, and Enter fires as the marker comes within 8 pixels of the
#   middle: the shot leads the marked craft in the sight's square. Each Enter is judged by its
#   release line; the case fires on each pass until the log says "station N turret hit NAME",
#   then saves a screen shot (Ctrl+G) of the station's view, kept as turret_aim_station1.tga and
#   turret_aim_station2.tga in SHOT_DIR (else the work folder).
# Usage: turret_aim_e2e.sh KVL MKDATA DATA-DIR
set -uo pipefail
KVL="$1"; MKDATA="$2"; DATA="$3"
HERE="$(cd "$(dirname "$0")" && pwd)"
WORK="$(mktemp -d "${TMPDIR:-/tmp}/kvl_turret_aim_e2e.XXXXXX")"
source "$HERE/e2e_game.sh"

# The case's copy of the sample data, its commander's roam replaced by the two raiders' scenario
# (the mission file format: data/missions/cmdr_ZQR0000.txt). A craft placed in orbit of a
# structure stands exactly its radius from it along the region's y axis; "place near POINT -1"
# puts a craft within some 500 of the point.
own_scenario() {
  data_copy
  cat >"$DATA/missions/cmdr_ZQR0000.txt" <<'EOF'
; The turret aim case's scenario: one raider for each of the carrier's stations.
text = BRIEF | Gammulan raiders reported off Kestrel rift and Vanta Ring.

; Kestrel Post lies at -20000, 15000, 0, the rift at -50000, 0, 8000: the point lies at
; -50000, 15000, 8000, some 30000 from the carrier beside the post and 14 degrees above it.
region = KESTRELZ
craft = Kestrel lair | 2090 | RAIDER | 10 | 6
  place orbit 2000000000 "Kestrel rift" 15000 0 0 0
  stop

craft = Kestrel prowler | 2091 | RAIDER | 10 | 6
  place near 0 "Kestrel lair" -1 0
  orbit fleet 4500 50 0 0
  stop
  scenario 0
    on start
      ifnot in_player_region
        deactivate self
      end
  end

; Vanta Ring lies at 150000, 0, 3000, the lane gate at 160000, -245000, 0: the point lies at
; 160000, 10000, 0, some 14000 from the carrier beside the ring and 12 degrees below it.
region = VANTAZ
craft = Vanta lair | 2092 | RAIDER | 10 | 6
  place orbit 2000000000 "Vanta lane" 255000 0 0 0
  stop

craft = Vanta prowler | 2093 | RAIDER | 10 | 6
  place near 0 "Vanta lair" -1 0
  orbit fleet 4500 50 0 0
  stop
  scenario 0
    on start
      ifnot in_player_region
        deactivate self
      end
  end
EOF
  # Both flights start from one game folder made from it.
  "$MKDATA" "$DATA" "$WORK/made" >"$WORK/mkdata.txt" 2>&1 || fail "mkdata failed: $(tail -5 "$WORK/mkdata.txt")"
}
make_game() { cp -rT "$WORK/made" "$WORK/game" || fail "cannot copy the game folder"; }

# The arrow keys' codes in the game log ("key N").
declare -A KEY_CODE=([Left]=75 [Right]=77 [Up]=72 [Down]=80)

# NOW: hundredths of a second since the epoch, NOW_MS thousandths, without a process.
now_cs() { NOW_MS=$((${EPOCHREALTIME/./} / 1000)); NOW=$((NOW_MS / 10)); }
# Sleeps $1 milliseconds (none when not above 0).
sleep_ms() { [ "$1" -le 0 ] || sleep "$(($1 / 1000)).$(printf '%03d' $(($1 % 1000)))"; }

# How long (milliseconds) to hold a steering key to turn the sight $1 degrees at $2 degrees a
# second (the turret's full pace), gathering that pace with half a second's lag: the turn after T
# seconds is R (T - 0.5 (1 - e^(-2T))).
hold_ms() {
  awk -v want="$1" -v rate="$2" 'BEGIN {
    if (want < 0) want = -want; lo = 0; hi = 10
    for (i = 0; i < 50; i++) { t = (lo + hi) / 2; if (rate * (t - 0.5 * (1 - exp(-2 * t))) < want) lo = t; else hi = t }
    printf "%d", t * 1000 }'
}

# What the station's lines say, read as they come (read_lines): the raider's marker, the resting
# sight's frames, the keys the game took, the shots released and the hit.
reset_state() {
  HIT="" SNAPS=0 IN_REST=0 SNAP_MARK=0 SNAP_OFF=0 MARKED=0 MARK_LINES=0 X=0 Y=0 GAP=0 OFF_H=0 OFF_V=0
  RELEASES=0 RELEASE="" MX=320 MY=240 FOCAL=415
  declare -gA KEYS_SEEN=()
}
read_lines() {
  local line
  log_new_lines
  for line in "${NEW_LINES[@]}"; do
    if [[ $line =~ $HIT_RE ]]; then
      HIT="$line"
    elif [[ $line =~ $REST_RE ]]; then
      IN_REST=1 SNAP_MARK=0 SNAP_OFF=0
    elif [[ $line =~ $SQUARE_RE ]]; then
      MX=${BASH_REMATCH[2]} MY=${BASH_REMATCH[3]}
      # The square spans 2.5 degrees either way: the view's focal length in pixels.
      FOCAL=$((BASH_REMATCH[1] * 10000 / 437))
      if [ "$IN_REST" = 1 ]; then
        IN_REST=0 SNAPS=$((SNAPS + 1))
        if [ "$SNAP_MARK" = 1 ]; then MARKED=1; elif [ "$SNAP_OFF" = 1 ]; then MARKED=2; else MARKED=0; fi
      fi
    elif [[ $line =~ $MARK_RE ]]; then
      X=${BASH_REMATCH[2]} Y=${BASH_REMATCH[3]} GAP=${BASH_REMATCH[4]} MARK_LINES=$((MARK_LINES + 1))
      if [ "$IN_REST" = 1 ]; then SNAP_MARK=1; elif [ "$TURNING" = 0 ]; then MARKED=1; fi
    elif [[ $line =~ $OFF_RE ]]; then
      OFF_H=${BASH_REMATCH[2]} OFF_V=${BASH_REMATCH[3]} GAP=${BASH_REMATCH[4]}
      [ "$IN_REST" = 1 ] && SNAP_OFF=1
    elif [[ $line =~ ^key\ ([0-9]+)$ ]]; then
      KEYS_SEEN[${BASH_REMATCH[1]}]=$((${KEYS_SEEN[${BASH_REMATCH[1]}]:-0} + 1))
    elif [[ $line =~ $RELEASE_RE ]]; then
      RELEASES=$((RELEASES + 1)) RELEASE="$line"
    fi
  done
}

# Reads the lines every 50 ms until the condition "$@" holds (or the hit is named); fails naming
# $WHAT after $LIMIT seconds (a bound far above what a loaded machine needs: every wait here ends
# on a line), or with TRY=1 returns 1.
WHAT="" LIMIT=120
read_until() {
  local t0
  now_cs; t0=$NOW
  while :; do
    read_lines
    [ -n "$HIT" ] && return 0
    "$@" && return 0
    kill -0 "$APP_PID" 2>/dev/null || fail "the program ended while waiting for $WHAT"
    now_cs
    if [ $((NOW - t0)) -gt $((LIMIT * 100)) ]; then
      [ "${TRY:-}" = 1 ] && return 1
      fail "no $WHAT within $LIMIT s"
    fi
    sleep 0.05
  done
}
more_snaps() { [ "$SNAPS" -gt "$SNAPS_BEFORE" ]; }
keys_taken() {
  local key
  for key in "${PRESSED[@]}"; do
    [ "${KEYS_SEEN[${KEY_CODE[$key]}]:-0}" -gt "${KEYS_BEFORE[$key]}" ] || return 1
  done
}
more_releases() { [ "$RELEASES" -gt "$RELEASES_BEFORE" ]; }
more_marks() { [ "$MARK_LINES" -gt "$MARKS_BEFORE" ]; }
marker_moved() { [ "$MARKED" = 1 ] && [ $((X - X0)) -ge 3 -o $((X0 - X)) -ge 3 ]; }

# Turns the sight: press KEY MS [KEY MS]. Every key goes down at once and is held until the game
# has logged it, and then for the rest of its milliseconds, at least 150 more: the frame that
# logs a key steers with it only if it is still down when that frame reads the keys' state, after
# drawing. The move is over when the sight has come to rest and its frame's lines are read
# (MARKED: 1 the raider's marker is on the view at X,Y, 2 off it at OFF_H, OFF_V, 0 not marked).
# A press that no frame steered with leaves the sight at rest and logs nothing more: with no
# resting sight 10 s after the keys went up, they are pressed again (at most five times).
TURNING=0 LOOKED=0
press() {
  local -a keys=() holds=()
  local key i held down try
  declare -gA KEYS_BEFORE=()
  PRESSED=()
  while [ $# -gt 0 ]; do keys+=("$1"); holds+=("$2"); PRESSED+=("$1"); shift 2; done
  # The shorter hold ends first.
  if [ "${#keys[@]}" = 2 ] && [ "${holds[0]}" -gt "${holds[1]}" ]; then
    keys=("${keys[1]}" "${keys[0]}") holds=("${holds[1]}" "${holds[0]}")
  fi
  read_lines
  SNAPS_BEFORE=$SNAPS TURNING=1
  for ((try = 1; try <= 5; try++)); do
    for key in "${keys[@]}"; do KEYS_BEFORE[$key]=${KEYS_SEEN[${KEY_CODE[$key]}]:-0}; done
    for key in "${keys[@]}"; do xdotool keydown --window "$WID" "$key" || fail "xdotool keydown failed"; done
    now_cs; down=$NOW_MS
    WHAT="the game's line for ${keys[*]}" LIMIT=60 read_until keys_taken
    now_cs; held=$((NOW_MS - down))
    for i in "${!keys[@]}"; do
      [ "${holds[i]}" -ge $((held + 150)) ] || holds[i]=$((held + 150))
      now_cs
      sleep_ms $((holds[i] - (NOW_MS - down)))
      xdotool keyup --window "$WID" "${keys[$i]}" || fail "xdotool keyup failed"
    done
    WHAT="the resting sight after ${keys[*]}" LIMIT=10 TRY=1 read_until more_snaps && break
    echo "  no resting sight 10 s after ${keys[*]} went up: pressed again"
  done
  more_snaps || [ -n "$HIT" ] || fail "no resting sight after ${keys[*]}, pressed five times"
  TURNING=0
  MOVES=$((MOVES + 1))
}

# A look: a tap of a steering key (Up or Down: the sight tilts slowest) held just until the game
# takes it; the frame the sight rests on again names every marker, those off the view too.
look() { press "$1" 0; }

# Degrees the sight turns (right, up) to bring screen pixel ($1, $2) to its middle.
bearing() {
  awk -v x="$1" -v y="$2" -v mx="$MX" -v my="$MY" -v f="$FOCAL" 'BEGIN {
    dx = x - mx; dy = my - y; pi = atan2(0, -1)
    printf "%.2f %.2f", atan2(dx, f) * 180 / pi, atan2(dy, sqrt(f * f + dx * dx)) * 180 / pi }'
}

# Where the raider lies from the sight's middle, in degrees right and up: by its marker or, off
# the view, by the bearing the resting sight named; nothing when it is not marked.
raider_bearing() {
  case "$MARKED" in
    1) bearing "$X" "$Y" ;;
    2) echo "$OFF_H $OFF_V" ;;
  esac
}

# Turns the sight $1 degrees right and $2 degrees up at the turret's paces (36.6 and 9.7 degrees
# a second, each gathered with half a second's lag), each at its share GAIN_H or GAIN_V; a turn
# under a twentieth of a degree is left out. A turn that went much farther or shorter than asked
# (a loaded machine's frames are long, and so is the case's own pace on it: a key is held longer
# than asked) sets the share for the next. Sideways only turns of over 3 degrees count: the raider
# moves some 1.3 degrees a second across the view by itself.
turn() {
  local right="$1" up="$2" args=() key before after
  if awk -v a="$right" 'BEGIN { exit !(a > 0.05 || a < -0.05) }'; then
    key=$([[ $right == -* ]] && echo Left || echo Right)
    args+=("$key" "$(hold_ms "$(awk -v a="$right" -v g="$GAIN_H" 'BEGIN { print a * g }')" 36.6)")
  fi
  if awk -v a="$up" 'BEGIN { exit !(a > 0.05 || a < -0.05) }'; then
    key=$([[ $up == -* ]] && echo Up || echo Down)
    args+=("$key" "$(hold_ms "$(awk -v a="$up" -v g="$GAIN_V" 'BEGIN { print a * g }')" 9.7)")
  fi
  [ "${#args[@]}" -gt 0 ] || { look Down; return; }
  before=$(raider_bearing)
  press "${args[@]}"
  after=$(raider_bearing)
  echo "  turn $right right, $up up (shares $GAIN_H, $GAIN_V; keys ${args[*]}): now $([ "$MARKED" = 1 ] && echo "at $X,$Y" || echo "${after:-not marked}")"
  [ -n "$before" ] && [ -n "$after" ] || return 0
  # How far the raider's bearing moved against how far the sight was asked to turn.
  read -r GAIN_H GAIN_V < <(awk -v r="$right" -v u="$up" -v gh="$GAIN_H" -v gv="$GAIN_V" \
    -v b0="$before" -v b1="$after" 'BEGIN {
      split(b0, p, " "); split(b1, q, " ")
      h = p[1] - q[1]; v = p[2] - q[2]
      if ((r > 3 || r < -3) && h / r > 0) { k = h / r; if (k > 1.4 || k < 0.6) gh = gh / k }
      if ((u > 1 || u < -1) && v / u > 0) { k = v / u; if (k > 1.4 || k < 0.6) gv = gv / k }
      if (gh < 0.1) gh = 0.1; if (gh > 4) gh = 4; if (gv < 0.1) gv = 0.1; if (gv > 4) gv = 4
      printf "%.3f %.3f", gh, gv }')
}

# Mans station $1 and fires at the raider named $2 until a shot hits it. The raider circles the
# carrier, so its marker moves steadily across the view (DIR: +1 rightward, -1 leftward, from its
# own lines while the sight rests). The sight is turned to the marker (off the view: by its
# bearing), onto its height and onto its path some 40 pixels ahead of it, and Enter fires as the
# marker comes within 8 pixels of the middle, within the shot's reach (the gap at most 5800: the
# heavy pulse reaches about 6000): the shot leads the marked craft in the sight's square. A marker
# that has gone by is put ahead of the sight again. Looks (a tap of Up or Down in turn, the resting
# sight's lines) name a raider not on the view; half a second apart at most.
aim_until_hit() {
  local st="$1" name="$2" right up ahead dir=0 shots=0 t0 key_man unmarked=0 tap=Down
  local ANY="([A-Z]+/[A-Z-]+ )?"
  HIT_RE="^station $st turret hit $ANY$name\$"
  REST_RE="^station $st sight at rest\$"
  SQUARE_RE="^station $st sight square ([0-9]+) pixels either way of ([0-9]+),([0-9]+)\$"
  MARK_RE="^station $st marks $ANY$name at ([0-9]+),([0-9]+), gap (-?[0-9]+)\$"
  OFF_RE="^station $st marks $ANY$name off the view, (-?[0-9]+) degrees right and (-?[0-9]+) up, gap (-?[0-9]+)\$"
  RELEASE_RE="^station $st turret release"
  GAIN_H=1 GAIN_V=1 MOVES=0
  reset_state
  # Shift+F1 (F2) and P once each: pressed again, the one would leave the station, the other
  # put the PTA out of use.
  key_man=$((158 + st))
  local n; n=$(log_count "^key $key_man\$")
  xdotool key --window "$WID" "shift+F$st" || fail "xdotool key failed"
  wait_log_more "^key $key_man\$" "$n" 60
  wait_log "^station view $st\$" 30
  n=$(log_count '^key 25$')
  xdotool key --window "$WID" p || fail "xdotool key failed"
  wait_log_more '^key 25$' "$n" 60
  read_lines
  now_cs; t0=$NOW
  while [ -z "$HIT" ]; do
    now_cs
    [ $((NOW - t0)) -le 30000 ] || fail "no hit from station $st in 300 s ($shots shots, $MOVES moves)"
    [ "$shots" -lt 60 ] || fail "no hit from station $st in $shots shots"
    [ "$MOVES" -lt 600 ] || fail "no hit from station $st in $MOVES moves of the sight ($shots shots)"
    if [ "$MARKED" != 1 ]; then
      [ $((NOW - LOOKED)) -ge 50 ] || sleep "$(printf '0.%02d' $((50 - (NOW - LOOKED))))"
      now_cs; LOOKED=$NOW
      look "$tap"
      tap=$([ "$tap" = Down ] && echo Up || echo Down)
      case "$MARKED" in
        0) unmarked=$((unmarked + 1)); continue ;;
        2) echo "station $st: $name off the view, $OFF_H degrees right and $OFF_V up, gap $GAP"
           turn "$OFF_H" "$OFF_V"
           continue ;;
      esac
    fi
    if [ "$dir" = 0 ]; then
      X0=$X
      WHAT="$name's marker moving" LIMIT=120 read_until marker_moved
      [ -n "$HIT" ] && break
      [ "$MARKED" = 1 ] || continue
      dir=$([ "$X" -gt "$X0" ] && echo 1 || echo -1)
      echo "station $st: $name's marker moves $([ "$dir" = 1 ] && echo right || echo left) on the view, gap $GAP"
      continue
    fi
    ahead=$(((MX - X) * dir))
    if [ "$ahead" -lt 3 ] || [ "$ahead" -gt 160 ] || [ $((Y - MY)) -gt 10 ] || [ $((MY - Y)) -gt 10 ]; then
      read -r right up < <(bearing "$X" "$Y")
      if [ "$ahead" -ge 3 ] && [ "$ahead" -le 160 ]; then
        right=0
      else
        right=$(awk -v b="$right" -v a="$(bearing $((MX - 40 * dir)) "$MY")" 'BEGIN { split(a, p, " "); printf "%.2f", b - p[1] }')
      fi
      turn "$right" "$up"
      continue
    fi
    if [ "$ahead" -le 8 ] && [ "$GAP" -le 5800 ]; then
      echo "station $st: $name in the sight at $X,$Y, gap $GAP: Enter"
      RELEASES_BEFORE=$RELEASES
      xdotool key --window "$WID" Return || fail "xdotool key failed"
      WHAT="station $st's release line for Enter" LIMIT=60 read_until more_releases
      echo "  $RELEASE"
      [[ $RELEASE == *": fired "* ]] && shots=$((shots + 1))
    fi
    # The marker's next pixel (or the hit).
    MARKS_BEFORE=$MARK_LINES
    WHAT="$name's marker moving on" LIMIT=120 read_until more_marks
  done
  echo "$HIT"
  now_cs
  echo "station $st: hit after $shots shots, $MOVES moves of the sight, $(((NOW - t0) / 100)) s after P ($unmarked looks before the raider was marked)"
}

own_scenario
for station in 1 2; do
  region=$([ "$station" = 1 ] && echo KESTRELZ || echo VANTAZ)
  prowler=$([ "$station" = 1 ] && echo "Kestrel prowler" || echo "Vanta prowler")
  start_flight "carrier@$region"
  echo "station $station: in flight in $region after $SECONDS s"
  aim_until_hit "$station" "$prowler"
  shoot
  cp "$SHOT" "${SHOT_DIR:-$WORK}/turret_aim_station$station.tga" || fail "cannot keep the screen shot"
  quit_game
  # The next flight in a fresh game folder, its log read from its start.
  [ -z "$LOG_NEW_FD" ] || exec {LOG_NEW_FD}<&-
  LOG_NEW_FD="" LOG_NEW_PART=""
  mv "$WORK/game" "$WORK/game-station$station"
done
echo "PASS"
