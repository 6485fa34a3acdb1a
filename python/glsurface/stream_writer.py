"""Builds the binary command stream of one frame, byte for byte as the C++
StreamWriter in glsurface/stream_writer.hpp does: little-endian, unaligned
records, each opening with an ASCII opcode.

Units: coordinates, sizes and widths are pixels (any real number a 32-bit
float holds), font sizes are pixels, colours are 0xRRGGBB ints."""
from __future__ import annotations

import struct
from typing import Any, Iterable, Sequence, Tuple, Union

from . import _checks
from ._checks import NO_COLOUR, TEXT_BOLD, TEXT_CENTRED, TEXT_SHAPED

MAX_COUNT = 65535    # the most code units or points one record holds

# The insets of a text box that is not centred, as fractions of its font
# size: its text starts TEXT_LEFT_INSET * font_size right of the box's left
# edge and may run to TEXT_RIGHT_INSET * font_size before its right edge. A
# text of measured width w (measure_text) ends at `right` in a box starting at
# right - font_size * (TEXT_RIGHT_INSET + TEXT_LEFT_INSET) - w.
TEXT_LEFT_INSET = 5 / 13
TEXT_RIGHT_INSET = 4 / 13

# The layout of glsurface/stream_format.h: the opcodes, and the fixed part of
# each record as a struct (its size; the count, where there is one, is its
# last field). tests/test_stream_writer.py compares them with the C header.
_OP_FLUSH, _OP_LINE, _OP_RECTANGLE, _OP_POLYGON, _OP_TEXT_BOX, _OP_CLIPPED_TEXT = b"FLRPTX"
_UNIT_SIZE = 2       # bytes of one UTF-16 code unit

Number = Union[int, float]
Text = Union[str, Sequence[int]]
"""A str (encoded to UTF-16, lone surrogates kept) or a sequence of UTF-16
code units (ints 0..0xFFFF)."""

_LINE = struct.Struct("<B4fif")
_RECTANGLE = struct.Struct("<B4fiif")
_POLYGON_HEAD = struct.Struct("<BiH")
_POINT = struct.Struct("<2f")
_TEXT_BOX_HEAD = struct.Struct("<B4fifBH")
_CLIPPED_HEAD = struct.Struct("<B5fifBH")

_TEXT_BOX_FLAGS = TEXT_BOLD | TEXT_CENTRED | TEXT_SHAPED
_CLIPPED_FLAGS = TEXT_BOLD | TEXT_SHAPED


def colour_value(colour: int) -> int:
    """A 0xRRGGBB colour as the signed 32-bit value the stream holds;
    0x80000000 to 0xFFFFFFFF are taken as their two's-complement values, so
    0xFFFFFFFF is -1. Raises TypeError for a non-int, ValueError outside 32 bits."""
    return _checks.colour("colour", colour)


