#!/usr/bin/env bash
# The main job: installs what it needs, builds the library and tools (in
# build/demo, without tests), writes the command stream of a table frame and
# renders it headless to a PNG (no display needed).
# With --window, opens the Tk table demo instead; that needs an X display.
# With --qt, installs Qt 6 and opens the Qt table host (examples/qt_table):
# a native child surface on X11, memory-surface frames on Wayland.
set -euo pipefail
cd "$(dirname "$0")/.."
window=0
qt=0
case "${1:-}" in
  "") ;;
  --window) window=1 ;;
  --qt) qt=1 ;;
  *) echo "usage: bash scripts/demo.sh [--window | --qt]" >&2; exit 2 ;;
esac
if [ $window = 1 ] && [ -z "${DISPLAY:-}" ]; then
  echo "demo.sh --window: no X display (DISPLAY is not set); run it in a desktop session, or without --window for the PNG" >&2
  exit 1
fi
if [ $qt = 1 ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "demo.sh --qt: no X display or Wayland session (DISPLAY and WAYLAND_DISPLAY are not set); run it in a desktop session" >&2
  exit 1
fi
bash scripts/install-deps.sh demo
[ $qt = 0 ] || bash scripts/install-deps.sh qt
build=build/demo
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGLSURFACE_BUILD_TESTS=OFF -DGLSURFACE_BUILD_BENCH=OFF >/dev/null
if [ $qt = 1 ]; then
  cmake --build "$build" -j"$(nproc)" --target glsurface-qt-table
  exec "$build/bin/glsurface-qt-table"
fi
cmake --build "$build" -j"$(nproc)" --target glsurface glsurface-render glsurface-example-table
if [ $window = 1 ]; then
  GLSURFACE_LIBRARY="$PWD/$build/lib/libglsurface.so" PYTHONPATH="$PWD/python" exec python3 -m glsurface.demo
fi
out="$PWD/out"
mkdir -p "$out"
"$build/bin/glsurface-example-table" "$out/table.bin" --size 1280x720
"$build/bin/glsurface-render" "$out/table.bin" -o "$out/table.png" --size 1280x720
echo "rendered a 1280x720 table frame: $out/table.png"
