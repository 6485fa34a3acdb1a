#!/usr/bin/env bash
# Instructions per glyph of the library's steady-state frame, counted by
# callgrind on Mesa's no-op driver (repeatable on a noisy machine). Only the
# calls of glsurface_bench_frame are collected: begin, pre-pass, layout,
# batching and flush, and the driver's CPU work behind them.
#   bench/callgrind.sh [BUILD_DIR] [FRAMES] [RENDERER] [shaped]
#       (defaults: build/linux, 20, opengl; RENDERER opengl or software: with
#       software the count includes the rasterising, which is the library's own;
#       it runs on one thread, as callgrind collects only the calling thread's)
set -euo pipefail
build="${1:-build/linux}"
frames="${2:-20}"
renderer="${3:-opengl}"
shaped=""
[ "${4:-}" = shaped ] && shaped="--shaped"  # every text of the frame shaped (bit 2)
bench="$build/bin/glsurface-bench"
[ -x "$bench" ] || { echo "no $bench: build the glsurface-bench target first" >&2; exit 1; }
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT

GLSURFACE_THREADS=1 GALLIUM_NOOP=1 valgrind --tool=callgrind --toggle-collect=glsurface_bench_frame \
  --callgrind-out-file="$out/callgrind.out" "$bench" --callgrind "$frames" --renderer "$renderer" $shaped >"$out/stdout" 2>"$out/stderr" || {
  cat "$out/stderr" >&2
  exit 1
}
glyphs="$(awk '$1 == "glyphs_per_frame" { print $2 }' "$out/stdout")"

# Self cost per object (the benchmark executable holds the library): cost
# lines right after a calls= line are the inclusive cost of that call and are
# not the caller's own.
python3 - "$out/callgrind.out" "$frames" "$glyphs" "$(basename "$bench")" <<'PY'
import re, sys
path, frames, glyphs, exe = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
names, by_object, obj, after_call, total = {}, {}, "?", False, 0
for line in open(path, errors="replace"):
    m = re.match(r"(c?ob)=(\(\d+\))?\s*(.*)", line.strip())
    if m:
        kind, key, name = m.groups()
        if key and name:
            names[key] = name
        if kind == "ob":
            obj = names.get(key, name) if key else name
        continue
    if line.startswith("calls="):
        after_call = True
        continue
    if line[:1].isdigit() or line[:1] in "+-*":
        fields = line.split()
        if len(fields) >= 2:
            cost = int(fields[1])
            if not after_call:
                by_object[obj] = by_object.get(obj, 0) + cost
                total += cost
        after_call = False
        continue
    if "=" in line and not line.startswith(("cfi=", "cfl=", "cfn=")):
        after_call = False
per_glyph = lambda n: n / (frames * glyphs)
ours = sum(v for k, v in by_object.items() if k.endswith("/" + exe))
print(f"frames {frames}, {glyphs} glyph quads per frame")
print(f"instructions per glyph, whole frame:      {per_glyph(total):8.1f}  (goal at most 200)")
print(f"instructions per glyph, library code:     {per_glyph(ours):8.1f}")
print("by object (instructions per glyph):")
for k, v in sorted(by_object.items(), key=lambda kv: -kv[1])[:8]:
    print(f"  {per_glyph(v):8.1f}  {k}")
PY
