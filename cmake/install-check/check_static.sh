#!/usr/bin/env bash
# Builds glsurface as a static library (GLSURFACE_SHARED=OFF) with the calling
# build's toolchain, installs it, and builds and runs hosts that link it
# statically and probe a pixel: a C++14 and a C99 host through the CMake
# package, and on Linux a C99 host through `pkg-config --static`. Also checks
# that the archive defines no global symbol outside gpu_* and the glsurface
# namespace, which could clash with a host's own.
#   check_static.sh SOURCE_DIR WORK_DIR [TOOLCHAIN_FILE] [BUILD_TYPE] [NM]
# WORK_DIR keeps the static build between runs, so a second run only relinks.
set -euo pipefail
source=$1
work=$2
toolchain=${3:-}
build_type=${4:-Release}
nm=${5:-nm}
here=$source/cmake/install-check
prefix=$work/prefix
mkdir -p "$work"
log=$work/last.log
: >"$log"

step() { echo "== $*"; }
quiet() { "$@" >>"$log" 2>&1 || { tail -n 60 "$log"; echo "failed: $*"; exit 1; }; }

cross=()
run=()
if [ -n "$toolchain" ]; then
  cross=(-DCMAKE_TOOLCHAIN_FILE="$toolchain")
  run=(sh "$source/cmake/wine-run.sh")
fi

step "static library build"
quiet cmake -S "$source" -B "$work/build" "${cross[@]}" -DCMAKE_BUILD_TYPE="$build_type" \
  -DGLSURFACE_SHARED=OFF -DGLSURFACE_BUILD_TOOLS=OFF -DGLSURFACE_BUILD_BENCH=OFF
quiet cmake --build "$work/build" --target glsurface -j2
rm -rf "$prefix"
quiet cmake --install "$work/build" --prefix "$prefix"
archive=$(find "$prefix" -name 'libglsurface.a')
echo "installed $archive"
test -f "$prefix/share/doc/glsurface/LICENSE"
if find "$prefix" -name '*.so*' -o -name '*.dll' | grep -q .; then
  echo "a static install holds a shared library"; exit 1
fi

step "global symbols of the archive"
# Strong definitions only: weak ones (inline functions, templates) merge with
# a host's copies by design. COFF shows those as strong (they sit in COMDAT
# sections the linker merges), so standard library instantiations pass too,
# as does mingw's COMDAT pointer to libgcc's CPU model (.refptr.__cpu_model,
# made for the run-time choice of wide glyph blending).
strange=$("$nm" -g -C --defined-only "$archive" | awk 'NF >= 3 && $2 ~ /^[TDBRS]$/ { $1 = ""; $2 = ""; print substr($0, 3) }' |
  grep -Ev '^(gpu_[a-z_]+|(vtable for |typeinfo for |typeinfo name for |guard variable for )?glsurface::.*)$' |
  grep -Ev '^((vtable for |typeinfo for |typeinfo name for )?std::|(void |bool )?std::|\.refptr\._ZN?St|\.refptr\._Z[A-Z]*N9glsurface|\.refptr\.__cpu_model$)' || true)
if [ -n "$strange" ]; then
  echo "global symbols outside gpu_* and glsurface::, which could clash with a host's:"
  echo "$strange"
  exit 1
fi

step "find_package(glsurface): C++14 and C99 hosts"
quiet cmake -S "$here" -B "$work/consumer" "${cross[@]}" -DCMAKE_BUILD_TYPE="$build_type" -DCMAKE_PREFIX_PATH="$prefix"
quiet cmake --build "$work/consumer" -j2
for host in consumer consumer_c; do
  exe=$(find "$work/consumer" -maxdepth 1 -type f \( -name "$host" -o -name "$host.exe" \))
  if [ -z "$toolchain" ] && ldd "$exe" | grep -q glsurface; then
    echo "$host loads a shared glsurface"; exit 1
  fi
  "${run[@]}" "$exe"
done

if [ -z "$toolchain" ]; then
  step "pkg-config --static + cc"
  flags=$(PKG_CONFIG_PATH="$(dirname "$archive")/pkgconfig" pkg-config --static --cflags --libs glsurface)
  echo "pkg-config: $flags"
  # shellcheck disable=SC2086
  cc -std=c99 -pedantic-errors -Wall -Wextra -Werror "$here/consumer_c.c" $flags -o "$work/pc-consumer"
  "$work/pc-consumer"
fi
echo "ok"
