#!/usr/bin/env bash
# Language files the game cannot read, and language arguments given wrongly: -L? lists only the
# languages whose file can be read and names the others on standard error with the reason (a
# 20 MB GERMAN.LNG, and one without read permission when the case runs as an ordinary user);
# choosing such a language says why (exit 1). -L without a number, -L '' and -L1x are refused
# with a clear message and exit status 2 before anything starts.
# Usage: language_files_e2e.sh KVL MKDATA DATA-DIR
set -uo pipefail
KVL="$1"; MKDATA="$2"; DATA="$3"
HERE="$(cd "$(dirname "$0")" && pwd)"
WORK="$(mktemp -d "${TMPDIR:-/tmp}/kvl_language_files_e2e.XXXXXX")"
FAIL_LOGS=("$WORK/err.txt" "$WORK/out.txt")
source "$HERE/e2e_lib.sh"
export XDG_CONFIG_HOME="$WORK/config"
make_game

run_kvl() {
  start_app "$WORK/game" "$KVL" "$@"
  wait_exit 60
}

# A 20 MB language file: above the language files' limit, never offered.
truncate -s 20M "$WORK/game/GERMAN.LNG"
cp "$WORK/game/ENGLISH.LNG" "$WORK/game/FRENCH.LNG"
if [ "$(id -u)" != 0 ]; then
  cp "$WORK/game/ENGLISH.LNG" "$WORK/game/SPANISH.LNG"
  chmod 000 "$WORK/game/SPANISH.LNG"
fi
run_kvl -w "-L?"
[ "$RC" -eq 10 ] || fail "-L?: exit code $RC, not 10"
listed="$(grep -E '^[0-9]+: ' "$WORK/out.txt" | tr '\n' ' ')"
[ "$listed" = "1: English 3: Francais " ] || fail "-L? listed: $listed"
grep -q "^GERMAN.LNG: it is too large (20971520 bytes; at most .*); language 2 cannot be chosen\$" "$WORK/err.txt" ||
  fail "-L? did not name the 20 MB GERMAN.LNG"
if [ "$(id -u)" != 0 ]; then
  grep -qx "SPANISH.LNG: Permission denied; language 4 cannot be chosen" "$WORK/err.txt" ||
    fail "-L? did not name the unreadable SPANISH.LNG"
fi
run_kvl -w -N -L 2
[ "$RC" -eq 1 ] || fail "-L 2 with a 20 MB GERMAN.LNG: exit code $RC, not 1"
grep -q "^Language 2 cannot be read (GERMAN.LNG: it is too large (20971520 bytes; at most .*)); -L? lists the languages it holds\$" \
  "$WORK/err.txt" || fail "-L 2 did not say why GERMAN.LNG cannot be read"
[ "$(stat -c %s "$WORK/game/GERMAN.LNG")" = 20971520 ] || fail "GERMAN.LNG was changed"

# Language arguments given wrongly: refused before the game starts.
check_refused() {
  local said="$1"; shift
  run_kvl "$@"
  [ "$RC" -eq 2 ] || fail "$*: exit code $RC, not 2"
  [ "$(cat "$WORK/err.txt")" = "kvl: $said" ] || fail "$*: said $(head -3 "$WORK/err.txt")"
  ! grep -q "Language set." "$WORK/err.txt" || fail "$*: a language was set"
}
rm -f "$WORK/game/kvldebug.log"
check_refused "-L: -L takes a language number (1 to 10), or ? to list the languages" -w -L
check_refused "-L '': -L takes a language number (1 to 10), or ? to list the languages" -w -L ''
check_refused "-L1x: a language number is a whole number (1 to 10), not 1x" -w -L1x
[ ! -e "$WORK/game/kvldebug.log" ] || fail "the game started on a refused argument"
echo "languages: unreadable ones named, wrong arguments refused"
