"""glsurface for Python: a fast drawing surface for views made of many small
boxes of text, driven by one binary command stream per frame.

    from glsurface import StreamWriter, Surface, probe_pixel
    w = StreamWriter().rectangle(0, 0, 100, 24, 0xF0F0F0).text_box(0, 0, 100, 24, 0x202020, 13, "Hi")
    with Surface(window_id, 800, 600) as s:
        s.render(w)

Units: coordinates and sizes are pixels, font sizes are pixels, colours are
0xRRGGBB ints. The native library is found through GLSURFACE_LIBRARY, beside
the package, the installed prefix, the source tree's build, or the system
loader (see load_library).
"""
from ._library import LibraryNotFoundError, candidate_paths, has_function, load_library
from .image import Image, MissingFunctionError, measure_text, native_version, render_image
from .stream_writer import (MAX_COUNT, NO_COLOUR, TEXT_BOLD, TEXT_CENTRED, TEXT_LEFT_INSET, TEXT_RIGHT_INSET,
                            TEXT_SHAPED, StreamWriter)
from .surface import GlsurfaceError, PROBE_FAILED, Surface, SurfaceDetachedError, probe_pixel

__version__ = "0.2.0"

__all__ = [
    "StreamWriter", "Surface", "probe_pixel", "render_image", "measure_text", "native_version", "Image",
    "GlsurfaceError", "SurfaceDetachedError", "LibraryNotFoundError", "MissingFunctionError",
    "load_library", "candidate_paths", "has_function", "TEXT_BOLD", "TEXT_CENTRED", "TEXT_SHAPED", "NO_COLOUR", "MAX_COUNT",
    "TEXT_LEFT_INSET", "TEXT_RIGHT_INSET",
    "PROBE_FAILED", "__version__",
]
