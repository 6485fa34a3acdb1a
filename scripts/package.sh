#!/usr/bin/env bash
# Makes the release packages from release builds of this source tree:
#   Linux (Debian):  libglsurface0, libglsurface-dev, glsurface-tools and
#                    python3-glsurface (.deb), and a Python wheel with the
#                    shared library inside
#   Windows (x64):   a zip (DLL, mingw and MSVC import libraries, .def,
#                    headers, CMake package, tools, the Python package with
#                    the DLL inside, licence, README), and a Python wheel
#                    with the DLL inside
#
#   package.sh [OUTDIR] [--platform linux|windows|all] [--work DIR]
#              [--linux-build DIR] [--windows-build DIR] [-jN]
#
# OUTDIR (default build/packages) receives the packages. The builds are made
# and kept in WORK (default build/package): WORK/linux is configured for the
# prefix /usr with Debian's multiarch library folder, WORK/windows with the
# mingw-w64 toolchain; a second run only rebuilds what changed. --linux-build
# and --windows-build take an existing build tree instead (built already;
# the Linux one configured with the prefix /usr). Everything is taken from
# `cmake --install --strip` of those trees, so the packages hold what the
# install rules install. Offline: the wheels are built with Debian's
# /usr/bin/python3 and its setuptools and wheel (PYTHON overrides).
set -euo pipefail
source=$(cd "$(dirname "$0")/.." && pwd)
out=""
platform=all
work=""
linux_build=""
windows_build=""
jobs=-j$(nproc)
while [ $# -gt 0 ]; do
  case "$1" in
    --platform) platform=$2; shift 2 ;;
    --work) work=$2; shift 2 ;;
    --linux-build) linux_build=$2; shift 2 ;;
    --windows-build) windows_build=$2; shift 2 ;;
    -j*) jobs=$1; shift ;;
    -h|--help) sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
    -*) echo "package.sh: unknown option $1" >&2; exit 2 ;;
    *) out=$1; shift ;;
  esac
done
case "$platform" in linux|windows|all) ;; *) echo "package.sh: --platform linux|windows|all" >&2; exit 2 ;; esac
out=$(mkdir -p "${out:-$source/build/packages}" && cd "${out:-$source/build/packages}" && pwd)
work=$(mkdir -p "${work:-$source/build/package}" && cd "${work:-$source/build/package}" && pwd)
python=${PYTHON:-/usr/bin/python3}
umask 022

step() { echo "== $*"; }
log=$work/last.log
: >"$log"
quiet() { "$@" >>"$log" 2>&1 || { tail -n 60 "$log"; echo "failed: $*" >&2; exit 1; }; }

version=$(sed -n 's/^project(glsurface VERSION \([0-9][0-9.]*\).*/\1/p' "$source/CMakeLists.txt")
soversion=${version%%.*}
# The date of the packages: SOURCE_DATE_EPOCH, else the last commit's.
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git -C "$source" log -1 --format=%ct 2>/dev/null || stat -c %Y "$source/CHANGELOG.md")
fi
export SOURCE_DATE_EPOCH

# A release build: the same flags as the tested presets, no tests or
# benchmarks.
build_tree() {
  local dir=$1
  shift
  quiet cmake -S "$source" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGLSURFACE_BUILD_TESTS=OFF \
    -DGLSURFACE_BUILD_BENCH=OFF "$@"
  quiet cmake --build "$dir" "$jobs"
}
cache_value() { sed -n "s/^$2:[A-Z]*=//p" "$1/CMakeCache.txt"; }
# The tree's own version must be this source's.
check_tree_version() {
  local v
  v=$(cache_value "$1" CMAKE_PROJECT_VERSION)
  [ "$v" = "$version" ] || { echo "package.sh: $1 is version ${v:-unknown}, the source $version" >&2; exit 1; }
}

