#!/usr/bin/env bash
# scripts/soak_fight.sh's argument checks and its end, without a fight.
#   soak_fight_test.sh SOAK_FIGHT_SH arguments
#     GAME-MINUTES that is no whole number from 1 to 999999 (or a third argument) is refused at
#     once with the usage and exit status 2, before any temp folder is made; one that is taken
#     goes on to the next check (a build folder that does not exist).
#   soak_fight_test.sh SOAK_FIGHT_SH end
#     The script killed (SIGKILL, SIGTERM, SIGHUP) while the game runs, its X server beside it and
#     the helpers watching the game's log: every process it started ends and its temp folder goes,
#     within a few seconds. The build folder holds stand-ins for the three programs it runs: a
#     mkdata that makes an empty game folder, a profile writer that writes nothing and a game that
#     notes its process id and waits (the script waits for its first frames meanwhile).
set -uo pipefail
SOAK="$1"; MODE="$2"
TEST="$(mktemp -d "${TMPDIR:-/tmp}/kvl_soak_fight_test.XXXXXX")"
# Processes that a failed run may leave ("PID:START" words, as tree_of gives them): ended by their
# ids at the test's end, each only while it is still the process noted.
LEFT=""
trap 'for p in $(running_ids "$LEFT"); do kill -9 "$p" 2>/dev/null; done; rm -rf "$TEST"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
unset E2E_GAME_TEMPLATE KEEP NO_BUILD SOAK_GAME SOAK_VALGRIND

# The folders soak_fight.sh made in temp folder $1.
made() { find "$1" -mindepth 1 -maxdepth 1 -name 'kvl_soak_fight.*' | tr '\n' ' '; }

arguments_case() {
  local args expect out rc i row
  # Each row: the arguments (a "|" between them) and what the script must say.
  local rows=(
    "$TEST/build|abc|GAME-MINUTES is a whole number of game minutes from 1 to 999999, not 'abc'"
    "$TEST/build|1 2|not '1 2'"
    "$TEST/build|0|not '0'"
    "$TEST/build|000|not '000'"
    "$TEST/build|-5|not '-5'"
    "$TEST/build|+5|not '+5'"
    "$TEST/build|1.5|not '1.5'"
    "$TEST/build|1e3|not '1e3'"
    "$TEST/build| 7|not ' 7'"
    "$TEST/build||not ''"
    "$TEST/build|1000000|not '1000000'"
    "$TEST/build|99999999999999999999|not '99999999999999999999'"
    "$TEST/build|20|3|at most two arguments, not 3"
    # Taken: the next check, the build folder, answers.
    "$TEST/nowhere|1|no build folder $TEST/nowhere"
    "$TEST/nowhere|007|no build folder $TEST/nowhere"
    "$TEST/nowhere|999999|no build folder $TEST/nowhere"
  )
  mkdir -p "$TEST/build" "$TEST/tmp"
  for row in "${rows[@]}"; do
    IFS='|' read -r -a args <<<"${row%|*}"
    [[ "${row%|*}" == *"|" ]] && args+=("")
    expect="${row##*|}"
    # NO_BUILD: a script that took the value would go on to start the X server and a game, not
    # build; a bound of 20 s ends one that loops.
    out=$(TMPDIR="$TEST/tmp" NO_BUILD=1 timeout -s KILL 20 "$SOAK" "${args[@]}" 2>&1 </dev/null)
    rc=$?
    [ "$rc" -eq 2 ] || fail "${args[*]@Q}: exit status $rc, not 2: $(head -c 300 <<<"$out")"
    grep -qF -- "$expect" <<<"$out" || fail "${args[*]@Q}: said $(head -c 300 <<<"$out"), not '$expect'"
    if [[ "$expect" == not* || "$expect" == at* || "$expect" == GAME* ]]; then
      grep -qxF "usage: scripts/soak_fight.sh [BUILD-DIR [GAME-MINUTES]]" <<<"$out" || fail "${args[*]@Q}: no usage"
    fi
    [ -z "$(made "$TEST/tmp")" ] || fail "${args[*]@Q}: a temp folder was made: $(made "$TEST/tmp")"
  done
  echo "arguments: ${#rows[@]} rows as expected"
}

