#!/usr/bin/env bash
# Installs every Debian package the build and the tests need. Idempotent.
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
pkgs=(
  # native build
  g++ cmake ninja-build pkg-config ccache git ca-certificates
  juce-modules-source juce-tools
  libfreetype-dev libpng-dev libjpeg-dev zlib1g-dev libasound2-dev
  libx11-dev libxrandr-dev libxinerama-dev libxcursor-dev libxext-dev libxcomposite-dev
  libcurl4-openssl-dev libflac-dev libvorbis-dev libogg-dev fonts-dejavu-core
  libgtest-dev libgmock-dev libbenchmark-dev
  # fuzzing
  clang libclang-rt-14-dev
  # Windows cross build and Wine
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 mingw-w64-tools libz-mingw-w64-dev
  wine wine64 dpkg-dev
  # the Windows build's patched copy of the toolkit; Mesa's software GL, which Wine's Direct2D draws with
  patch libgl1-mesa-dri
  # real windows, a real DAW, a real HTTPS server
  xvfb x11-utils xdotool imagemagick ardour python3 openssl
)
if ! dpkg-query -W -f='${Status}\n' "${pkgs[@]}" 2>/dev/null | grep -qv 'install ok installed' \
   && [ "$(dpkg-query -W -f='${Status}\n' "${pkgs[@]}" 2>/dev/null | wc -l)" -eq "${#pkgs[@]}" ]; then
  echo "deps: all packages present"
  exit 0
fi
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${pkgs[@]}"