# ---- Python wheels ----------------------------------------------------------
# pip wheel of a copy of python/ (an in-tree build would leave its folders in
# the source) with the library inside.
wheel() {
  local library=$1 dest=$2 copy
  copy=$(mktemp -d "$work/wheel-XXXXXX")
  (cd "$source/python" && tar --exclude=build --exclude='*.egg-info' --exclude=__pycache__ -cf - .) | tar -xf - -C "$copy"
  GLSURFACE_BUNDLE_LIBRARY=$library PIP_NO_INDEX=1 quiet "$python" -m pip wheel --no-build-isolation --no-deps \
    --quiet -w "$dest" "$copy"
  rm -rf "$copy"
}

# ---- Debian -----------------------------------------------------------------
maintainer=${MAINTAINER:-"glsurface developers <glsurface@example.org>"}
synopsis="drawing surface for views made of many small boxes of text"
long_description=" glsurface gives a host application a fast drawing surface for views made
 of many small boxes of text, such as the cells of a big table. Each frame
 the host hands it one binary command stream (rectangles, lines, polygons,
 single-line texts); the library draws it into a child window of the host's
 X11 window with OpenGL or with its own software renderer, or offscreen."

debian_changelog() {  # the Debian changelog of one package, gzipped
  local date
  date=$(date -u -R -d "@$SOURCE_DATE_EPOCH")
  printf '%s\n' "glsurface ($version-1) unstable; urgency=medium" "" \
    "  * Release $version; changelog.gz lists its changes." "" " -- $maintainer  $date" |
    gzip -9n >"$1"
}

copyright_file() {
  {
    printf '%s\n' "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" \
      "Upstream-Name: glsurface" "" "Files: *" "Copyright: 2026 the glsurface developers" "License: Expat"
    # The licence text after its title and copyright lines, each line indented,
    # blank lines as " ."
    sed -n '/^Permission/,$p' "$source/LICENSE" | sed 's/^$/./; s/^/ /'
  } >"$1"
}

# A man page from a program's --help (its usage lines, options and exit codes).
man_page() {
  local program=$1 help=$2 name
  name=$(basename "$program")
  {
    printf '.TH %s 1 "%s" "glsurface %s" "User Commands"\n' "${name^^}" \
      "$(date -u -d "@$SOURCE_DATE_EPOCH" +%Y-%m-%d)" "$version"
    printf '.SH NAME\n%s \\- %s\n' "$name" "$3"
    printf '.SH DESCRIPTION\n.nf\n'
    # Escape backslashes, then protect lines starting with . or '.
    sed 's/\\/\\e/g; s/^\([.'"'"']\)/\\\&\1/' "$help"
    printf '.fi\n.SH SEE ALSO\nThe glsurface README: /usr/share/doc/glsurface-tools/README.md.gz\n'
  } | gzip -9n >"$4"
}

# The summary line of each tool's man page.
tool_summary() {
  case "$1" in
    glsurface-render) echo "render a glsurface command stream headless to a PNG or probe a pixel" ;;
    glsurface-dump) echo "print a glsurface command stream one record per line, or assemble one" ;;
    glsurface-example-table) echo "write the command stream of the example table frame" ;;
    glsurface-table-snapshot) echo "render the example table frame to a PNG" ;;
    glsurface-native-demo) echo "X11 host of a scrolling 100,000-row table drawn by glsurface" ;;
    *) echo "glsurface program" ;;
  esac
}

