#!/usr/bin/env bash
# Installs, with apt, the Debian packages the builds, tests, tools and demos
# need; does nothing when all are present.
set -euo pipefail
packages=(
  cmake g++ make pkg-config git
  libx11-dev libxext-dev libegl-dev libgl-dev libgl1-mesa-dri libegl-mesa0 libglvnd-dev
  libfreetype-dev libfontconfig-dev fonts-dejavu-core libpng-dev
  libgtest-dev googletest
  g++-mingw-w64-x86-64 wine64 xvfb xauth x11-utils xdotool
  python3 python3-tk libcairo2-dev valgrind clang libclang-rt-14-dev
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -q
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
