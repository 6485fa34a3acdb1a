#!/usr/bin/env bash
# Builds both platforms and runs every test: Linux, Linux with ASan/UBSan,
# the software renderer's tests with ThreadSanitizer, and Windows
# (cross-built, run under Wine). Installs what is missing first.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh all
# A Wine prefix takes a while to create on first use; make it once up front.
if [ ! -f "${WINEPREFIX:-$HOME/.wine}/system.reg" ]; then
  echo "creating the Wine prefix"
  # wineboot is not on the PATH (Debian keeps Wine's loader in its own
  # folder): wine-run.sh finds the loader. The prefix is written when the
  # wineserver exits, so wait for that before the display goes.
  bash scripts/with-display.sh sh -c 'sh cmake/wine-run.sh wineboot -i; /usr/lib/wine/wineserver -w' >/dev/null 2>&1 || true
fi
run_preset() {
  cmake --preset "$1" >/dev/null
  cmake --build --preset "$1" -j"$(nproc)"
  ctest --preset "$1"
}
presets=("${@:-linux linux-asan linux-tsan windows}")
for p in ${presets[*]}; do
  echo "=== $p"
  bash scripts/with-display.sh bash -c "$(declare -f run_preset); run_preset $p"
done
# Fuzzing, after the presets: each target for a fixed time (FUZZ_SECONDS, 60
# by default) with clang, apart from the gcc builds above.
if [ "${presets[*]}" = "linux linux-asan linux-tsan windows" ]; then
  for t in stream render frames; do
    echo "=== fuzz $t"
    bash fuzz/run.sh "$t" "${FUZZ_SECONDS:-60}"
  done
fi
