#!/usr/bin/env bash
# Builds the fuzz targets with clang (apart from the gcc builds) and runs one
# of them for a fixed time on a working copy of its seed corpus.
#   fuzz/run.sh TARGET SECONDS [extra libFuzzer flags]
# TARGET: stream (reader and dump formatter), render (whole frames on a fresh
# offscreen surface each, the probe path) or frames (successive frames of one
# long-lived offscreen surface).
# Findings land in $FUZZ_WORK/<target>/ as crash-*, leak-*, timeout-* files.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
target="${1:?usage: fuzz/run.sh stream|render|frames SECONDS}"
seconds="${2:?usage: fuzz/run.sh stream|render|frames SECONDS}"
shift 2
# Inside this checkout by default, so two checkouts on one machine never share a build.
build="${FUZZ_BUILD_DIR:-$here/../build/fuzz}"
work="${FUZZ_WORK:-$here/../build/fuzz-work}"

cmake -S "$here" -B "$build" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build" --target "fuzz_$target" make_seeds -j"${FUZZ_JOBS:-2}" >/dev/null

# Mesa and fontconfig keep process-wide caches for the life of the process;
# leaks are looked for by the sanitizer test suite instead.
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"

# Committed seeds plus freshly generated ones, in a working corpus the run may grow.
seeds="$target"; [ "$target" = frames ] && seeds=render  # same input layout
mkdir -p "$work/$target/corpus"
"$build/make_seeds" "$work/seeds"
cp -n "$here/corpus/$seeds/"* "$work/seeds/$seeds/"* "$work/$target/corpus/" 2>/dev/null || true

cd "$work/$target"
exec "$build/fuzz_$target" -max_total_time="$seconds" -timeout=60 -rss_limit_mb=4096 \
  -max_len=140000 -print_final_stats=1 "$@" corpus
