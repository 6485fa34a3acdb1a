#!/usr/bin/env bash
# The main job: builds the library and tools, writes the command stream of a
# table frame and renders it headless to a PNG (no display needed).
# With --window and a display, opens the Tk table demo instead.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset linux >/dev/null
cmake --build --preset linux -j"$(nproc)" --target glsurface glsurface-render glsurface-example-table
if [ "${1:-}" = "--window" ] && [ -n "${DISPLAY:-}" ]; then
  GLSURFACE_LIBRARY="$PWD/build/linux/lib/libglsurface.so" PYTHONPATH="$PWD/python" exec python3 -m glsurface.demo
fi
out="$PWD/out"
mkdir -p "$out"
build/linux/bin/glsurface-example-table "$out/table.bin" --size 1280x720
build/linux/bin/glsurface-render "$out/table.bin" -o "$out/table.png" --size 1280x720
echo "rendered a 1280x720 table frame: $out/table.png"
