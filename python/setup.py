"""Build hook for `pip install ./python`: everything else is in pyproject.toml.

With GLSURFACE_BUNDLE_LIBRARY naming a built native library (for example
build/linux/lib/libglsurface.so), the package is built with a copy of it
inside, where the package looks first, and the wheel is tagged for the
library's platform: any Python 3 (the binding is ctypes, no extension
module), no Python ABI, and this machine's platform (linux_x86_64) for a .so
or win_amd64 for an x64 DLL, which can be bundled on any machine. Without it
the package is pure Python and finds the library at run time
(GLSURFACE_LIBRARY, an installed prefix, the system loader).
"""
import os
import shutil

from setuptools import setup
from setuptools.command.build_py import build_py
from setuptools.dist import Distribution

try:  # setuptools 70.1 and later have their own
    from setuptools.command.bdist_wheel import bdist_wheel
except ImportError:
    try:
        from wheel.bdist_wheel import bdist_wheel
    except ImportError:  # no wheel package: nothing to tag
        bdist_wheel = None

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


# The platform tags of a DLL's machine field (PE header).
DLL_PLATFORMS = {0x8664: "win_amd64", 0x014C: "win32", 0xAA64: "win_arm64"}


def dll_platform(path):
    with open(path, "rb") as f:
        data = f.read(4096)
    pe = int.from_bytes(data[0x3C:0x40], "little")
    if data[:2] != b"MZ" or data[pe:pe + 4] != b"PE\0\0":
        raise SystemExit("%s: not a DLL" % path)
    machine = int.from_bytes(data[pe + 4:pe + 6], "little")
    if machine not in DLL_PLATFORMS:
        raise SystemExit("%s: machine 0x%04X has no wheel platform here" % (path, machine))
    return DLL_PLATFORMS[machine]


commands = {"build_py": BuildPy}
if bdist_wheel is not None:
    class BdistWheel(bdist_wheel):
        def get_tag(self):
            python, abi, platform = super().get_tag()
            if not BUNDLE:
                return python, abi, platform
            if BUNDLE.lower().endswith(".dll"):
                platform = dll_platform(BUNDLE)
            return "py3", "none", platform

    commands["bdist_wheel"] = BdistWheel


class PlatformDistribution(Distribution):
    """A package holding a native library is not pure Python."""

    def has_ext_modules(self):
        return bool(BUNDLE)


setup(cmdclass=commands, distclass=PlatformDistribution)
