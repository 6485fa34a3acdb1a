#!/usr/bin/env bash
# The set-up scripts' promises that can be checked without installing:
# demo.sh --window (and --qt) without a display says so in one line and fails before
# building anything; install-deps.sh installs for the demo only what the
# demo needs, and for the tests everything, Python packaging included;
# with-display.sh runs started together each get a server of their own.
#   check_scripts.sh SOURCE_DIR
set -euo pipefail
cd "$1"
work=$(mktemp -d /tmp/glsurface-scripts-XXXXXX)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

echo "== demo.sh --window without a display"
rc=0
env -u DISPLAY bash scripts/demo.sh --window >"$work/out" 2>"$work/err" || rc=$?
[ $rc -ne 0 ] || fail "exit code 0"
[ ! -s "$work/out" ] || fail "printed on stdout: $(cat "$work/out")"
[ "$(wc -l <"$work/err")" -eq 1 ] || fail "not one line: $(cat "$work/err")"
grep -q "no X display" "$work/err" || fail "does not say why: $(cat "$work/err")"
cat "$work/err"

echo "== demo.sh --qt without a display"
rc=0
env -u DISPLAY -u WAYLAND_DISPLAY bash scripts/demo.sh --qt >"$work/out" 2>"$work/err" || rc=$?
[ $rc -ne 0 ] && [ ! -s "$work/out" ] && [ "$(wc -l <"$work/err")" -eq 1 ] || fail "exit $rc: $(cat "$work/out" "$work/err")"
grep -q "no X display or Wayland session" "$work/err" || fail "does not say why: $(cat "$work/err")"
cat "$work/err"

echo "== demo.sh with an unknown option"
rc=0
bash scripts/demo.sh --windw >/dev/null 2>"$work/err" || rc=$?
[ $rc -eq 2 ] && grep -q usage "$work/err" || fail "exit $rc: $(cat "$work/err")"

echo "== install-deps.sh package sets"
bash scripts/install-deps.sh --list demo >"$work/demo"
bash scripts/install-deps.sh --list all >"$work/all"
bash scripts/install-deps.sh --list >"$work/default"
cmp -s "$work/all" "$work/default" || fail "the default is not 'all'"
for p in wine64 g++-mingw-w64-x86-64 valgrind clang libgtest-dev xvfb python3-pip; do
  ! grep -qx "$p" "$work/demo" || fail "the demo installs $p"
done
for p in cmake g++ libpng-dev libegl-dev libfreetype-dev fonts-dejavu-core python3-tk; do
  grep -qx "$p" "$work/demo" || fail "the demo lacks $p"
done
for p in $(cat "$work/demo") wine64 g++-mingw-w64-x86-64 xvfb libgtest-dev \
         python3-venv python3-pip python3-setuptools python3-wheel python3-pil python3-numpy abigail-tools \
         dpkg-dev lintian zip unzip; do
  grep -qx "$p" "$work/all" || fail "'all' lacks $p"
done
rc=0
bash scripts/install-deps.sh everything >/dev/null 2>&1 || rc=$?
[ $rc -eq 2 ] || fail "an unknown job gave exit $rc"
echo "== with-display.sh, three runs at once"
for i in 1 2 3; do
  env -u DISPLAY bash scripts/with-display.sh sh -c 'sleep 1; xdpyinfo >/dev/null && echo "$DISPLAY"' >"$work/display$i" &
done
wait
cat "$work"/display? | sort | tee "$work/displays"
[ "$(sort -u "$work/displays" | wc -l)" -eq 3 ] || fail "the runs did not get three working displays"
echo "ok"
