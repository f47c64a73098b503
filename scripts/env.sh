# Shared build settings, sourced by the build and test scripts.
export CCACHE_SLOPPINESS=time_macros
export CCACHE_BASEDIR="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-8G}
# The sanitizer build carries line tables (-g1); without this ccache keys them on the folder, so
# every fresh clone would compile that build anew.
export CCACHE_NOHASHDIR=true
TAMLO_ROOT="$CCACHE_BASEDIR"
TAMLO_JOBS=${TAMLO_JOBS:-$(nproc)}
