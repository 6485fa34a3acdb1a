"""Build hook for `pip install ./python`: everything else is in pyproject.toml.

With GLSURFACE_BUNDLE_LIBRARY naming a built native library (for example
build/linux/lib/libglsurface.so), the package is built with a copy of it
inside, where the package looks first, and the wheel is tagged for this
platform. Without it the package is pure Python and finds the library at run
time (GLSURFACE_LIBRARY, an installed prefix, the system loader).
"""
import os
import shutil

from setuptools import setup
from setuptools.command.build_py import build_py
from setuptools.dist import Distribution

BUNDLE = os.environ.get("GLSURFACE_BUNDLE_LIBRARY", "")


LIBRARY_NAMES = ("libglsurface.so", "glsurface.dll")


class BuildPy(build_py):
    def run(self):
        super().run()
        package = os.path.join(self.build_lib, "glsurface")
        # An in-tree build folder may hold a library bundled by an earlier
        # build: it must not ride along into this one.
        for name in LIBRARY_NAMES:
            if os.path.exists(os.path.join(package, name)):
                os.remove(os.path.join(package, name))
        if not BUNDLE:
            return
        if not os.path.isfile(BUNDLE):
            raise SystemExit("GLSURFACE_BUNDLE_LIBRARY=%s: no such file" % BUNDLE)
        name = LIBRARY_NAMES[1] if BUNDLE.lower().endswith(".dll") else LIBRARY_NAMES[0]
        shutil.copyfile(BUNDLE, os.path.join(package, name))


class PlatformDistribution(Distribution):
    """A package holding a native library is not pure Python."""

    def has_ext_modules(self):
        return bool(BUNDLE)


setup(cmdclass={"build_py": BuildPy}, distclass=PlatformDistribution)
