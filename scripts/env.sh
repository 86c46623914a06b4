# Sourced by the build and test scripts: shared settings.
KVL_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export CCACHE_BASEDIR="$KVL_ROOT"
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/kvl-ccache}"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"
export CCACHE_NOHASHDIR=1
KVL_JOBS="${KVL_JOBS:-$(nproc)}"