def _units(text: Any) -> Tuple[bytes, int]:
    """UTF-16 code units as little-endian bytes and their count, cut to 65535
    as the C++ writer cuts them."""
    if isinstance(text, str):
        data = text.encode("utf-16-le", "surrogatepass")
    elif isinstance(text, (bytes, bytearray, memoryview)):
        raise TypeError("text must be a str (or a sequence of UTF-16 code units), not %s; "
                        "decode bytes first, for example data.decode('utf-8')" % type(text).__name__)
    elif not hasattr(text, "__iter__"):
        raise TypeError("text must be a str or a sequence of UTF-16 code units, not %s" % type(text).__name__)
    else:
        units = [_checks.integer("text code unit", u) for u in text]
        if any(not 0 <= u <= 0xFFFF for u in units):
            raise ValueError("text code units must lie in 0..0xFFFF")
        data = struct.pack("<%dH" % len(units), *units)
    count = min(len(data) // _UNIT_SIZE, MAX_COUNT)
    return data[:_UNIT_SIZE * count], count


def _pack(record: struct.Struct, names: Sequence[str], *values: Any) -> bytes:
    """Packs a record; when struct refuses a value, names the argument."""
    try:
        return record.pack(*values)
    except (struct.error, OverflowError, TypeError):
        for name, value in zip(names, values):
            if name:
                _checks.coordinate(name, value)
        raise


class StreamWriter:
    """Writes one frame's command stream; one call per record, chainable:
    ``w.rectangle(...).text_box(...)``.

    ``bytes(w)`` and ``w.data()`` copy the stream; ``w.buffer()`` is the
    writer's own bytearray (no copy; ``memoryview(w.buffer())`` views it), and
    on Python 3.12 and later ``memoryview(w)`` works directly. The writer
    cannot grow while such a view is alive. A record whose arguments are
    refused (TypeError, ValueError) writes nothing."""

    def __init__(self) -> None:
        self._bytes = bytearray()

    def flush(self) -> "StreamWriter":
        """Draws everything batched so far: within one flush all fill-only
        rectangles lie beneath all box texts."""
        self._bytes.append(_OP_FLUSH)
        return self

    def line(self, x1: Number, y1: Number, x2: Number, y2: Number, colour: int,
             line_width: Number) -> "StreamWriter":
        """A line from (x1, y1) to (x2, y2) in pixels, `line_width` pixels wide."""
        self._bytes += _pack(_LINE, ("", "x1", "y1", "x2", "y2", "", "line_width"),
                             _OP_LINE, x1, y1, x2, y2, _checks.colour("colour", colour), line_width)
        return self

    def rectangle(self, x: Number, y: Number, width: Number, height: Number, fill_colour: int,
                  border_colour: int = NO_COLOUR, border_width: Number = 1.0) -> "StreamWriter":
        """A rectangle in pixels; a negative fill or border colour (NO_COLOUR)
        means no fill or no border. `border_width` is in pixels."""
        self._bytes += _pack(_RECTANGLE, ("", "x", "y", "width", "height", "", "", "border_width"),
                             _OP_RECTANGLE, x, y, width, height, _checks.colour("fill_colour", fill_colour),
                             _checks.colour("border_colour", border_colour), border_width)
        return self

    def polygon(self, colour: int, points: Iterable[Tuple[Number, Number]]) -> "StreamWriter":
        """An even-odd filled polygon through `points`, (x, y) pairs in pixels;
        the outline closes by itself. More than 65535 points are cut to 65535."""
        colour_bits = _checks.colour("colour", colour)
        packed = bytearray()
        count = 0
        for index, point in enumerate(points):
            if count == MAX_COUNT:
                break
            try:
                x, y = point
            except (TypeError, ValueError):
                raise TypeError("points[%d] must be an (x, y) pair, not %r" % (index, point)) from None
            packed += _pack(_POINT, ("points[%d] x" % index, "points[%d] y" % index), x, y)
            count += 1
        self._bytes += _POLYGON_HEAD.pack(_OP_POLYGON, colour_bits, count) + packed
        return self

    def text_box(self, x: Number, y: Number, width: Number, height: Number, colour: int, font_size: Number,
                 text: Text, flags: int = 0) -> "StreamWriter":
        """A single-line text in a box of pixels: inset, shortened with an
        ellipsis if too wide. `font_size` is in pixels; `flags` TEXT_BOLD,
        TEXT_CENTRED, TEXT_SHAPED. More than 65535 code units are cut to 65535."""
        flag_bits = self._flags(flags, text, _TEXT_BOX_FLAGS)
        data, count = _units(text)
        self._bytes += _pack(_TEXT_BOX_HEAD, ("", "x", "y", "width", "height", "", "font_size"),
                             _OP_TEXT_BOX, x, y, width, height, _checks.colour("colour", colour), font_size,
                             flag_bits, count) + data
        return self

    def clipped_text(self, clip_x: Number, clip_y: Number, clip_width: Number, clip_height: Number,
                     text_x: Number, colour: int, font_size: Number, text: Text,
                     flags: int = 0) -> "StreamWriter":
        """A single-line text starting at `text_x`, clipped to the clip
        rectangle; all in pixels. `font_size` is in pixels; `flags` TEXT_BOLD,
        TEXT_SHAPED.
        More than 65535 code units are cut to 65535."""
        flag_bits = self._flags(flags, text, _CLIPPED_FLAGS)
        data, count = _units(text)
        self._bytes += _pack(_CLIPPED_HEAD,
                             ("", "clip_x", "clip_y", "clip_width", "clip_height", "text_x", "", "font_size"),
                             _OP_CLIPPED_TEXT, clip_x, clip_y, clip_width, clip_height, text_x,
                             _checks.colour("colour", colour), font_size, flag_bits, count) + data
        return self

    @staticmethod
    def _flags(flags: Any, text: Any, allowed: int) -> int:
        if isinstance(flags, str) and not isinstance(text, str):
            raise TypeError("text must come before flags: text_box(x, y, width, height, colour, font_size, "
                            "text, flags=0) and clipped_text(..., font_size, text, flags=0)")
        return _checks.flags("flags", flags, allowed)

    def raw(self, byte: int) -> "StreamWriter":
        """Any byte (0..255), for terminators and tests of malformed streams."""
        value = _checks.integer("byte", byte)
        if not 0 <= value <= 0xFF:
            raise ValueError("byte must lie in 0..255, not %d" % value)
        self._bytes.append(value)
        return self

    def clear(self) -> None:
        """Empties the stream for the next frame."""
        del self._bytes[:]

    def data(self) -> bytes:
        """The stream as bytes (a copy)."""
        return bytes(self._bytes)

    def buffer(self) -> bytearray:
        """The writer's own bytearray, without a copy; memoryview() of it
        works on every Python version."""
        return self._bytes

    def __bytes__(self) -> bytes:
        return bytes(self._bytes)

    def __buffer__(self, flags: int) -> memoryview:
        """The buffer protocol on Python 3.12 and later: memoryview(writer)."""
        return memoryview(self._bytes)

    def __len__(self) -> int:
        return len(self._bytes)

    def __repr__(self) -> str:
        return "<glsurface.StreamWriter, %d bytes>" % len(self._bytes)
