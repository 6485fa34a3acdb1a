#!/usr/bin/env bash
# Installs, with apt, the Debian packages one job needs; does nothing when
# all are present.
#   install-deps.sh demo   what scripts/demo.sh needs: build the library and
#                          tools, render the table PNG, run the Tk demo
#   install-deps.sh all    what scripts/test-all.sh needs (the default): also
#                          the tests, Xvfb, the Windows cross build and Wine,
#                          the Python packaging tools, Pillow and NumPy,
#                          abidiff (the ABI check), lintian (the packages),
#                          Qt 6 (the Qt host and the benchmark's Qt peer),
#                          benchmarks and fuzzing
#   install-deps.sh qt     only Qt 6's development package, for the Qt host
#                          example on a machine set up with demo
#                          (reconfigure the build afterwards)
#   install-deps.sh --list demo|all|qt   prints the packages instead
set -euo pipefail
demo=(
  cmake g++ make pkg-config
  libx11-dev libxext-dev libegl-dev libgl-dev libgl1-mesa-dri libegl-mesa0 libglvnd-dev
  libfreetype-dev libfontconfig-dev fonts-dejavu-core libpng-dev
  # Fallback fonts for what the face lacks: Han, Hangul and Kana; Thai;
  # Devanagari; Ethiopic (fonts-dejavu-core has Arabic and Hebrew). Small
  # ones that leave fontconfig's choice for the face itself as it is.
  fonts-wqy-microhei fonts-tlwg-garuda-ttf fonts-gargi fonts-sil-abyssinica
  # Shaped text: bidirectional levels and shaping
  libharfbuzz-dev libfribidi-dev
  python3 python3-tk
)
all=(
  "${demo[@]}" git
  libgtest-dev googletest
  xvfb xauth x11-utils xdotool
  g++-mingw-w64-x86-64 wine64
  python3-venv python3-pip python3-setuptools python3-wheel python3-pil python3-numpy
  abigail-tools
  # Packages and their check (scripts/package.sh); the Qt host example and
  # Qt's raster engine in the benchmark
  dpkg-dev lintian zip unzip qt6-base-dev
  libcairo2-dev valgrind clang libclang-rt-14-dev
)
qt=(qt6-base-dev)
list=0
if [ "${1:-}" = "--list" ]; then
  list=1
  shift
fi
case "${1:-all}" in
  demo) packages=("${demo[@]}") ;;
  all) packages=("${all[@]}") ;;
  qt) packages=("${qt[@]}") ;;
  *) echo "usage: install-deps.sh [--list] [demo|all|qt]" >&2; exit 2 ;;
esac
if [ $list = 1 ]; then
  printf '%s\n' "${packages[@]}"
  exit 0
fi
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
