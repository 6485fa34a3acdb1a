#!/usr/bin/env bash
# Makes the Linux packages (scripts/package.sh --platform linux) and uses
# them as a user would: lintian finds no error; each file is in one package,
# each package holds what its name says and depends on what it needs; the
# debs extracted into an empty root give C and C++ hosts built with
# pkg-config and with find_package, the tools and the Python package, all
# run from that root; the wheel installs offline into a fresh virtual
# environment and renders from the library inside it.
#   check_packages_linux.sh SOURCE_DIR WORK_DIR
# WORK_DIR keeps the release build between runs.
set -euo pipefail
source=$1
work=$2
out=$work/out
here=$source/cmake/install-check
python=/usr/bin/python3
fail() { echo "FAIL: $*"; exit 1; }
version=$(sed -n 's/^project(glsurface VERSION \([0-9][0-9.]*\).*/\1/p' "$source/CMakeLists.txt")
tmp=$(mktemp -d /tmp/glsurface-packages-XXXXXX)
trap 'rm -rf "$tmp"' EXIT

rm -rf "$out"
bash "$source/scripts/package.sh" "$out" --platform linux --work "$work"
arch=$(dpkg --print-architecture)
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
deb() { echo "$out/$1_$version-1_$2.deb"; }
lib=$(deb libglsurface0 "$arch")
dev=$(deb libglsurface-dev "$arch")
tools=$(deb glsurface-tools "$arch")
py=$(deb python3-glsurface all)
for d in "$lib" "$dev" "$tools" "$py"; do test -f "$d" || fail "no $d"; done

echo "== lintian"
# As the user running the tests (lintian warns about root).
lintian --fail-on error --display-level '>=warning' --tag-display-limit 0 "$lib" "$dev" "$tools" "$py" |
  tee "$tmp/lintian.txt" || fail "lintian reports errors"

echo "== contents"
# Files and links of a package, documentation aside.
listing() {
  dpkg-deb --fsys-tarfile "$1" | tar -tv | awk '$1 !~ /^d/ { print substr($6, 2) }' | grep -v '^/usr/share/doc/' |
    LC_ALL=C sort
}
# Every package's own documentation: copyright and both changelogs.
for d in "$lib" "$dev" "$tools" "$py"; do
  name=$(dpkg-deb -f "$d" Package)
  for f in copyright changelog.Debian.gz changelog.gz; do
    dpkg-deb -c "$d" | grep " \./usr/share/doc/$name/$f\$" >/dev/null || fail "$name has no $f"
  done
  dpkg-deb --fsys-tarfile "$d" | tar -xO "./usr/share/doc/$name/copyright" | grep '^License: Expat' >/dev/null ||
    fail "$name: copyright without the licence"
done
libdir=/usr/lib/$multiarch
listing "$lib" >"$tmp/lib.txt"
printf '%s\n' "$libdir/libglsurface.so.0" "$libdir/libglsurface.so.$version" | diff - "$tmp/lib.txt" ||
  fail "libglsurface0 holds other files"
dpkg-deb --fsys-tarfile "$lib" | tar -tv | grep -s "\./usr/lib/$multiarch/libglsurface.so.0 -> libglsurface.so.$version\$" ||
  fail "libglsurface.so.0 is not a link to libglsurface.so.$version"
listing "$dev" >"$tmp/dev.txt"
for f in /usr/include/glsurface/glsurface.h /usr/include/glsurface/stream_writer.h /usr/include/glsurface/stream_writer.hpp \
         /usr/include/glsurface/stream_format.h "$libdir/libglsurface.so" "$libdir/pkgconfig/glsurface.pc" \
         "$libdir/cmake/glsurface/glsurfaceConfig.cmake" "$libdir/cmake/glsurface/glsurfaceConfigVersion.cmake"; do
  grep -qx "$f" "$tmp/dev.txt" || fail "libglsurface-dev lacks $f"
done
listing "$tools" >"$tmp/tools.txt"
for t in glsurface-render glsurface-dump glsurface-example-table glsurface-table-snapshot glsurface-native-demo; do
  grep -qx "/usr/bin/$t" "$tmp/tools.txt" || fail "glsurface-tools lacks $t"
  grep -qx "/usr/share/man/man1/$t.1.gz" "$tmp/tools.txt" || fail "glsurface-tools lacks the man page of $t"
done
listing "$py" >"$tmp/py.txt"
grep -qx /usr/lib/python3/dist-packages/glsurface/__init__.py "$tmp/py.txt" || fail "python3-glsurface lacks __init__.py"
! grep -E '\.so|\.dll|__pycache__' "$tmp/py.txt" || fail "python3-glsurface holds a library or byte code"
# No file in two packages (folders may be shared).
for d in "$lib" "$dev" "$tools" "$py"; do
  dpkg-deb --fsys-tarfile "$d" | tar -tv | grep -v '^d' | awk '{ print $6 }'
