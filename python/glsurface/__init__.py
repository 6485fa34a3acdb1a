"""glsurface for Python: a fast drawing surface for views made of many small
boxes of text, driven by one binary command stream per frame.

    from glsurface import StreamWriter, Surface, probe_pixel
    w = StreamWriter().rectangle(0, 0, 100, 24, 0xF0F0F0).text_box(0, 0, 100, 24, 0x202020, 13, 0, "Hi")
    with Surface(window_id, 800, 600) as s:
        s.render(w)

The native library is found through GLSURFACE_LIBRARY, beside the package,
the installed prefix, the source tree's build, or the system loader.
"""
from ._library import LibraryNotFoundError, candidate_paths, load_library
from .stream_writer import MAX_COUNT, NO_COLOUR, TEXT_BOLD, TEXT_CENTRED, StreamWriter
from .surface import GlsurfaceError, PROBE_FAILED, Surface, SurfaceDetachedError, probe_pixel

__all__ = [
    "StreamWriter", "Surface", "probe_pixel", "GlsurfaceError", "SurfaceDetachedError", "LibraryNotFoundError",
    "load_library", "candidate_paths", "TEXT_BOLD", "TEXT_CENTRED", "NO_COLOUR", "MAX_COUNT", "PROBE_FAILED",
]
