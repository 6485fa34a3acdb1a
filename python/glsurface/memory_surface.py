"""A surface with no window: frames drawn in memory for the host to read,
for programs without an X11 or Win32 parent window (a Wayland toolkit, a
texture, images made on a server)."""
from __future__ import annotations

import ctypes
import weakref
from typing import Any, NamedTuple, Optional

from . import _checks
from ._library import library
from .image import _function, _last_error
from .surface import GlsurfaceError, Stream, SurfaceDetachedError, _StreamArgument

MAX_SIDE = 32767
"""The largest width and height of a memory surface."""

_DAMAGE_NONE, _DAMAGE_CHANGED = 0, 1


class Rect(NamedTuple):
    """Pixels [x, x + width) by [y, y + height) of a frame, row 0 at the top."""
    x: int
    y: int
    width: int
    height: int


class _GlsRect(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int32), ("y", ctypes.c_int32), ("width", ctypes.c_int32),
                ("height", ctypes.c_int32)]


def _side(name: str, value: Any) -> int:
    value = _checks.integer(name, value)
    if not 1 <= value <= MAX_SIDE:
        raise ValueError("%s must lie in 1..%d pixels, not %d" % (name, MAX_SIDE, value))
    return value


def _release(detach: Any, handle: int) -> None:
    detach(handle)


class MemorySurface:
    """A `width` by `height` surface whose frames stay in memory: render()
    draws a frame (only what changed since the last one is drawn again),
    damage says what changed, and the frame is read without a copy as a
    NumPy array or copied into a Pillow image.

    The arrays of frame_array() and damage_array() are views of the
    library's memory: valid until the next render(), resize() or close() of
    this surface; copy them (numpy.array(view)) to keep them longer."""

    def __init__(self, width: int, height: int) -> None:
        width, height = _side("width", width), _side("height", height)
        attach = _function("gpu_attach_memory")
        self._pixels = _function("gpu_frame_pixels")
        self._damage = _function("gpu_frame_damage")
        self._lib = library()
        handle = attach(width, height)
        if not handle:
            raise GlsurfaceError("gpu_attach_memory failed: %s" % _last_error())
        self._handle: Optional[int] = handle
        self._width, self._height = width, height
        self._finalizer = weakref.finalize(self, _release, self._lib.gpu_detach, handle)

    @property
    def width(self) -> int:
        """The frame's width in pixels."""
        return self._width

    @property
    def height(self) -> int:
        """The frame's height in pixels."""
        return self._height

    @property
    def closed(self) -> bool:
        """True once the surface is closed."""
        return self._handle is None

    def _live_handle(self) -> int:
        if self._handle is None:
            raise SurfaceDetachedError("this surface was closed and takes no more calls")
        return self._handle

    def render(self, stream: Stream, background: int = 0xFFFFFF, power_of_two_text: bool = False) -> Optional[Rect]:
        """Draws one frame from a StreamWriter or bytes-like stream over
        `background` (0xRRGGBB; negative is white) and returns what it changed
        (as `damage`): a Rect, or None when no pixel changed."""
        handle = self._live_handle()
        colour = _checks.colour("background", background)
        with _StreamArgument(stream) as s:
            self._lib.gpu_render(handle, s.pointer, s.length, colour, 1 if power_of_two_text else 0)
        return self.damage

    def resize(self, width: int, height: int) -> None:
        """Resizes the surface; the next frame is drawn whole at the new size,
        and until then there is no frame to read."""
        width, height = _side("width", width), _side("height", height)
        self._lib.gpu_resize(self._live_handle(), width, height)
        self._width, self._height = width, height

    @property
    def damage(self) -> Optional[Rect]:
        """What the last render changed: a Rect (whole rows; the whole frame
        for the first frame and the first after a resize), or None when it
        changed nothing. GlsurfaceError when there is no frame to read."""
        rect = _GlsRect()
        code = self._damage(self._live_handle(), ctypes.byref(rect))
        if code == _DAMAGE_NONE:
            return None
        if code != _DAMAGE_CHANGED:
            raise GlsurfaceError("gpu_frame_damage failed: %s" % _last_error())
        return Rect(rect.x, rect.y, rect.width, rect.height)

    def _frame(self) -> Any:
        """The frame as a ctypes byte array over the library's memory, and its stride."""
        stride = ctypes.c_int32(0)
        address = self._pixels(self._live_handle(), ctypes.byref(stride))
        if not address:
            raise GlsurfaceError("gpu_frame_pixels failed: %s" % _last_error())
        return (ctypes.c_ubyte * (stride.value * self._height)).from_address(address), stride.value

    def frame_array(self) -> Any:
        """The last frame as a read-only NumPy view without a copy, shape
        (height, width, 4), channels B, G, R, A (A = 255), top row first.
        Valid until the next render(), resize() or close(). Needs NumPy."""
        try:
            import numpy
        except ImportError:
            raise ImportError("MemorySurface.frame_array() needs NumPy (Debian: python3-numpy)") from None
        memory, stride = self._frame()
        rows = numpy.frombuffer(memory, dtype=numpy.uint8).reshape(self._height, stride)
        view = rows[:, :4 * self._width].reshape(self._height, self._width, 4)
        view.flags.writeable = False
        return view

    def damage_array(self) -> Any:
        """The part of frame_array() the last render changed (a view, valid as
        long), or None when it changed nothing."""
        rect = self.damage
        if rect is None:
            return None
        return self.frame_array()[rect.y:rect.y + rect.height, rect.x:rect.x + rect.width]

    def to_pil(self, rect: Optional[Rect] = None) -> Any:
        """The last frame, or the part `rect` of it, as a Pillow RGBA image (a
        copy, kept after the next render). Needs Pillow."""
        try:
            from PIL import Image as PilImage
        except ImportError:
            raise ImportError("MemorySurface.to_pil() needs Pillow (Debian: python3-pil)") from None
        memory, stride = self._frame()
        image = PilImage.frombuffer("RGBA", (self._width, self._height), bytes(memory), "raw", "BGRA", stride, 1)
        if rect is not None:
            image = image.crop((rect.x, rect.y, rect.x + rect.width, rect.y + rect.height))
        return image

    def damage_pil(self) -> Any:
        """The part of the last frame the last render changed as a Pillow RGBA
        image (a copy), or None when it changed nothing. Needs Pillow."""
        rect = self.damage
        return None if rect is None else self.to_pil(rect)

    def close(self) -> None:
        """Releases the surface and its frame; later calls raise
        SurfaceDetachedError. A second close does nothing."""
        if self._handle is not None:
            self._handle = None
            self._finalizer()

    def __enter__(self) -> "MemorySurface":
        return self

    def __exit__(self, *exc: Any) -> None:
        self.close()

    def __repr__(self) -> str:
        return "<glsurface.MemorySurface %dx%d%s>" % (self._width, self._height, " closed" if self.closed else "")
