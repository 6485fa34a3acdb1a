#!/usr/bin/env bash
# The main job: installs what it needs, builds the library and tools (in
# build/demo, without tests), writes the command stream of a table frame and
# renders it headless to a PNG (no display needed).
# With --window, opens the Tk table demo instead; that needs an X display.
set -euo pipefail
cd "$(dirname "$0")/.."
window=0
case "${1:-}" in
  "") ;;
  --window) window=1 ;;
  *) echo "usage: bash scripts/demo.sh [--window]" >&2; exit 2 ;;
esac
if [ $window = 1 ] && [ -z "${DISPLAY:-}" ]; then
  echo "demo.sh --window: no X display (DISPLAY is not set); run it in a desktop session, or without --window for the PNG" >&2
  exit 1
fi
bash scripts/install-deps.sh demo
build=build/demo
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGLSURFACE_BUILD_TESTS=OFF -DGLSURFACE_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target glsurface glsurface-render glsurface-example-table
if [ $window = 1 ]; then
  GLSURFACE_LIBRARY="$PWD/$build/lib/libglsurface.so" PYTHONPATH="$PWD/python" exec python3 -m glsurface.demo
fi
out="$PWD/out"
mkdir -p "$out"
"$build/bin/glsurface-example-table" "$out/table.bin" --size 1280x720
"$build/bin/glsurface-render" "$out/table.bin" -o "$out/table.png" --size 1280x720
echo "rendered a 1280x720 table frame: $out/table.png"
