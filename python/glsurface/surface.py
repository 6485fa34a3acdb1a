"""A drawing surface on a native window, and the offscreen one-pixel probe."""
import ctypes

from ._library import library
from .stream_writer import StreamWriter, colour_value

PROBE_FAILED = 0xDEAD0001

_INT32_MIN, _INT32_MAX = -0x80000000, 0x7FFFFFFF


class GlsurfaceError(RuntimeError):
    """A call into the library failed."""


class SurfaceDetachedError(GlsurfaceError):
    """The surface was detached; it takes no more calls."""


def _int32(name, value):
    value = int(value)
    if not _INT32_MIN <= value <= _INT32_MAX:
        raise ValueError("%s %d does not fit in 32 bits" % (name, value))
    return value


class _StreamArgument:
    """A stream as a pointer and length for one call; keeps the memory alive
    and, for a bytearray, releases the export afterwards so it can grow again."""

    def __init__(self, stream):
        if isinstance(stream, StreamWriter):
            stream = stream.buffer()
        if isinstance(stream, bytearray):
            self.length = len(stream)
            self._view = (ctypes.c_ubyte * self.length).from_buffer(stream) if self.length else None
            # addressof, not cast: a cast result forms a reference cycle that
            # would hold the export (and block the writer from growing) until
            # the next garbage collection.
            self.pointer = ctypes.addressof(self._view) if self._view is not None else None
        else:
            data = bytes(stream)
            self.length = len(data)
            self._view = data
            self.pointer = ctypes.c_char_p(data) if data else None
        if self.length > _INT32_MAX:
            raise ValueError("a stream holds at most 2 GiB")

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self._view = self.pointer = None


class Surface:
    """A glsurface child window of `parent` (an X11 window id on Linux, an
    HWND on Windows). Drive it from the thread that owns the parent window.
    Use it as a context manager, or call detach() when done."""

    def __init__(self, parent, width, height):
        self._lib = library()
        parent = int(parent)
        handle = self._lib.gpu_attach(parent, _int32("width", width), _int32("height", height))
        if not handle:
            raise GlsurfaceError("gpu_attach failed for parent window 0x%x" % parent)
        self._handle = handle

    @property
    def detached(self):
        return self._handle is None

    def _live_handle(self):
        if self._handle is None:
            raise SurfaceDetachedError("this surface was detached and takes no more calls")
        return self._handle

    def render(self, stream, background=0xFFFFFF, power_of_two_text=False):
        """Draws one frame from a StreamWriter or bytes-like stream over
        `background` (0xRRGGBB; negative is white) and presents it."""
        handle = self._live_handle()
        with _StreamArgument(stream) as s:
            self._lib.gpu_render(handle, s.pointer, s.length, colour_value(background),
                                 1 if power_of_two_text else 0)

    def resize(self, width, height):
        """The next frame uses the new size."""
        self._lib.gpu_resize(self._live_handle(), _int32("width", width), _int32("height", height))

    def detach(self):
        """Releases the surface; later calls raise SurfaceDetachedError. A
        second detach does nothing."""
        if self._handle is not None:
            handle, self._handle = self._handle, None
            self._lib.gpu_detach(handle)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.detach()


def probe_pixel(stream, width, height, x, y):
    """Renders `stream` offscreen over black and returns pixel (x, y), 0 at
    the top, as 0xAARRGGBB. Raises GlsurfaceError when no offscreen surface
    can be made."""
    lib = library()
    with _StreamArgument(stream) as s:
        pixel = lib.gpu_probe_pixel(s.pointer, s.length, _int32("width", width), _int32("height", height),
                                    _int32("x", x), _int32("y", y))
    if pixel == PROBE_FAILED:
        raise GlsurfaceError("no offscreen rendering surface could be made")
    return pixel
