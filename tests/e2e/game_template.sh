#!/usr/bin/env bash
# Makes the sample game folder that the end-to-end cases copy (make_game in e2e_lib.sh):
#   game_template.sh MKDATA DATA OUT
# It is made beside OUT and moved into place whole, and marked with OUT/.made last, so a case
# never copies a half-made folder.
set -euo pipefail
MKDATA="$1"; DATA="$2"; OUT="$3"
rm -rf "$OUT.new" "$OUT"
"$MKDATA" "$DATA" "$OUT.new" >"$OUT.log" 2>&1 || { tail -20 "$OUT.log"; echo "mkdata failed"; exit 1; }
touch "$OUT.new/.made"
mv "$OUT.new" "$OUT"
echo "made $OUT"
