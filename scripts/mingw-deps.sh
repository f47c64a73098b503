#!/usr/bin/env bash
# Cross-builds static libjpeg-turbo and libpng for MinGW-w64 from Debian's source packages.
# Debian ships neither for MinGW; zlib comes from libz-mingw-w64-dev. Skipped once installed.
set -euo pipefail
source "$(dirname "$0")/env.sh"

prefix="${XDG_CACHE_HOME:-$HOME/.cache}/tamlo-mingw"
stamp="$prefix/.installed-v1"
if [ -f "$stamp" ]; then
    echo "mingw-deps: present in $prefix"
    exit 0
fi

toolchain="$TAMLO_ROOT/cmake/mingw-w64.cmake"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# A private sources list with the system's own Debian mirror, so that the system's apt
# configuration stays untouched.
mirror=""
if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    mirror="$(sed -n 's/^URIs:[[:space:]]*//p' /etc/apt/sources.list.d/debian.sources | head -n1)"
fi
if [ -z "$mirror" ] && [ -f /etc/apt/sources.list ]; then
    mirror="$(awk '$1 == "deb" && $0 ~ /bookworm/ { for (i = 2; i <= NF; ++i) if ($i ~ /^https?:/) { print $i; exit } }' \
        /etc/apt/sources.list || true)"
fi
mirror="${mirror:-http://deb.debian.org/debian}"
mkdir -p "$work/lists/partial" "$work/parts" "$work/src"
echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $mirror bookworm main" > "$work/sources.list"
apt_opts=(-o "Dir::Etc::SourceList=$work/sources.list" -o "Dir::Etc::SourceParts=$work/parts"
          -o "Dir::State::Lists=$work/lists")
apt-get "${apt_opts[@]}" update -qq
(cd "$work/src" && apt-get "${apt_opts[@]}" source -qq --download-only libjpeg-turbo libpng1.6 \
    && for dsc in *.dsc; do dpkg-source --no-check -x "$dsc" > /dev/null; done)

build() { # <source dir> <cmake options...>
    local src="$1"; shift
    cmake -S "$src" -B "$src/build-mingw" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DTAMLO_MINGW_PREFIX="$prefix" "$@" > "$src/configure.log"
    ninja -C "$src/build-mingw" -j "$TAMLO_JOBS" install > "$src/build.log"
}

jpeg_src="$(ls -d "$work"/src/libjpeg-turbo-*/ | head -n1)"
build "$jpeg_src" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF
# JUCE's JPEG loader defines JPEG_INTERNALS, which wants the internal header too.
cp "$jpeg_src/jpegint.h" "$prefix/include/"
# jconfig.h skips its `boolean` typedef once rpcndr.h was read; JUCE's JPEG loader reads jpeglib
# inside its own namespace after windows.h and still needs it, so the guard is made always true.
sed -i 's/^#ifndef __RPCNDR_H__.*$/#if 1 \/* always: JUCE needs this typedef after windows.h *\//' "$prefix/include/jconfig.h"

png_src="$(ls -d "$work"/src/libpng1.6-*/ | head -n1)"
build "$png_src" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
    -DZLIB_LIBRARY=/usr/x86_64-w64-mingw32/lib/libz.a -DZLIB_INCLUDE_DIR=/usr/x86_64-w64-mingw32/include

touch "$stamp"
echo "mingw-deps: installed into $prefix"
