#!/usr/bin/env bash
# Runs a command with an X display: the current one if DISPLAY works,
# otherwise a private Xvfb, stopped afterwards. Xvfb picks its own free
# display number (-displayfd), so runs started at the same moment on one
# machine never end up sharing, and losing, one server.
set -euo pipefail
if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  exec "$@"
fi
number=$(mktemp /tmp/glsurface-xvfb-XXXXXX)
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$number" >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true; wait $xvfb 2>/dev/null || true; rm -f "$number"' EXIT
# The number is written once the server accepts connections.
for _ in $(seq 100); do
  [ -s "$number" ] && break
  kill -0 $xvfb 2>/dev/null || { echo "with-display.sh: Xvfb did not start" >&2; exit 1; }
  sleep 0.1
done
[ -s "$number" ] || { echo "with-display.sh: Xvfb gave no display number" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$number")"
"$@"
