#!/usr/bin/env bash
# Installs what the build needs, builds the game (RelWithDebInfo, no sanitizers, through ccache)
# in build/, makes the sample game folder build/game and starts the game windowed from there.
# Extra arguments go to kvl (for example: scripts/run.sh -d 2 writes build/game/kvldebug.log).
set -euo pipefail
source "$(dirname "$0")/env.sh"
cd "$KVL_ROOT"

scripts/setup.sh

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKVL_SANITIZE=OFF >/dev/null
cmake --build build -j "$KVL_JOBS" --target kvl mkdata
build/tools/mkdata "$KVL_ROOT/data" "$KVL_ROOT/build/game"

cd build/game
exec ../apps/kvl -w "$@"