done | LC_ALL=C sort | uniq -d >"$tmp/twice.txt"
[ ! -s "$tmp/twice.txt" ] || fail "files in two packages: $(cat "$tmp/twice.txt")"

echo "== dependencies"
depends() { dpkg-deb -f "$1" Depends; }
echo "libglsurface0: $(depends "$lib")"
echo "glsurface-tools: $(depends "$tools")"
# The names a Depends field lists, one a line.
names() { depends "$1" | tr ',' '\n' | sed 's/^ *//; s/[ :].*//'; }
for p in libc6 libstdc++6 libx11-6 libegl1 libfreetype6 libfontconfig1 libharfbuzz0b libfribidi0; do
  names "$lib" | grep -Fx "$p" >/dev/null || fail "libglsurface0 does not depend on $p"
done
for p in libglsurface0 libpng16-16 libx11-6; do
  names "$tools" | grep -Fx "$p" >/dev/null || fail "glsurface-tools does not depend on $p"
done
depends "$tools" | grep -F "libglsurface0 (>= $version)" >/dev/null || fail "glsurface-tools: libglsurface0 unversioned"
[ "$(depends "$dev")" = "libglsurface0 (= $version-1)" ] || fail "libglsurface-dev depends on: $(depends "$dev")"
[ "$(depends "$py")" = "python3:any, libglsurface0 (>= $version)" ] ||
  fail "python3-glsurface depends on: $(depends "$py")"
dpkg-deb -I "$lib" shlibs | grep -sx "libglsurface 0 libglsurface0 (>= $version)" || fail "libglsurface0: shlibs"
# The symbols file names every export of the library, and nothing else.
dpkg-deb -I "$lib" symbols >"$tmp/symbols.txt"
head -1 "$tmp/symbols.txt" | grep -x "libglsurface.so.0 libglsurface0 #MINVER#" >/dev/null || fail "symbols: $(head -1 "$tmp/symbols.txt")"
sed -n 's/^ \([a-z_]*\)@Base [0-9.]*$/\1/p' "$tmp/symbols.txt" >"$tmp/symbol-names.txt"
dpkg -x "$lib" "$tmp/lib-only"
nm -D --defined-only "$tmp/lib-only$libdir/libglsurface.so.$version" | awk '$2 == "T" { print $3 }' | LC_ALL=C sort |
  diff - "$tmp/symbol-names.txt" || fail "the symbols file and the library's exports differ"
grep -x "\* Build-Depends-Package: libglsurface-dev" "$tmp/symbols.txt" >/dev/null || fail "symbols: no Build-Depends-Package"
[ "$(grep -cv '^\* ' "$tmp/symbols.txt")" -eq $(($(wc -l <"$tmp/symbol-names.txt") + 1)) ] || fail "symbols: malformed lines"
echo "symbols: $(wc -l <"$tmp/symbol-names.txt") exports"
dpkg-deb -I "$lib" triggers | grep -sx "activate-noawait ldconfig" || fail "libglsurface0: no ldconfig trigger"

echo "== hosts built against libglsurface0 and libglsurface-dev extracted into an empty root"
root=$tmp/root
mkdir "$root"
for d in "$lib" "$dev"; do dpkg -x "$d" "$root"; done
export LD_LIBRARY_PATH=$root$libdir
flags=$(PKG_CONFIG_PATH=$root$libdir/pkgconfig PKG_CONFIG_LIBDIR=/nonexistent pkg-config --cflags --libs glsurface)
echo "pkg-config: $flags"
case "$flags" in *"$root"*) ;; *) fail "pkg-config does not point into the root" ;; esac
# shellcheck disable=SC2086
cc -std=c99 -Wall -Werror "$here/consumer_c.c" $flags -o "$tmp/pc-c"
# shellcheck disable=SC2086
c++ -std=c++17 -Wall -Werror "$here/consumer.cpp" $flags -o "$tmp/pc-cxx"
"$tmp/pc-c"
"$tmp/pc-cxx"
ldd "$tmp/pc-c" | grep -s "libglsurface.so.0 => $root$libdir/" || fail "the C host does not load the root's library"
cmake -S "$here" -B "$tmp/cmake" -DCMAKE_PREFIX_PATH="$root/usr" -DCMAKE_FIND_USE_CMAKE_SYSTEM_PATH=OFF \
  >"$tmp/configure.log" || { cat "$tmp/configure.log"; fail "find_package"; }
