#!/usr/bin/env bash
# Makes the sample game folder that the end-to-end cases and the suites on the sample data copy
# (make_game in e2e_lib.sh, copy_game_template in tests/support/support.cpp):
#   game_template.sh MKDATA DATA OUT
# Two test runs in one build tree may make it at once, or one may make it while the other copies
# it; neither breaks the other:
# - one maker at a time (the lock OUT.make.lock); a folder already made by this mkdata from these
#   sources (the stamp in OUT/.made) is kept as it is;
# - a new folder is made under a name of its own beside OUT, marked complete with its stamp in
#   .made, and only then put in OUT's place, under OUT.lock, which a copier holds (shared) for as
#   long as it copies: a copy never sees a half-made folder, nor one taken away under it.
set -euo pipefail
MKDATA="$1"; DATA="$2"; OUT="$3"

# What the folder is made from: the mkdata program and every source file (name, size, time).
stamp() {
  {
    sha256sum <"$MKDATA"
    (cd "$DATA" && find . -type f -printf '%p %s %T@\n' | LC_ALL=C sort)
  } | sha256sum | cut -d' ' -f1
}

exec 8>"$OUT.make.lock"
flock 8
STAMP="$(stamp)"
if [ -f "$OUT/.made" ] && [ "$(cat "$OUT/.made")" = "$STAMP" ]; then
  echo "kept $OUT (made from these sources)"
  exit 0
fi

NEW="$(mktemp -d "$OUT.new.XXXXXX")"
trap 'rm -rf "$NEW"' EXIT
"$MKDATA" "$DATA" "$NEW" >"$OUT.log" 2>&1 || { tail -20 "$OUT.log"; echo "mkdata failed"; exit 1; }
echo "$STAMP" >"$NEW/.made"
chmod 755 "$NEW"

# No copier reads OUT while it is replaced.
exec 9>"$OUT.lock"
flock 9
rm -rf "$OUT.old"
if [ -e "$OUT" ]; then mv "$OUT" "$OUT.old"; fi
mv "$NEW" "$OUT"
rm -rf "$OUT.old"
flock -u 9
echo "made $OUT"
