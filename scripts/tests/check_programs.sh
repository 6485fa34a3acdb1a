#!/usr/bin/env bash
# Every program answers alike: --help prints its usage and exit codes,
# --version prints "NAME VERSION", both exit 0 and write nothing to standard
# error; either wins wherever it stands among other arguments; an unknown
# option exits 2 with a message on standard error.
#   check_programs.sh VERSION [--runner COMMAND] PROGRAM...
# COMMAND (Wine for the Windows build) runs each program.
set -euo pipefail
version=$1
shift
runner=()
if [ "${1:-}" = "--runner" ]; then
  [ -n "$2" ] && runner=("$2")
  shift 2
fi
work=$(mktemp -d /tmp/glsurface-programs-XXXXXX)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }

run() {  # run PROGRAM ARGS...: sets rc; standard output and error in $work/out, $work/err without CRs
  rc=0
  "${runner[@]}" "$@" >"$work/out.raw" 2>"$work/err.raw" </dev/null || rc=$?
  tr -d '\r' <"$work/out.raw" >"$work/out"
  tr -d '\r' <"$work/err.raw" >"$work/err"
}

for program in "$@"; do
  name=$(basename "$program" .exe)
  echo "== $name"
  for args in "--help" "-h" "--size --help" "--renderer --help"; do
    # shellcheck disable=SC2086
    run "$program" $args
    [ $rc -eq 0 ] || fail "$name $args: exit $rc: $(cat "$work/err")"
    [ ! -s "$work/err" ] || fail "$name $args wrote to standard error: $(cat "$work/err")"
    grep -q "^usage: $name" "$work/out" || fail "$name $args: no usage line: $(head -3 "$work/out")"
    grep -q "^exit codes:" "$work/out" || fail "$name $args: no exit codes listed"
    grep -Eq "^  0 " "$work/out" && grep -Eq "(^|  )2 bad arguments" "$work/out" ||
      fail "$name $args: exit codes 0 and 2 not described"
  done
  sed -n '/^exit codes:/,$p' "$work/out" | tail -n +2
  for args in "--version" "--frames x --version"; do
    # shellcheck disable=SC2086
    run "$program" $args
    [ $rc -eq 0 ] || fail "$name $args: exit $rc"
    [ "$(cat "$work/out")" = "$name $version" ] || fail "$name $args printed '$(cat "$work/out")', wanted '$name $version'"
    [ ! -s "$work/err" ] || fail "$name $args wrote to standard error: $(cat "$work/err")"
  done
  cat "$work/out"
  run "$program" --no-such-option
  [ $rc -eq 2 ] || fail "$name --no-such-option: exit $rc, wanted 2"
  [ -s "$work/err" ] || fail "$name --no-such-option: nothing on standard error"
done
[ $failed -eq 0 ] || exit 1
echo "ok: $# programs"
