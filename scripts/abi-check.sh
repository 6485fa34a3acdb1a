#!/usr/bin/env bash
# The binary interface of libglsurface.so against the stored description of
# the last release (abi/libglsurface-VERSION.abi), with libabigail's abidiff.
# Only the exports and the types of the public headers count: the library
# exports gpu_* alone (its version script), and the descriptions are made
# with --exported-interfaces-only and the headers in include/glsurface.
#   abi-check.sh OLD NEW     OLD, NEW: a built library or a description.
#                            Exit 0 when nothing changed or exports were only
#                            added (reported); 1 when an export was removed or
#                            changed; 2 when abidiff could not compare.
#   abi-check.sh --describe LIBRARY
#                            prints the description of LIBRARY (stable
#                            across checkouts and build folders), as stored:
#                            abi-check.sh --describe build/linux/lib/libglsurface.so > abi/libglsurface-0.2.0.abi
# Needs a library built with debug information (the linux preset is
# RelWithDebInfo) and abigail-tools.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
headers=$root/include/glsurface
if ! command -v abidiff >/dev/null || ! command -v abidw >/dev/null; then
  echo "abi-check.sh: abidiff and abidw are not installed (Debian: abigail-tools)" >&2
  exit 2
fi

if [ "${1:-}" = "--describe" ] && [ $# -eq 2 ]; then
  # Compilation units are named by their path in the source tree, not where
  # this checkout lies.
  description=$(abidw --no-corpus-path --no-comp-dir-path --no-show-locs --no-elf-needed --exported-interfaces-only \
                      --type-id-style hash --headers-dir "$headers" "$2")
  if ! grep -q "<function-decl name='gpu_" <<<"$description"; then
    echo "abi-check.sh: no exported function with debug information in $2 (build with -g)" >&2
    exit 2
  fi
  sed "s|path='$root/|path='|" <<<"$description"
  exit 0
fi
if [ $# -ne 2 ] || [ "${1#-}" != "$1" ]; then
  echo "usage: abi-check.sh OLD NEW | --describe LIBRARY" >&2
  exit 2
fi
old=$1
new=$2
options=(--exported-interfaces-only --no-corpus-path --fail-no-debug-info)
is_library() { [ "$(head -c 4 "$1" | od -An -c | tr -d ' ')" = '177ELF' ]; }
is_library "$old" && options+=(--hd1 "$headers")
is_library "$new" && options+=(--hd2 "$headers")

# abidiff's exit status is a bit set: 1 error, 2 usage error, 4 a change,
# 8 an incompatible change (a removed export, for one).
compare() {
  status=0
  report=$(abidiff "${options[@]}" "$@" "$old" "$new") || status=$?
}
compare
if (( status & 3 )); then
  echo "$report"
  echo "abi-check.sh: abidiff could not compare $old and $new (status $status)" >&2
  exit 2
fi
if (( status == 0 )); then
  echo "ABI: no change from $(basename "$old")"
  exit 0
fi
echo "$report"
if (( status & 8 )); then
  echo "ABI: INCOMPATIBLE with $(basename "$old"): an export was removed or changed"
  exit 1
fi
# A change: only added exports, or a changed one too? Without the added
# symbols nothing may be left.
added=$report
compare --no-added-syms
if (( status != 0 )); then
  echo "ABI: CHANGED from $(basename "$old"): an export's signature or types differ"
  exit 1
fi
echo "ABI: compatible with $(basename "$old"): $(grep -cE '^  \[A\]' <<<"$added") export(s) added, none removed or changed"