grep -q "glsurface_DIR:PATH=$root$libdir/cmake/glsurface" "$tmp/cmake/CMakeCache.txt" ||
  fail "find_package found another glsurface: $(grep glsurface_DIR "$tmp/cmake/CMakeCache.txt")"
cmake --build "$tmp/cmake" >"$tmp/build.log" || { cat "$tmp/build.log"; fail "CMake hosts"; }
"$tmp/cmake/consumer"
"$tmp/cmake/consumer_c"

# The tools and the Python package with what they depend on alone: the
# Python package loads libglsurface.so.0 (the unversioned link is -dev's).
echo "== tools from libglsurface0 and glsurface-tools in an empty root"
root=$tmp/runtime
mkdir "$root"
for d in "$lib" "$tools" "$py"; do dpkg -x "$d" "$root"; done
export LD_LIBRARY_PATH=$root$libdir
"$root/usr/bin/glsurface-example-table" "$tmp/table.bin" --size 320x120
"$root/usr/bin/glsurface-dump" "$tmp/table.bin" >"$tmp/dump.txt"
head -3 "$tmp/dump.txt"
"$root/usr/bin/glsurface-render" "$tmp/table.bin" --size 320x120 -o "$tmp/table.png"
test -s "$tmp/table.png"
"$root/usr/bin/glsurface-render" "$tmp/table.bin" --size 320x120 --probe 1,1
for t in "$root"/usr/bin/*; do
  [ "$("$t" --version)" = "$(basename "$t") $version" ] || fail "$(basename "$t") --version: $("$t" --version)"
done

echo "== the Python package from python3-glsurface and libglsurface0 in that root"
(cd "$tmp" && env -u GLSURFACE_LIBRARY PYTHONPATH="$root/usr/lib/python3/dist-packages" PYTHONDONTWRITEBYTECODE=1 \
  "$python" - "$root" "$version" <<'EOF'
import sys
import glsurface
root, version = sys.argv[1], sys.argv[2]
assert glsurface.__file__.startswith(root), glsurface.__file__
lib = glsurface.load_library()._name
print("library", lib)
assert lib.startswith(root + "/usr/lib/") and lib.endswith("/libglsurface.so.0"), "library not taken from the root"
assert glsurface.native_version() == version, glsurface.native_version()
w = glsurface.StreamWriter().rectangle(0, 0, 40, 10, 0x2468AC).text_box(0, 10, 40, 20, 0x000000, 14, "Hg")
image = glsurface.render_image(w, 40, 30, background=0xFFFFFF)
assert image.pixel(5, 5) == 0xFF2468AC, "%08X" % image.pixel(5, 5)
dark = sum(1 for y in range(10, 30) for x in range(40) if image.pixel(x, y) & 0xFF < 0x80)
print("text pixels", dark)
assert dark > 10, "no text drawn"
EOF
) || fail "the Python package from the root"

echo "== the Linux wheel in a fresh virtual environment, offline"
wheel=$out/glsurface-$version-py3-none-linux_$(uname -m).whl
test -f "$wheel" || fail "no $wheel: $(ls "$out")"
unzip -l "$wheel" | grep -s " glsurface/libglsurface.so\$" || fail "the wheel has no library inside"
! unzip -l "$wheel" | grep -s '\.dll$' || fail "the Linux wheel holds a DLL"
"$python" -m venv --system-site-packages "$tmp/venv"
"$tmp/venv/bin/python" -m pip install --no-index --no-deps --quiet "$wheel"
(cd "$tmp" && env -u GLSURFACE_LIBRARY -u PYTHONPATH -u LD_LIBRARY_PATH "$tmp/venv/bin/python" - "$tmp/venv" <<'EOF'
import sys
import glsurface
lib = glsurface.load_library()._name
print("library", lib)
assert lib.startswith(sys.argv[1]) and lib.endswith("/glsurface/libglsurface.so"), "not the wheel's library"
w = glsurface.StreamWriter().rectangle(0, 0, 40, 10, 0x2468AC).text_box(0, 10, 40, 20, 0x000000, 14, "Hg")
image = glsurface.render_image(w, 40, 30, background=0xFFFFFF)
array = image.to_numpy()
assert array.shape == (30, 40, 4), array.shape
assert tuple(array[5, 5]) == (0xAC, 0x68, 0x24, 0xFF), tuple(array[5, 5])
print("text pixels", int((array[10:, :, 0] < 0x80).sum()))
assert (array[10:, :, 0] < 0x80).sum() > 10, "no text drawn"
EOF
) || fail "the wheel"
echo "ok"