# The stand-in build folder: apps/kvl, tools/mkdata, tests/e2e/kvl_profile_writer.
stand_ins() {
  local build="$TEST/build"
  mkdir -p "$build/apps" "$build/tools" "$build/tests/e2e"
  printf '#!/bin/sh\nmkdir -p "$2"\n' >"$build/tools/mkdata"
  printf '#!/bin/sh\nexit 0\n' >"$build/tests/e2e/kvl_profile_writer"
  printf '#!/bin/sh\necho $$ >"%s/game.pid"\nexec sleep 600\n' "$TEST" >"$build/apps/kvl"
  chmod +x "$build/tools/mkdata" "$build/tests/e2e/kvl_profile_writer" "$build/apps/kvl"
}

# The process ids below process $1 (its children, theirs, ...), each with its start time, as
# "PID:START" words: a pid used again later is another process.
tree_of() {
  local all want=" $1 " grew=1 pid ppid out=""
  all=$(ps -e -o pid=,ppid=)
  while [ "$grew" = 1 ]; do
    grew=0
    while read -r pid ppid; do
      if [[ "$want" == *" $ppid "* && "$want" != *" $pid "* ]]; then want+="$pid "; grew=1; fi
    done <<<"$all"
  done
  for pid in $want; do
    [ "$pid" = "$1" ] && continue
    out+="$pid:$(started "$pid") "
  done
  echo "$out"
}
# The start time of process $1 (clock ticks since boot), empty when it is gone or a zombie.
started() {
  local stat fields
  read -r stat 2>/dev/null <"/proc/$1/stat" || return 0
  fields=(${stat##*) })
  [ "${fields[0]}" = Z ] || echo "${fields[19]}"
}
# The ids of the processes of list $1 still running.
running_ids() {
  local entry
  for entry in $1; do
    [ "$(started "${entry%%:*}")" = "${entry#*:}" ] && echo "${entry%%:*}"
  done
}
# The processes of list $1 still running, each with the start of its command line.
running() {
  local pid out=""
  for pid in $(running_ids "$1"); do
    out+="$pid($(tr '\0' ' ' 2>/dev/null <"/proc/$pid/cmdline" | head -c 60)) "
  done
  echo "$out"
}
# Whether list $1 holds a process running command $2.
runs() {
  local pid comm
  for pid in $(running_ids "$1"); do
    read -r comm 2>/dev/null <"/proc/$pid/comm" && [ "$comm" = "$2" ] && return 0
  done
  return 1
}

end_case() {
  local signal tmp script i tree work left names
  stand_ins
  for signal in KILL TERM HUP; do
    tmp="$TEST/tmp-$signal"
    mkdir -p "$tmp"
    rm -f "$TEST/game.pid"
    TMPDIR="$tmp" NO_BUILD=1 "$SOAK" "$TEST/build" 1 >"$TEST/out-$signal.txt" 2>&1 </dev/null &
    script=$!
    LEFT+=" $script:$(started "$script")"
    # The game runs once the stand-in has noted its id, and the script then follows the game's
    # log for its first frames (tail under it).
    tree=""
    for ((i = 0; i < 1200; i++)); do
      kill -0 "$script" 2>/dev/null || fail "$signal: the script ended before the game ran: $(tail -5 "$TEST/out-$signal.txt")"
      if [ -s "$TEST/game.pid" ]; then
        tree=$(tree_of "$script")
        runs "$tree" tail && break
      fi
      sleep 0.1
    done
    [ -s "$TEST/game.pid" ] && runs "$tree" tail || fail "$signal: no game and no log watch within 120 s: $(running "$tree")"
    work=$(made "$tmp")
    LEFT+=" $tree"
    names=$(for pid in $(running_ids "$tree"); do cat "/proc/$pid/comm" 2>/dev/null; done | sort | uniq -c | awk '{ printf "%s%s x%s", (NR > 1 ? ", " : ""), $2, $1 }')
    [[ " $tree" == *" $(cat "$TEST/game.pid"):"* ]] || fail "$signal: the game is not the script's: $tree"
    [ -n "$work" ] || fail "$signal: no temp folder while the game runs"
    kill -"$signal" "$script"
    wait "$script" 2>/dev/null
    for ((i = 0; i < 300; i++)); do
      left=$(running "$tree")
      [ -z "$left" ] && [ -z "$(made "$tmp")" ] && break
      sleep 0.1
    done
    [ -z "$left" ] || fail "$signal: processes of the script run on: $left"
    [ -z "$(made "$tmp")" ] || fail "$signal: its temp folder stays: $(made "$tmp"): $(ls -A "${work% }" | tr '\n' ' ')"
    echo "$signal: the $(wc -w <<<"$tree") processes below the script ended ($names), its temp folder went"
  done
}

case "$MODE" in
  arguments) arguments_case ;;
  end) end_case ;;
  *) fail "unknown mode $MODE" ;;
esac
echo PASS
