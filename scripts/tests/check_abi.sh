#!/usr/bin/env bash
# The built library keeps the binary interface of the last release
# (scripts/abi-check.sh against abi/libglsurface-VERSION.abi), and the check
# itself tells the three cases apart on descriptions of this build edited
# by hand: an export removed fails, one changed fails, one added passes and
# is reported.
#   check_abi.sh SOURCE_DIR STORED_ABI LIBRARY
set -euo pipefail
source=$1
stored=$2
library=$3
check="bash $source/scripts/abi-check.sh"
work=$(mktemp -d /tmp/glsurface-abi-XXXXXX)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

echo "== $(basename "$library") against $(basename "$stored")"
$check "$stored" "$library" || fail "the library breaks the interface of $(basename "$stored")"

echo "== the check itself"
$check --describe "$library" >"$work/built.abi"
grep -q "<function-decl name='gpu_version'" "$work/built.abi" || fail "no gpu_version in the description"
grep -q "path='/" "$work/built.abi" && fail "the description names a folder of this machine"
# gpu_version removed
perl -0pe "s/\s*<elf-symbol name='gpu_version' [^>]*\/>//; s/\s*<function-decl name='gpu_version' .*?<\/function-decl>//s" \
  "$work/built.abi" >"$work/removed.abi"
# gpu_measure_text's fontSize (float) given the type of its count (int32_t)
perl -0pe "s/(<parameter type-id=')([^']*)(' name='count'\/>\s*<parameter type-id=')[^']*(' name='fontSize')/\$1\$2\$3\$2\$4/s" \
  "$work/built.abi" >"$work/changed.abi"
! cmp -s "$work/built.abi" "$work/removed.abi" && ! cmp -s "$work/built.abi" "$work/changed.abi" ||
  fail "the edits did not apply"
expect() {  # expect STATUS WORDS OLD NEW
  local status=0
  $check "$3" "$4" >"$work/out" 2>&1 || status=$?
  sed 's/^/    /' "$work/out"
  [ $status -eq "$1" ] || fail "$(basename "$3") to $(basename "$4"): exit $status, wanted $1"
  grep -q "$2" "$work/out" || fail "$(basename "$3") to $(basename "$4") does not say '$2'"
}
echo "-- an export removed"
expect 1 "INCOMPATIBLE" "$work/built.abi" "$work/removed.abi"
echo "-- an export's parameter changed"
expect 1 "CHANGED" "$work/built.abi" "$work/changed.abi"
echo "-- an export added"
expect 0 "1 export(s) added" "$work/removed.abi" "$work/built.abi"
expect 0 "gpu_version" "$work/removed.abi" "$library"
echo "-- nothing changed"
expect 0 "no change" "$work/built.abi" "$library"
echo "ok"