# Writes DEBIAN/control (and md5sums) of the package tree $1 and builds it.
build_deb() {
  local tree=$1 name=$2 arch=$3 section=$4 depends=$5 short=$6 extra=$7 size
  size=$(du -sk --apparent-size --exclude=DEBIAN "$tree" | cut -f1)
  mkdir -p "$tree/DEBIAN"
  {
    echo "Package: $name"
    echo "Source: glsurface"
    echo "Version: $version-1"
    echo "Architecture: $arch"
    [ "$name" != "libglsurface$soversion" ] || echo "Multi-Arch: same"
    echo "Maintainer: $maintainer"
    echo "Installed-Size: $size"
    [ -z "$depends" ] || echo "Depends: $depends"
    [ -z "$extra" ] || echo "$extra"
    echo "Section: $section"
    echo "Priority: optional"
    echo "Description: $synopsis ($short)"
    echo "$long_description"
  } >"$tree/DEBIAN/control"
  (cd "$tree" && find . -path ./DEBIAN -prune -o -type f -printf '%P\0' | LC_ALL=C sort -z |
    xargs -0 -r md5sum >DEBIAN/md5sums)
  find "$tree" -type d -exec chmod 755 {} +
  quiet dpkg-deb --root-owner-group -Zxz --build "$tree" "$out/${name}_$version-1_$arch.deb"
}

