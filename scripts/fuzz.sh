#!/usr/bin/env bash
# Builds the fuzz targets as libFuzzer programs (clang, AddressSanitizer and
# UndefinedBehaviorSanitizer, every project library instrumented for coverage) into build-fuzz/,
# then fuzzes every target in turn (or several side by side).
#
#   scripts/fuzz.sh [-j JOBS] [-p TARGETS_AT_ONCE] [SECONDS] [TARGET...]
#
# SECONDS per target (default 60); JOBS fuzzing processes per target (default: every core);
# TARGETS_AT_ONCE targets fuzzed side by side (default 1), each with its JOBS processes;
# TARGETs are names of tests/fuzz/*.cpp (default: all). Each target starts from its seed corpus
# (tests/fuzz/corpus/<target>/) and keeps what it learns in build-fuzz/corpus/<target>/. A crash,
# leak, out-of-memory or time-out input is kept under build-fuzz/crashes/<target>/ and added to
# the target's seed corpus, so the ordinary test run replays it; the script then exits 1. A run
# that was only slow (libFuzzer's slow-unit report, over 10 s once) is named in the summary and
# left under build-fuzz/crashes/ to look at, not added: on a loaded machine any input may be.
# Prints each target's coverage (libFuzzer's cov: and ft: counts) at the end.
set -euo pipefail
source "$(dirname "$0")/env.sh"
cd "$KVL_ROOT"

jobs="$(nproc)"
parallel=1
seconds=60
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    -j) jobs="$2"; shift 2 ;;
    -j*) jobs="${1#-j}"; shift ;;
    -p) parallel="$2"; shift 2 ;;
    -p*) parallel="${1#-p}"; shift ;;
    -h|--help) sed -n 2,15p "$0"; exit 0 ;;
    *[!0-9]*) targets+=("$1"); shift ;;
    *) seconds="$1"; shift ;;
  esac
done
if [ ${#targets[@]} -eq 0 ]; then
  for f in tests/fuzz/*.cpp; do targets+=("$(basename "$f" .cpp)"); done
fi

scripts/setup.sh

BUILD="$KVL_ROOT/build-fuzz"
CC=clang CXX=clang++ cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DKVL_FUZZ=ON -DKVL_SANITIZE=ON -DKVL_BENCH=OFF >/dev/null
cmake --build "$BUILD" -j "$KVL_JOBS" --target "${targets[@]/#/fuzz_}"

# A small quarantine (freed memory is reused soon, so far fewer fresh pages: a target that
# allocates much runs about a fifth faster; a use after free is still caught within 16 MB of
# later frees) and no fill of new blocks.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:quarantine_size_mb=16:max_malloc_fill_size=0"
export LSAN_OPTIONS="suppressions=$KVL_ROOT/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy

# Fuzzes one target; its summary line goes to build-fuzz/run/<target>.summary, and the exit
# status says whether it found a new crasher.
fuzz_one() {
  local t="$1"
  local seeds="$KVL_ROOT/tests/fuzz/corpus/$t"
  local work="$BUILD/corpus/$t"
  local crashes="$BUILD/crashes/$t"
  local run="$BUILD/run/$t"  # the working folder: logs a target writes land here
  mkdir -p "$seeds" "$work" "$crashes" "$run"
  echo "fuzz: $t for ${seconds}s with $jobs jobs"
  local log="$BUILD/run/$t.log"
  (cd "$run" && "$BUILD/tests/fuzz/fuzz_$t" -fork="$jobs" -ignore_crashes=1 -max_total_time="$seconds" \
      -timeout=20 -rss_limit_mb=2048 -artifact_prefix="$crashes/" "$work" "$seeds") >"$log" 2>&1 || true
  # The last status line: "#N: cov: C ft: F corp: K exec/s E oom/timeout/crash: ...".
  # exec/s there is the last job's own figure; runs/s counts every job's inputs over the whole run.
  local cov execs rate="runs/s: ?" last runs took new=0 slow=0 c name
  cov="$(grep -o 'cov: [0-9]* ft: [0-9]*' "$log" | tail -1 || true)"
  execs="$(grep -o 'exec/s:\? [0-9]*' "$log" | tail -1 | tr -d : || true)"
  last="$(grep -E '^#[0-9]+: cov' "$log" | tail -1 || true)"
  runs="$(sed -n 's/^#\([0-9]*\):.*/\1/p' <<<"$last")"
  took="$(sed -n 's/.* time: \([0-9]*\)s.*/\1/p' <<<"$last")"
  if [ -n "$runs" ] && [ -n "$took" ] && [ "$took" -gt 0 ]; then rate="runs/s: $((runs / took))"; fi
  for c in "$crashes"/*; do
    [ -f "$c" ] || continue
    name="$(basename "$c")"
    if [[ "$name" == slow-unit-* ]]; then
      slow=$((slow + 1))
      continue
    fi
    if [ ! -e "$seeds/$name" ]; then
      cp "$c" "$seeds/$name"
      new=$((new + 1))
      echo "fuzz: $t: $name added to $seeds"
    fi
  done
  printf '%-20s %-22s %-14s %-14s new crashers: %d  slow units: %d\n' "$t" "${cov:-cov: ?}" \
      "${execs:-exec/s: ?}" "$rate" "$new" "$slow" \
      >"$BUILD/run/$t.summary"
  [ "$new" -eq 0 ]
}

found=0
running=0
for t in "${targets[@]}"; do
  if [ "$running" -ge "$parallel" ]; then
    wait -n || found=1
    running=$((running - 1))
  fi
  fuzz_one "$t" &
  running=$((running + 1))
done
while [ "$running" -gt 0 ]; do
  wait -n || found=1
  running=$((running - 1))
done
for t in "${targets[@]}"; do cat "$BUILD/run/$t.summary"; done
exit "$found"
