"""Finds and loads the native glsurface library and declares its functions:
the five every library has, and newer ones where the loaded library has them."""
from __future__ import annotations

import ctypes
import ctypes.util
import os
import sys

_ENV = "GLSURFACE_LIBRARY"
_PACKAGE_DIR = os.path.dirname(os.path.abspath(__file__))

if sys.platform == "win32":
    _NAMES = ["glsurface.dll"]
else:
    _NAMES = ["libglsurface.so", "libglsurface.so.0"]


class LibraryNotFoundError(OSError):
    """No candidate library could be loaded; the message lists every one tried."""


def _install_candidates() -> list:
    """Where an installed package finds the library: the relative path written
    at install time, then the usual PREFIX/lib/python3/dist-packages layout."""
    folders = []
    try:
        from . import _install_layout  # written by `cmake --install`
        folders.append(os.path.normpath(os.path.join(_PACKAGE_DIR, _install_layout.LIBRARY_DIR)))
    except ImportError:
        pass
    folders.append(os.path.normpath(os.path.join(_PACKAGE_DIR, "..", "..", "..")))  # PREFIX/lib
    return folders


def _build_tree_candidates() -> list:
    """Run from the source tree (python/glsurface): the Linux preset's build."""
    source = os.path.normpath(os.path.join(_PACKAGE_DIR, "..", ".."))
    return [os.path.join(source, "build", "linux", "lib"), os.path.join(source, "build", "linux", "bin")]


def candidate_paths() -> list:
    """Every file path tried, in order (the system loader comes after these,
    unless GLSURFACE_LIBRARY is set)."""
    env = os.environ.get(_ENV)
    if env:
        return [env]  # an explicit choice: no silent fallback to another copy
    folders = [_PACKAGE_DIR, os.path.dirname(_PACKAGE_DIR)] + _install_candidates() + _build_tree_candidates()
    paths = []
    for folder in folders:
        for name in _NAMES:
            path = os.path.join(folder, name)
            if path not in paths:
                paths.append(path)
    return paths


# Functions only newer libraries export: (name, argument types, result type).
_OPTIONAL = (
    ("gpu_render_image", ["c_void_p", "c_int32", "c_int32", "c_int32", "c_int32", "c_int32", "c_void_p",
                          "c_int32"], "c_int32"),
    ("gpu_measure_text", ["c_void_p", "c_int32", "c_float", "c_int32"], "c_float"),
    ("gpu_version", [], "c_char_p"),
    ("gpu_last_error", [], "c_char_p"),
    ("gpu_attach_memory", ["c_int32", "c_int32"], "c_void_p"),
    ("gpu_frame_pixels", ["c_void_p", "c_void_p"], "c_void_p"),
    ("gpu_frame_damage", ["c_void_p", "c_void_p"], "c_int32"),
)


def _declare(lib):
    c = ctypes
    lib.gpu_attach.argtypes = [c.c_size_t, c.c_int32, c.c_int32]
    lib.gpu_attach.restype = c.c_void_p
    lib.gpu_detach.argtypes = [c.c_void_p]
    lib.gpu_detach.restype = None
    lib.gpu_resize.argtypes = [c.c_void_p, c.c_int32, c.c_int32]
    lib.gpu_resize.restype = None
    lib.gpu_render.argtypes = [c.c_void_p, c.c_void_p, c.c_int32, c.c_int32, c.c_int32]
    lib.gpu_render.restype = None
    lib.gpu_probe_pixel.argtypes = [c.c_void_p, c.c_int32, c.c_int32, c.c_int32, c.c_int32, c.c_int32]
    lib.gpu_probe_pixel.restype = c.c_uint32
    lib.glsurface_optional = set()
    for name, argtypes, restype in _OPTIONAL:
        try:
            function = getattr(lib, name)
        except AttributeError:
            continue
        function.argtypes = [getattr(c, t) for t in argtypes]
        function.restype = getattr(c, restype)
        lib.glsurface_optional.add(name)
    return lib


def _open(path):
    if sys.platform == "win32":
        return ctypes.WinDLL(path)
    return ctypes.CDLL(path)


def load_library() -> ctypes.CDLL:
    """Loads the library: GLSURFACE_LIBRARY when set; else beside the package,
    the installed prefix, the source tree's build; else the system loader."""
    tried = []
    for path in candidate_paths():
        if not os.path.exists(path):
            tried.append("%s: no such file" % path)
            continue
        try:
            return _declare(_open(path))
        except OSError as error:
            tried.append("%s: %s" % (path, error))
    if not os.environ.get(_ENV):
        name = ctypes.util.find_library("glsurface")
        if name:
            try:
                return _declare(_open(name))
            except OSError as error:
                tried.append("system loader (%s): %s" % (name, error))
        else:
            tried.append("system loader: no library named glsurface")
    raise LibraryNotFoundError(
        "cannot load the glsurface library; tried:\n  " + "\n  ".join(tried)
        + "\nSet %s to the full path of %s." % (_ENV, _NAMES[0]))


_library = None


def library() -> ctypes.CDLL:
    """The loaded library, loaded on first use."""
    global _library
    if _library is None:
        _library = load_library()
    return _library


def has_function(name: str) -> bool:
    """Whether the loaded library exports `name` (such as "gpu_render_image");
    loads the library if need be."""
    return name.startswith("gpu_") and hasattr(library(), name)
