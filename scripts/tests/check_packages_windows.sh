#!/usr/bin/env bash
# Makes the Windows packages (scripts/package.sh --platform windows) from a
# built Windows tree and uses them as a user would: the zip holds what its
# README lists; both import libraries name every export of the DLL; a C host
# built with mingw-w64 against the unpacked zip links with either import
# library, and a C++ and a C host through its CMake package; all run under
# Wine; the Python package and the wheel carry that DLL.
#   check_packages_windows.sh SOURCE_DIR WORK_DIR WINDOWS_BUILD_DIR TOOLCHAIN_FILE C_COMPILER
set -euo pipefail
source=$1
work=$2
build=$3
toolchain=$4
cc=$5
out=$work/out
here=$source/cmake/install-check
fail() { echo "FAIL: $*"; exit 1; }
version=$(sed -n 's/^project(glsurface VERSION \([0-9][0-9.]*\).*/\1/p' "$source/CMakeLists.txt")
cache_value() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
objdump=$(cache_value CMAKE_OBJDUMP)
nm=$(cache_value CMAKE_NM)
wine=(sh "$source/cmake/wine-run.sh")
tmp=$(mktemp -d /tmp/glsurface-packages-XXXXXX)
trap 'rm -rf "$tmp"' EXIT

rm -rf "$out"
bash "$source/scripts/package.sh" "$out" --platform windows --work "$work" --windows-build "$build"
name=glsurface-$version-windows-x64
zip=$out/$name.zip
test -f "$zip" || fail "no $zip"

echo "== contents"
unzip -q "$zip" -d "$tmp"
root=$tmp/$name
for f in bin/glsurface.dll bin/glsurface-example-table.exe bin/glsurface-table-snapshot.exe \
         lib/libglsurface.dll.a lib/glsurface.lib lib/glsurface.def lib/cmake/glsurface/glsurfaceConfig.cmake \
         include/glsurface/glsurface.h include/glsurface/stream_format.h include/glsurface/stream_writer.h \
         include/glsurface/stream_writer.hpp python/glsurface/__init__.py python/glsurface/glsurface.dll \
         LICENSE README.txt CHANGELOG.md; do
  test -f "$root/$f" || fail "the zip lacks $f"
done
cmp -s "$root/bin/glsurface.dll" "$root/python/glsurface/glsurface.dll" || fail "the Python package has another DLL"
! find "$root" -name '*.so*' -o -name __pycache__ | grep . || fail "the zip holds Linux files"
"$objdump" -h "$root/bin/glsurface.dll" | grep -s '\.debug' && fail "the DLL is not stripped"

echo "== exports and import libraries"
"$objdump" -p "$root/bin/glsurface.dll" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' |
  sed -n 's/.*\] \(gpu_[a-z_]*\)$/\1/p' | LC_ALL=C sort >"$tmp/dll.txt"
sed -n 's/^ *\(gpu_[a-z_]*\).*/\1/p' "$root/lib/glsurface.def" | LC_ALL=C sort >"$tmp/def.txt"
[ -s "$tmp/dll.txt" ] || fail "no exports read from the DLL"
diff "$tmp/dll.txt" "$tmp/def.txt" || fail "the .def and the DLL's exports differ"
for implib in libglsurface.dll.a glsurface.lib; do
  "$nm" "$root/lib/$implib" | sed -n 's/.* __imp_\(gpu_[a-z_]*\)$/\1/p' | LC_ALL=C sort -u >"$tmp/imp.txt"
  diff "$tmp/dll.txt" "$tmp/imp.txt" || fail "$implib does not import every export"
done
echo "$(wc -l <"$tmp/dll.txt") exports, in the .def and both import libraries"

echo "== a C host built with mingw-w64 against the zip, with each import library"
mkdir "$tmp/run"
cp "$root/bin/glsurface.dll" "$tmp/run/"
"$cc" -std=c99 -Wall -Werror -I"$root/include" "$here/consumer_c.c" -L"$root/lib" -lglsurface -static-libgcc \
  -o "$tmp/run/mingw.exe"
"$cc" -std=c99 -Wall -Werror -I"$root/include" "$here/consumer_c.c" "$root/lib/glsurface.lib" -static-libgcc \
  -o "$tmp/run/msvc-lib.exe"
for exe in mingw msvc-lib; do
  "$objdump" -p "$tmp/run/$exe.exe" | grep -s "DLL Name: glsurface.dll" || fail "$exe.exe does not import glsurface.dll"
  echo "$exe.exe: $("${wine[@]}" "$tmp/run/$exe.exe" | tr -d '\r')" || fail "$exe.exe"
done

echo "== C++ and C hosts through the zip's CMake package"
cmake -S "$here" -B "$tmp/cmake" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_PREFIX_PATH="$root" \
  >"$tmp/configure.log" || { cat "$tmp/configure.log"; fail "find_package"; }
grep -q "glsurface_DIR:PATH=$root/lib/cmake/glsurface" "$tmp/cmake/CMakeCache.txt" || fail "find_package found another"
cmake --build "$tmp/cmake" >"$tmp/build.log" || { cat "$tmp/build.log"; fail "CMake hosts"; }
cp "$tmp/cmake/consumer.exe" "$tmp/cmake/consumer_c.exe" "$tmp/run/"
"${wine[@]}" "$tmp/run/consumer.exe"
"${wine[@]}" "$tmp/run/consumer_c.exe"

echo "== tools from the zip"
[ "$("${wine[@]}" "$root/bin/glsurface-example-table.exe" --version | tr -d '\r')" = "glsurface-example-table $version" ] ||
  fail "glsurface-example-table --version"
(cd "$tmp/run" && "${wine[@]}" "$root/bin/glsurface-table-snapshot.exe" table.png --size 320x120)
test -s "$tmp/run/table.png" || fail "glsurface-table-snapshot.exe wrote no PNG"

echo "== the Windows wheel"
wheel=$out/glsurface-$version-py3-none-win_amd64.whl
test -f "$wheel" || fail "no $wheel: $(ls "$out")"
unzip -q "$wheel" -d "$tmp/wheel"
cmp -s "$tmp/wheel/glsurface/glsurface.dll" "$root/bin/glsurface.dll" || fail "the wheel has not the zip's DLL"
! find "$tmp/wheel" -name '*.so*' | grep . || fail "the Windows wheel holds a Linux library"
grep -qx "Tag: py3-none-win_amd64" "$tmp/wheel/glsurface-$version.dist-info/WHEEL" || fail "wheel tag"
grep -qx "Root-Is-Purelib: false" "$tmp/wheel/glsurface-$version.dist-info/WHEEL" || fail "the wheel says it is pure"
echo "ok"
