#!/usr/bin/env bash
# Renders the README's table pictures with glsurface-table-snapshot:
# docs/table-linux.png from the linux build, docs/table-windows.png from the
# windows build under Wine (on an X display: Wine draws through X), which
# writes PNGs uncompressed (no libpng there), so that one is recompressed
# afterwards with the same pixels.
#   bash scripts/table-snapshots.sh     (after building both presets)
set -euo pipefail
cd "$(dirname "$0")/.."
for program in build/linux/bin/glsurface-table-snapshot build/windows/bin/glsurface-table-snapshot.exe; do
  [ -f "$program" ] || { echo "table-snapshots.sh: no $program: build the linux and windows presets first" >&2; exit 1; }
done
build/linux/bin/glsurface-table-snapshot docs/table-linux.png
bash scripts/with-display.sh sh cmake/wine-run.sh build/windows/bin/glsurface-table-snapshot.exe docs/table-windows.png
python3 scripts/recompress-png.py docs/table-windows.png
