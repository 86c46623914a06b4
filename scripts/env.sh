# Sourced by the build and test scripts: shared settings.
KVL_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export CCACHE_BASEDIR="$KVL_ROOT"
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/kvl-ccache}"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-16G}"
export CCACHE_NOHASHDIR=1
# The test programs share a precompiled header: the cache may use it (its defines and the build's
# time macros do not change the result), and caches the header itself, so a warm cache serves both.
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}"
KVL_JOBS="${KVL_JOBS:-$(nproc)}"
