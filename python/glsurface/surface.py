"""A drawing surface on a native window, and the offscreen one-pixel probe."""
from __future__ import annotations

import ctypes
import weakref
from typing import Any, Optional, Union

from . import _checks
from ._library import library
from .stream_writer import StreamWriter

PROBE_FAILED = 0xDEAD0001

_POINTER_MAX = (1 << (8 * ctypes.sizeof(ctypes.c_void_p))) - 1

Stream = Union[StreamWriter, bytes, bytearray, memoryview]
"""A StreamWriter or any bytes-like object (buffer protocol) holding a stream."""


class GlsurfaceError(RuntimeError):
    """A call into the library failed."""


class SurfaceDetachedError(GlsurfaceError):
    """The surface was closed; it takes no more calls."""


class _StreamArgument:
    """A stream as a pointer and length for one call; keeps the memory alive
    and, for a bytearray, releases the export afterwards so it can grow again.
    Only a StreamWriter or a bytes-like object is a stream: an int, a str or a
    list is refused rather than converted by bytes()."""

    def __init__(self, stream: Any) -> None:
        if isinstance(stream, StreamWriter):
            stream = stream.buffer()
        if isinstance(stream, bytearray):
            self.length = len(stream)
            self._view: Any = (ctypes.c_ubyte * self.length).from_buffer(stream) if self.length else None
            # addressof, not cast: a cast result forms a reference cycle that
            # would hold the export (and block the writer from growing) until
            # the next garbage collection.
            self.pointer: Any = ctypes.addressof(self._view) if self._view is not None else None
        else:
            if not isinstance(stream, bytes):
                try:
                    view = memoryview(stream)
                except TypeError:
                    raise TypeError("stream must be a StreamWriter or a bytes-like object, not %s"
                                    % type(stream).__name__) from None
                with view:
                    stream = view.tobytes()
            self.length = len(stream)
            self._view = stream
            self.pointer = ctypes.c_char_p(stream) if stream else None
        if self.length > _checks.INT32_MAX:
            raise ValueError("a stream holds at most 2 GiB")

    def __enter__(self) -> "_StreamArgument":
        return self

    def __exit__(self, *exc: Any) -> None:
        self._view = self.pointer = None


def _release(lib: Any, handle: int) -> None:
    lib.gpu_detach(handle)


class Surface:
    """A glsurface child window of `parent` (an X11 window id on Linux, an
    HWND on Windows), `width` by `height` pixels, at the parent's top left.

    Drive it from the thread that owns the parent window. Use it as a context
    manager or call close() when done; a surface that is dropped without
    close() is released when it is garbage-collected (on the thread that
    collects it, and not at interpreter exit, when the process's windows go
    anyway)."""

    def __init__(self, parent: int, width: int, height: int) -> None:
        self._lib = library()
        parent = _checks.integer("parent", parent)
        if not 0 <= parent <= _POINTER_MAX:
            raise ValueError("parent window %d is not a window id or handle" % parent)
        handle = self._lib.gpu_attach(parent, _checks.size("width", width), _checks.size("height", height))
        if not handle:
            raise GlsurfaceError("gpu_attach failed for parent window 0x%x" % parent)
        self._handle: Optional[int] = handle
        self._finalizer = weakref.finalize(self, _release, self._lib, handle)
        self._finalizer.atexit = False

    @property
    def detached(self) -> bool:
        """True once the surface is closed."""
        return self._handle is None

    closed = detached

    def _live_handle(self) -> int:
        if self._handle is None:
            raise SurfaceDetachedError("this surface was closed and takes no more calls")
        return self._handle

    def render(self, stream: Stream, background: int = 0xFFFFFF, power_of_two_text: bool = False) -> None:
        """Draws one frame from a StreamWriter or bytes-like stream over
        `background` (0xRRGGBB; negative is white) and presents it.
        `power_of_two_text` rasterises text at power-of-two pixel sizes."""
        handle = self._live_handle()
        colour = _checks.colour("background", background)
        with _StreamArgument(stream) as s:
            self._lib.gpu_render(handle, s.pointer, s.length, colour, 1 if power_of_two_text else 0)

    def resize(self, width: int, height: int) -> None:
        """Resizes the surface to `width` by `height` pixels; the next frame
        uses the new size."""
        self._lib.gpu_resize(self._live_handle(), _checks.size("width", width), _checks.size("height", height))

    def close(self) -> None:
        """Releases the surface; later calls raise SurfaceDetachedError. A
        second close does nothing."""
        if self._handle is not None:
            self._handle = None
            self._finalizer()

    detach = close

    def __enter__(self) -> "Surface":
        return self

    def __exit__(self, *exc: Any) -> None:
        self.close()


def probe_pixel(stream: Stream, width: int, height: int, x: int, y: int) -> int:
    """Renders `stream` offscreen over black in a `width` by `height` pixel
    frame and returns pixel (x, y), 0 at the top, as 0xAARRGGBB. Raises
    ValueError for a pixel outside the frame and GlsurfaceError when no
    offscreen surface can be made."""
    width, height = _checks.size("width", width), _checks.size("height", height)
    x, y = _checks.integer("x", x), _checks.integer("y", y)
    if not (0 <= x < width and 0 <= y < height):
        raise ValueError("probe (%d, %d) lies outside the %dx%d frame" % (x, y, width, height))
    lib = library()
    with _StreamArgument(stream) as s:
        pixel = lib.gpu_probe_pixel(s.pointer, s.length, width, height, x, y)
    if pixel == PROBE_FAILED:
        raise GlsurfaceError("no offscreen rendering surface could be made")
    return pixel
