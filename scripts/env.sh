# Shared build settings, sourced by the build and test scripts.
export CCACHE_SLOPPINESS=time_macros
export CCACHE_BASEDIR="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-8G}
TAMLO_ROOT="$CCACHE_BASEDIR"
TAMLO_JOBS=${TAMLO_JOBS:-$(nproc)}
