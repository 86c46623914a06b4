# Sourced (after e2e_game.sh) by the drivers that judge kvl's management screens (the logistics,
# tactical, navigation and trade computers) from dumps of the X screen. A screen logs what it has
# drawn into its page at once, but the window shows the page only at the screen's next mouse
# reading, which a loaded machine may make seconds later: a dump is judged until the window shows
# what the log said, never after a fixed pause.

# Dumps the X screen as $WORK/$1.xwd.
shot() { xwd -root -silent >"$WORK/$1.xwd" || fail "xwd failed"; }

# Dumps the screen as $1 until the check that follows ($2...: a command and its arguments) passes,
# up to 30 s; fails with the check's last word.
shot_until() {
  local name="$1" end=$((SECONDS + 30)); shift
  while :; do
    shot "$name"
    "$@" >"$WORK/check.txt" 2>&1 && { cat "$WORK/check.txt"; return 0; }
    [ "$SECONDS" -lt "$end" ] || break
    kill -0 "$APP_PID" 2>/dev/null || fail "the program ended while waiting for the screen"
    sleep 0.3
  done
  fail "screen check '$*' within 30 s: $(cat "$WORK/check.txt")"
}
