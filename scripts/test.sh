#!/usr/bin/env bash
# Set-up, build (with AddressSanitizer and UndefinedBehaviorSanitizer), sample data, and every test.
# Window tests run under Xvfb with Mesa's software renderer; sound tests use SDL's dummy audio
# driver. Extra arguments go to ctest (for example: -L unit, -R ProfileTest runs that GoogleTest
# suite, -L e2e the end-to-end cases). docs/testing.md describes the layout and the timings.
# With --release first (or KVL_TEST_RELEASE=1) the same tests are built and run as players get the
# program, RelWithDebInfo without sanitizers, in build-test-rel/ beside the sanitizer build.
set -euo pipefail
source "$(dirname "$0")/env.sh"
cd "$KVL_ROOT"

KVL_TEST_RELEASE="${KVL_TEST_RELEASE:-0}"
if [ "${1:-}" = "--release" ]; then
  KVL_TEST_RELEASE=1
  shift
fi
if [ "$KVL_TEST_RELEASE" = 1 ]; then
  BUILD="$KVL_ROOT/build-test-rel"
  BUILD_FLAGS=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DKVL_SANITIZE=OFF)
else
  BUILD="$KVL_ROOT/build-test"
  BUILD_FLAGS=(-DCMAKE_BUILD_TYPE=Debug -DKVL_SANITIZE=ON -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" -DCMAKE_C_FLAGS_DEBUG="-O1 -g1")
fi

scripts/setup.sh

cmake -S . -B "$BUILD" -G Ninja "${BUILD_FLAGS[@]}" >/dev/null
cmake --build "$BUILD" -j "$KVL_JOBS"

if [ -x "$BUILD/tools/mkdata" ]; then
  "$BUILD/tools/mkdata" "$KVL_ROOT/data" "$BUILD/game"
fi

# The window unit tests (label gl) share one Xvfb server on a free display; every e2e driver
# starts a server of its own (tests/e2e/e2e_lib.sh), so e2e cases run side by side.
XVFB_PID=""
DISPLAY_FILE="$(mktemp "${TMPDIR:-/tmp}/kvl_test_display.XXXXXX")"
cleanup() {
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
  rm -f "$DISPLAY_FILE"
}
trap cleanup EXIT
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$DISPLAY_FILE" >/dev/null 2>&1 &
XVFB_PID=$!
# Ready when it names its display (long on a busy machine); two minutes bound a hung server.
for _ in $(seq 1 1200); do
  [ -s "$DISPLAY_FILE" ] && break
  kill -0 "$XVFB_PID" 2>/dev/null || { echo "Xvfb did not start" >&2; exit 1; }
  sleep 0.1
done
[ -s "$DISPLAY_FILE" ] || { echo "Xvfb gave no display within 120 s" >&2; exit 1; }
export DISPLAY=":$(tr -dc 0-9 <"$DISPLAY_FILE")"

export LIBGL_ALWAYS_SOFTWARE=1
export SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
export LSAN_OPTIONS="suppressions=$KVL_ROOT/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

cd "$BUILD"
# ctest gets KVL_TEST_PROCESSORS job slots a core: a test program takes that many, an end-to-end
# case fewer (it mostly waits on game time), so KVL_JOBS programs run at once, or more e2e cases
# (tests/CMakeLists.txt).
SLOTS="$(sed -n 's/^KVL_TEST_PROCESSORS:STRING=\([0-9][0-9]*\)$/\1/p' CMakeCache.txt)"
# A case that passed only on its rerun is named in this file (empty after a clean pass).
RERUN_LOG="Testing/Temporary/PassedOnlyOnRerun.log"
rm -f "$RERUN_LOG"
if ctest --output-on-failure -j "$((KVL_JOBS * ${SLOTS:-1}))" "$@"; then exit 0; fi
# A test that fails once is run again on its own, so a fault of the machine is told apart from a
# fault of the code; the first failure stays in the output above, and a test that fails again
# fails the run. A test that passes only on its rerun is still a fault (a wait on time or luck, a
# check before the state it needs): the run says so loudly and names it, and with
# KVL_TEST_STRICT=1 it fails the run as well.
echo "==== running the failed tests again, one at a time ===="
FAILED_ONCE="$(cut -d: -f2- Testing/Temporary/LastTestsFailed.log 2>/dev/null | tr '\n' ' ')"
ctest --output-on-failure --rerun-failed -j 1
printf '%s\n' $FAILED_ONCE >"$RERUN_LOG"
{
  echo
  echo "################################################################################"
  echo "#  NOT A CLEAN PASS: these tests failed and passed only when run again:"
  printf '#    %s\n' $FAILED_ONCE
  echo "#  Each is a fault to find (docs/testing.md, \"A case that passes only on its rerun\")."
  echo "#  Their names are in $BUILD/$RERUN_LOG."
  echo "################################################################################"
}
[ "${KVL_TEST_STRICT:-0}" = 1 ] && exit 3
exit 0