# The symbols file of the shared library $1: each export with the first
# release whose stored interface (abi/libglsurface-VERSION.abi) has it, else
# this version.
symbols_file() {
  local symbol since abi
  echo "libglsurface.so.$soversion libglsurface$soversion #MINVER#"
  echo "* Build-Depends-Package: libglsurface-dev"
  for symbol in $(nm -D --defined-only "$1" | awk '$2 == "T" { print $3 }' | LC_ALL=C sort); do
    since=$version
    for abi in $(find "$source/abi" -name 'libglsurface-*.abi' | sort -V); do
      if grep -F "<elf-symbol name='$symbol'" "$abi" >/dev/null; then
        since=$(basename "$abi" .abi)
        since=${since#libglsurface-}
        break
      fi
    done
    echo " $symbol@Base $since"
  done
}

# shlibs: dpkg-shlibdeps of the given binaries; libglsurface's own comes from
# the package being made (its DEBIAN/shlibs and folder).
shlib_depends() {
  local libdir=$1
  shift
  local scratch
  scratch=$(mktemp -d "$work/shlibdeps-XXXXXX")
  mkdir -p "$scratch/debian"
  printf 'Source: glsurface\n\nPackage: glsurface\nArchitecture: any\n' >"$scratch/debian/control"
  cp "$libdeb/DEBIAN/shlibs" "$scratch/debian/shlibs.local"
  (cd "$scratch" && dpkg-shlibdeps -O -l"$libdir" "$@" 2>>"$log") | sed -n 's/^shlibs:Depends=//p'
  rm -rf "$scratch"
}

package_linux() {
  local build=$linux_build
  if [ -z "$build" ]; then
    build=$work/linux
    local multiarch
    multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH 2>/dev/null || gcc -print-multiarch)
    step "release build for Debian ($build)"
    build_tree "$build" -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_INSTALL_LIBDIR="lib/$multiarch"
  fi
  check_tree_version "$build"
  [ "$(cache_value "$build" CMAKE_INSTALL_PREFIX)" = /usr ] ||
    { echo "package.sh: $build is not configured for the prefix /usr" >&2; exit 1; }
  local arch stage libdir pydir doc tools=() t
  arch=$(dpkg --print-architecture)
  stage=$work/stage-linux
  rm -rf "$stage" "$work/deb"
  step "cmake --install --strip"
  DESTDIR=$stage quiet cmake --install "$build" --strip
  # As Debian's own packages: no compiler version notes.
  find "$stage/usr" -type f \( -path '*/bin/*' -o -name '*.so.*' \) -exec objcopy --remove-section=.comment {} \;
  libdir=$(dirname "$(find "$stage" -name "libglsurface.so.$soversion")")
  libdir=${libdir#"$stage"}
  pydir=$(dirname "$(find "$stage" -path '*/glsurface/_install_layout.py')")
  pydir=$(dirname "${pydir#"$stage"}")

  # Every package: copyright, both changelogs.
  doc_files() {
    doc=$1/usr/share/doc/$2
    mkdir -p "$doc"
    copyright_file "$doc/copyright"
    debian_changelog "$doc/changelog.Debian.gz"
    gzip -9n <"$source/CHANGELOG.md" >"$doc/changelog.gz"
  }

  step "libglsurface$soversion"
  libdeb=$work/deb/libglsurface$soversion
  mkdir -p "$libdeb$libdir"
  cp -a "$stage$libdir"/libglsurface.so.* "$libdeb$libdir/"
  chmod 644 "$libdeb$libdir"/libglsurface.so.*.*.*
  doc_files "$libdeb" "libglsurface$soversion"
  mkdir -p "$libdeb/DEBIAN"
  echo "libglsurface $soversion libglsurface$soversion (>= $version)" >"$libdeb/DEBIAN/shlibs"
  symbols_file "$libdeb$libdir/libglsurface.so.$version" >"$libdeb/DEBIAN/symbols"
  echo "activate-noawait ldconfig" >"$libdeb/DEBIAN/triggers"
  chmod 644 "$libdeb/DEBIAN/shlibs" "$libdeb/DEBIAN/symbols" "$libdeb/DEBIAN/triggers"
  build_deb "$libdeb" "libglsurface$soversion" "$arch" libs \
    "$(shlib_depends "$libdeb$libdir" "$libdeb$libdir"/libglsurface.so.*.*.*)" "shared library" ""

  step "libglsurface-dev"
  local dev=$work/deb/libglsurface-dev
  mkdir -p "$dev/usr" "$dev$libdir"
  cp -a "$stage/usr/include" "$dev/usr/"
  cp -a "$stage$libdir/libglsurface.so" "$stage$libdir/pkgconfig" "$stage$libdir/cmake" "$dev$libdir/"
  doc_files "$dev" libglsurface-dev
  build_deb "$dev" libglsurface-dev "$arch" libdevel "libglsurface$soversion (= $version-1)" \
    "development files" "Multi-Arch: same"

  step "glsurface-tools"
  local toolsdeb=$work/deb/glsurface-tools
  mkdir -p "$toolsdeb/usr/bin" "$toolsdeb/usr/share/man/man1"
  cp -a "$stage/usr/bin/." "$toolsdeb/usr/bin/"
  doc_files "$toolsdeb" glsurface-tools
  gzip -9n <"$source/README.md" >"$toolsdeb/usr/share/doc/glsurface-tools/README.md.gz"
  for t in "$toolsdeb"/usr/bin/*; do
    tools+=("$t")
    LD_LIBRARY_PATH="$libdeb$libdir" "$t" --help >"$work/help.txt" 2>&1 ||
      { echo "package.sh: $(basename "$t") --help failed" >&2; exit 1; }
    man_page "$t" "$work/help.txt" "$(tool_summary "$(basename "$t")")" \
      "$toolsdeb/usr/share/man/man1/$(basename "$t").1.gz"
  done
  build_deb "$toolsdeb" glsurface-tools "$arch" graphics \
    "$(shlib_depends "$libdeb$libdir" "${tools[@]}")" "tools" ""

  step "python3-glsurface"
  local pydeb=$work/deb/python3-glsurface
  mkdir -p "$pydeb/usr/lib/python3/dist-packages"
  cp -a "$stage$pydir/glsurface" "$pydeb/usr/lib/python3/dist-packages/"
  [ "$pydir" = /usr/lib/python3/dist-packages ] ||
    { echo "package.sh: the Python package installs to $pydir, not Debian's folder" >&2; exit 1; }
  doc_files "$pydeb" python3-glsurface
  gzip -9n <"$source/python/README.md" >"$pydeb/usr/share/doc/python3-glsurface/README.md.gz"
  build_deb "$pydeb" python3-glsurface all python "python3:any, libglsurface$soversion (>= $version)" \
    "Python 3 binding" "Suggests: python3-numpy, python3-pil, python3-tk"

  step "Linux wheel"
  wheel "$libdeb$libdir/libglsurface.so.$version" "$out"
}

# ---- Windows ------------------------------------------------------------------
package_windows() {
  local build=$windows_build toolchain=$source/cmake/mingw-w64-x86_64.cmake
  if [ -z "$build" ]; then
    build=$work/windows
    step "release build for Windows ($build)"
    build_tree "$build" -DCMAKE_TOOLCHAIN_FILE="$toolchain"
  fi
  check_tree_version "$build"
  local name=glsurface-$version-windows-x64 stage dlltool
  stage=$work/stage-windows/$name
  rm -rf "$work/stage-windows"
  step "cmake --install --strip"
  quiet cmake --install "$build" --prefix "$stage" --strip
  rm -rf "$stage/share"  # the licence goes to the top
  test -f "$stage/bin/glsurface.dll" && test -f "$stage/lib/libglsurface.dll.a" && test -f "$stage/lib/glsurface.def"

  step "MSVC import library from the .def"
  dlltool=$(cache_value "$build" CMAKE_DLLTOOL)
  [ -x "$dlltool" ] || dlltool=x86_64-w64-mingw32-dlltool
  quiet "$dlltool" -m i386:x86-64 -d "$stage/lib/glsurface.def" -D glsurface.dll -l "$stage/lib/glsurface.lib"

  mkdir -p "$stage/python"
  (cd "$source/python" && tar --exclude=__pycache__ -cf - glsurface README.md) | tar -xf - -C "$stage/python"
  cp "$stage/bin/glsurface.dll" "$stage/python/glsurface/"
  cp "$source/LICENSE" "$source/CHANGELOG.md" "$stage/"
  cat >"$stage/README.txt" <<EOF
glsurface $version for Windows x64

A fast drawing surface for views made of many small boxes of text: the host
hands it one binary command stream per frame and it draws into a child
window of the host's window (OpenGL or its own software renderer), or
offscreen. The API is include/glsurface/glsurface.h; the command stream is
described in include/glsurface/stream_format.h and written with
stream_writer.h (C) or stream_writer.hpp (C++17).

  bin/glsurface.dll          the library (imports Windows system DLLs only)
  bin/*.exe                  tools: glsurface-example-table writes the example
                             table's stream, glsurface-table-snapshot renders
                             it to a PNG (--help for either)
  include/glsurface/         the headers
  lib/libglsurface.dll.a     import library for mingw-w64 (gcc, clang)
  lib/glsurface.lib          import library for MSVC (link.exe, clang-cl)
  lib/glsurface.def          the exports
  lib/cmake/glsurface/       CMake package for mingw-w64:
                             find_package(glsurface) gives glsurface::glsurface
  python/glsurface/          the Python package, with the DLL inside: put the
                             python folder on PYTHONPATH, or pip install the
                             wheel glsurface-$version-py3-none-win_amd64.whl
  LICENSE, CHANGELOG.md

Building a host:
  mingw-w64:  gcc host.c -Iinclude -Llib -lglsurface -o host.exe
  MSVC:       cl host.c /Iinclude lib\\glsurface.lib
Put glsurface.dll beside host.exe.
EOF
  sed -i 's/$/\r/' "$stage/README.txt"

  step "$name.zip"
  rm -f "$out/$name.zip"
  # Stored with the packages' date, in name order, so a rebuild gives the same zip.
  find "$work/stage-windows" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
  (cd "$work/stage-windows" && find "$name" | LC_ALL=C sort | quiet zip -X -9 -q "$out/$name.zip" -@)

  step "Windows wheel"
  wheel "$stage/bin/glsurface.dll" "$out"
}

case "$platform" in
  linux) package_linux ;;
  windows) package_windows ;;
  all) package_linux; package_windows ;;
esac
step "packages in $out"
find "$out" -maxdepth 1 -type f -name "*$version*" -printf '%10s  %f\n' | LC_ALL=C sort -k2
