#!/usr/bin/env bash
# Runs a command while busy processes compete for the same cores, to prove that tests wait on
# the states they judge and not on time: a case that passes here passes on a loaded CI machine.
#
#   scripts/under_load.sh [-n BURNERS] [-c CORES] -- COMMAND [ARGS...]
#
# CORES (default: the cores this shell may run on, e.g. from taskset) is a taskset list such as
# "0,1"; the command and BURNERS busy loops (default: two per core) are pinned to those cores, at
# the same priority as the command. The burners end with the command; its exit status is kept.
# Examples (docs/testing.md):
#   taskset -c 0,1 scripts/under_load.sh -- scripts/test.sh -L e2e
#   scripts/under_load.sh -c 0,1 -n 4 -- scripts/test.sh -R '^e2e_studio_model$'
set -euo pipefail

CORES=""
BURNERS=""
while [ $# -gt 0 ]; do
  case "$1" in
    -n) BURNERS="$2"; shift 2 ;;
    -c) CORES="$2"; shift 2 ;;
    --) shift; break ;;
    -h|--help) sed -n '2,13p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) break ;;
  esac
done
[ $# -gt 0 ] || { echo "under_load.sh: no command given (see --help)" >&2; exit 2; }
command -v taskset >/dev/null || { echo "under_load.sh: taskset is not installed" >&2; exit 2; }

if [ -z "$CORES" ]; then
  CORES="$(taskset -cp $$ | sed 's/.*: *//')"
fi
ncores="$(taskset -c "$CORES" nproc)"
BURNERS="${BURNERS:-$((ncores * 2))}"
[[ "$BURNERS" =~ ^[0-9]+$ ]] || { echo "under_load.sh: -n wants a number, not '$BURNERS'" >&2; exit 2; }

pids=()
stop_burners() {
  local p
  for p in "${pids[@]:-}"; do [ -n "$p" ] && kill "$p" 2>/dev/null || true; done
  for p in "${pids[@]:-}"; do [ -n "$p" ] && wait "$p" 2>/dev/null || true; done
}
trap stop_burners EXIT INT TERM

for ((i = 0; i < BURNERS; i++)); do
  taskset -c "$CORES" bash -c 'while :; do :; done' &
  pids+=("$!")
done
echo "under_load.sh: $BURNERS busy loops on cores $CORES"
set +e
taskset -c "$CORES" "$@"
rc=$?
set -e
exit "$rc"
