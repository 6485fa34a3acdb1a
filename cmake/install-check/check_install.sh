#!/usr/bin/env bash
# Installs a build into a temporary prefix, then uses it as a host would:
# a C++14 and a C99 consumer built with CMake find_package, the C++ one built
# with pkg-config and c++, the installed tools, and the installed Python
# package finding the library by itself.
#   check_install.sh BUILD_DIR THIS_DIR
set -euo pipefail
build=$1
here=$2
work=$(mktemp -d /tmp/glsurface-install-XXXXXX)
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"

step() { echo "== $*"; }

step "cmake --install"
cmake --install "$build" --prefix "$prefix" >"$work/install.log" || { cat "$work/install.log"; exit 1; }
pc=$(find "$prefix" -name glsurface.pc)
libdir=$(dirname "$(dirname "$pc")")
test -f "$prefix/include/glsurface/glsurface.h"
test -f "$prefix/include/glsurface/stream_writer.hpp"
test -f "$prefix/include/glsurface/stream_writer.h"
test -f "$prefix/include/glsurface/stream_format.h"
test -f "$prefix/share/doc/glsurface/LICENSE"
test -f "$(find "$prefix" -path '*/glsurface/py.typed')"

step "find_package(glsurface)"
cmake -S "$here" -B "$work/cmake-consumer" -DCMAKE_PREFIX_PATH="$prefix" >"$work/configure.log" ||
  { cat "$work/configure.log"; exit 1; }
cmake --build "$work/cmake-consumer" >"$work/build.log" || { cat "$work/build.log"; exit 1; }
"$work/cmake-consumer/consumer"
"$work/cmake-consumer/consumer_c"

step "pkg-config + c++"
flags=$(PKG_CONFIG_PATH="$libdir/pkgconfig" pkg-config --cflags --libs glsurface)
echo "pkg-config: $flags"
# shellcheck disable=SC2086
c++ -std=c++17 "$here/consumer.cpp" $flags -o "$work/pc-consumer"
LD_LIBRARY_PATH="$libdir" "$work/pc-consumer"

step "installed tools"
printf 'F' >"$work/flush.bin"
"$prefix/bin/glsurface-dump" "$work/flush.bin"
"$prefix/bin/glsurface-render" "$work/flush.bin" --size 4x4 --probe 1,1

step "installed Python package"
env -u GLSURFACE_LIBRARY PYTHONPATH="$prefix/lib/python3/dist-packages" PYTHONDONTWRITEBYTECODE=1 python3 -c '
import glsurface, sys
lib = glsurface.load_library()
print("loaded", lib._name)
assert lib._name.startswith(sys.argv[1]), "library not taken from the prefix"
w = glsurface.StreamWriter().rectangle(0, 0, 4, 4, 0x2468AC)
pixel = glsurface.probe_pixel(w, 4, 4, 1, 1)
print("probe %08X" % pixel)
assert pixel == 0xFF2468AC
' "$prefix"
echo "ok"
