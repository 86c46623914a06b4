#!/usr/bin/env bash
# Two makers of the sample game folder at once (two test runs in one build tree), and copies taken
# from it meanwhile: every copy is a whole folder, the last maker's folder is the one left, marked
# complete, and a maker with nothing new to make keeps the folder as it is.
#   game_template_test.sh GAME_TEMPLATE_SH
set -uo pipefail
MAKER="$1"
WORK="$(mktemp -d "${TMPDIR:-/tmp}/kvl_template_test.XXXXXX")"
trap 'kill $(jobs -p) 2>/dev/null; wait 2>/dev/null; rm -rf "$WORK"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

# A stand-in for mkdata that takes its time: ten files, one every tenth of a second; "version"
# names the maker.
fake_mkdata() {
  cat >"$WORK/mkdata$1" <<SCRIPT
#!/usr/bin/env bash
mkdir -p "\$2"
for i in 0 1 2 3 4 5 6 7 8 9; do echo "maker $1" >"\$2/file\$i"; sleep 0.1; done
SCRIPT
  chmod +x "$WORK/mkdata$1"
}
fake_mkdata 1
fake_mkdata 2
mkdir -p "$WORK/data"
echo source >"$WORK/data/table.txt"
OUT="$WORK/game-template"

# A copier as the cases copy: under the shared lock, only a folder marked complete.
copies=0
copier() {
  local n=0
  while [ ! -f "$WORK/stop" ]; do
    rm -rf "$WORK/copy"
    copied="$(flock -s "$OUT.lock" sh -c 'if [ -f "$1/.made" ]; then cp -rT "$1" "$2" && echo copied; fi' copy "$OUT" "$WORK/copy")"
    if [ "$copied" = copied ]; then
      local count
      count=$(ls "$WORK/copy" | grep -c '^file')
      [ "$count" -eq 10 ] || { echo "a copy of $count files" >"$WORK/broken"; return; }
      [ "$(sort -u "$WORK"/copy/file* | wc -l)" -eq 1 ] || { echo "a copy of two makers' files" >"$WORK/broken"; return; }
      n=$((n + 1))
    fi
    sleep 0.05
  done
  echo "$n" >"$WORK/copies"
}

"$MAKER" "$WORK/mkdata1" "$WORK/data" "$OUT" >"$WORK/first.txt" 2>&1 || fail "the first maker failed: $(cat "$WORK/first.txt")"
copier &
COPIER=$!
"$MAKER" "$WORK/mkdata2" "$WORK/data" "$OUT" >"$WORK/second.txt" 2>&1 &
SECOND=$!
sleep 0.3
"$MAKER" "$WORK/mkdata1" "$WORK/data" "$OUT" >"$WORK/third.txt" 2>&1 &
THIRD=$!
wait "$SECOND" || fail "the second maker failed: $(cat "$WORK/second.txt")"
wait "$THIRD" || fail "the third maker failed: $(cat "$WORK/third.txt")"
touch "$WORK/stop"
wait "$COPIER"
[ -f "$WORK/broken" ] && fail "$(cat "$WORK/broken")"
[ "$(cat "$WORK/copies" 2>/dev/null || echo 0)" -gt 0 ] || fail "no copy was taken"
[ -f "$OUT/.made" ] || fail "the folder left is not marked complete"
[ "$(ls "$OUT" | grep -c '^file')" -eq 10 ] || fail "the folder left is not whole"
[ "$(sort -u "$OUT"/file* | wc -l)" -eq 1 ] || fail "the folder left mixes two makers' files"
ls -d "$OUT".new.* 2>/dev/null && fail "a maker's folder was left behind"
# Nothing new to make: the folder stays as it is.
before=$(stat -c %i "$OUT")
"$MAKER" "$WORK/mkdata$(grep -q 'maker 1' "$OUT/file0" && echo 1 || echo 2)" "$WORK/data" "$OUT" >"$WORK/fourth.txt" 2>&1 ||
  fail "the fourth maker failed"
grep -q '^kept ' "$WORK/fourth.txt" || fail "a folder made from the same sources was made again: $(cat "$WORK/fourth.txt")"
[ "$(stat -c %i "$OUT")" = "$before" ] || fail "the folder was replaced"
echo PASS
