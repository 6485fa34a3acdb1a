#!/usr/bin/env bash
# Installs the package with pip into a fresh virtual environment that sees
# the system's setuptools and wheel (--system-site-packages), without build
# isolation, so no package index is needed; then uses it from outside the
# source tree. Three installs of one copy of the source:
#   1. plain: the library comes from GLSURFACE_LIBRARY;
#   2. GLSURFACE_BUNDLE_LIBRARY set: the library is inside the package;
#   3. plain again: the earlier bundled library does not come along.
#   check_pip_install.sh PYTHON PACKAGE_SOURCE LIBRARY
set -euo pipefail
source=$2
library=$3
work=$(mktemp -d /tmp/glsurface-pip-XXXXXX)
trap 'rm -rf "$work"' EXIT

# The interpreter given, else Debian's, whichever has what the build needs.
python=""
for candidate in "$1" /usr/bin/python3; do
  if [ -x "$candidate" ] && "$candidate" -c 'import setuptools, wheel, venv, ensurepip' 2>/dev/null; then
    python=$candidate
    break
  fi
done
if [ -z "$python" ]; then
  echo "no python3 with setuptools, wheel and venv (Debian: python3-setuptools python3-wheel python3-venv)"
  exit 1
fi
echo "== python: $python ($("$python" --version))"

mkdir "$work/src" "$work/elsewhere"
(cd "$source" && tar --exclude=build --exclude='*.egg-info' --exclude=__pycache__ -cf - .) | tar -xf - -C "$work/src"
"$python" -m venv --system-site-packages "$work/venv"
pip_install() {
  "$work/venv/bin/python" -m pip install --no-build-isolation --no-index --force-reinstall --quiet "$work/src"
}
use() {  # runs Python in the environment, away from the source tree
  (cd "$work/elsewhere" && env -u PYTHONPATH -u GLSURFACE_LIBRARY "$@" "$work/venv/bin/python" -c '
import importlib.metadata, os, sys
import glsurface
package = os.path.dirname(glsurface.__file__)
assert package.startswith(sys.prefix), "imported from " + package
assert os.path.exists(os.path.join(package, "py.typed")), "py.typed not installed"
assert glsurface.__version__ == importlib.metadata.version("glsurface"), glsurface.__version__
lib = glsurface.load_library()._name
w = glsurface.StreamWriter().rectangle(0, 0, 4, 4, 0x2468AC)
pixel = glsurface.probe_pixel(w, 4, 4, 1, 1)
print("%s: library %s, probe %08X" % (glsurface.__version__, lib, pixel))
assert pixel == 0xFF2468AC
bundled = os.path.join(package, "libglsurface.so")
print("bundled" if os.path.exists(bundled) else "not bundled")
')
}

echo "== pip install --no-build-isolation"
pip_install
use env GLSURFACE_LIBRARY="$library" | tee "$work/plain.txt"
grep -qx "not bundled" "$work/plain.txt"

echo "== GLSURFACE_BUNDLE_LIBRARY=... pip install --no-build-isolation"
GLSURFACE_BUNDLE_LIBRARY="$library" pip_install
use env | tee "$work/bundled.txt"
grep -q "library $work/venv/.*/glsurface/libglsurface.so" "$work/bundled.txt"

echo "== pip install --no-build-isolation again, without bundling"
pip_install
use env GLSURFACE_LIBRARY="$library" | tee "$work/again.txt"
grep -qx "not bundled" "$work/again.txt"
echo "ok"
