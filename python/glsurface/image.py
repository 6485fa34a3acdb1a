"""Offscreen frames as images, text measurement and the library's version:
wrappers of functions that only newer libraries export. The package imports
and its other calls work without them; these raise MissingFunctionError when
the loaded library lacks the function."""
from __future__ import annotations

import ctypes
from typing import Any

from . import _checks
from ._checks import TEXT_BOLD, TEXT_CENTRED, TEXT_SHAPED
from ._library import library
from .surface import GlsurfaceError, Stream, _StreamArgument


class MissingFunctionError(GlsurfaceError):
    """The loaded library is older than the call needs."""


def _function(name: str) -> Any:
    lib = library()
    if name not in lib.glsurface_optional:
        raise MissingFunctionError("the loaded glsurface library (%s) has no %s; this call needs a newer library"
                                   % (lib._name, name))
    return getattr(lib, name)


def _last_error() -> str:
    lib = library()
    if "gpu_last_error" not in lib.glsurface_optional:
        return "no details"
    text = lib.gpu_last_error()
    return text.decode("utf-8", "replace") if text else "no details"


class Image:
    """A rendered frame: `width` by `height` pixels, `data` the rows top first,
    4 bytes a pixel in the order B, G, R, A."""

    def __init__(self, width: int, height: int, data: bytes) -> None:
        if len(data) != 4 * width * height:
            raise ValueError("%d bytes do not make a %dx%d image" % (len(data), width, height))
        self.width = width
        self.height = height
        self.data = bytes(data)

    def pixel(self, x: int, y: int) -> int:
        """Pixel (x, y), 0 at the top, as 0xAARRGGBB (as probe_pixel returns it)."""
        x, y = _checks.integer("x", x), _checks.integer("y", y)
        if not (0 <= x < self.width and 0 <= y < self.height):
            raise ValueError("pixel (%d, %d) lies outside the %dx%d image" % (x, y, self.width, self.height))
        i = 4 * (y * self.width + x)
        b, g, r, a = self.data[i:i + 4]
        return (a << 24) | (r << 16) | (g << 8) | b

    def to_pil(self) -> Any:
        """The image as a Pillow RGBA image (a copy); needs Pillow."""
        try:
            from PIL import Image as PilImage
        except ImportError:
            raise ImportError("Image.to_pil() needs Pillow (Debian: python3-pil)") from None
        return PilImage.frombytes("RGBA", (self.width, self.height), self.data, "raw", "BGRA")

    def to_numpy(self) -> Any:
        """A read-only NumPy view of the data, shape (height, width, 4), channels
        B, G, R, A; needs NumPy."""
        try:
            import numpy
        except ImportError:
            raise ImportError("Image.to_numpy() needs NumPy (Debian: python3-numpy)") from None
        return numpy.frombuffer(self.data, dtype=numpy.uint8).reshape(self.height, self.width, 4)

    def __repr__(self) -> str:
        return "<glsurface.Image %dx%d>" % (self.width, self.height)


def render_image(stream: Stream, width: int, height: int, background: int = 0xFFFFFF,
                 power_of_two_text: bool = False) -> Image:
    """Renders `stream` offscreen into a `width` by `height` pixel image over
    `background` (0xRRGGBB; negative is white). Raises GlsurfaceError with the
    library's reason when it cannot render, MissingFunctionError when the
    loaded library has no gpu_render_image."""
    width, height = _checks.size("width", width), _checks.size("height", height)
    colour = _checks.colour("background", background)
    stride = 4 * width
    if stride > _checks.INT32_MAX:
        raise ValueError("width %d is too wide for one image row" % width)
    with _StreamArgument(stream) as s:
        render = _function("gpu_render_image")
        pixels = bytearray(stride * height)
        target = (ctypes.c_ubyte * len(pixels)).from_buffer(pixels)
        code = render(s.pointer, s.length, width, height, colour, 1 if power_of_two_text else 0,
                      ctypes.addressof(target), stride)
    del target
    if code < 0:
        raise GlsurfaceError("gpu_render_image failed (%d): %s" % (code, _last_error()))
    return Image(width, height, bytes(pixels))


def measure_text(text: str, font_size: float, flags: int = 0) -> float:
    """The width in pixels of a single-line `text` at `font_size` pixels;
    `flags` TEXT_BOLD, TEXT_SHAPED (measured as a shaped text box lays it
    out; TEXT_CENTRED is accepted and changes nothing).
    MissingFunctionError when the loaded library has no gpu_measure_text."""
    if not isinstance(text, str):
        raise TypeError("text must be a str, not %s" % type(text).__name__)
    size = _checks.coordinate("font_size", font_size)
    flag_bits = _checks.flags("flags", flags, TEXT_BOLD | TEXT_CENTRED | TEXT_SHAPED)
    measure = _function("gpu_measure_text")
    data = text.encode("utf-16-le", "surrogatepass")
    count = len(data) // 2
    if count > _checks.INT32_MAX:
        raise ValueError("text too long to measure")
    return float(measure(data, count, size, flag_bits))


def native_version() -> str:
    """The loaded library's version, such as "0.2.0". MissingFunctionError
    when the loaded library has no gpu_version."""
    text = _function("gpu_version")()
    return text.decode("utf-8", "replace") if text else ""
