"""Builds the binary command stream of one frame, byte for byte as the C++
StreamWriter in glsurface/stream_writer.hpp does: little-endian, unaligned
records, each opening with an ASCII opcode."""
import struct

TEXT_BOLD = 0x01
TEXT_CENTRED = 0x02  # text box only
NO_COLOUR = -1       # no fill or no border in a rectangle

MAX_COUNT = 65535    # the most code units or points one record holds

_LINE = struct.Struct("<B4fif")
_RECTANGLE = struct.Struct("<B4fiif")
_POLYGON_HEAD = struct.Struct("<BiH")
_POINT = struct.Struct("<2f")
_TEXT_BOX_HEAD = struct.Struct("<B4fifBH")
_CLIPPED_HEAD = struct.Struct("<B5fifBH")


def colour_value(colour):
    """A PackedColor as a signed 32-bit value; 0x80000000 to 0xFFFFFFFF are
    taken as their two's-complement values, so 0xFFFFFFFF is -1."""
    colour = int(colour)
    if not -0x80000000 <= colour <= 0xFFFFFFFF:
        raise ValueError("colour %r does not fit in 32 bits" % colour)
    return colour - 0x100000000 if colour >= 0x80000000 else colour


def _units(text):
    """UTF-16 code units as little-endian bytes and their count (cut to 65535).
    A str is encoded to UTF-16 (lone surrogates pass through); any other
    iterable is taken as code units."""
    if isinstance(text, str):
        data = text.encode("utf-16-le", "surrogatepass")
    else:
        units = list(text)
        if any(not 0 <= u <= 0xFFFF for u in units):
            raise ValueError("code units must lie in 0..0xFFFF")
        data = struct.pack("<%dH" % len(units), *units)
    count = min(len(data) // 2, MAX_COUNT)
    return data[:2 * count], count


class StreamWriter:
    """One call per record, chainable: w.rectangle(...).text_box(...)."""

    def __init__(self):
        self._bytes = bytearray()

    def flush(self):
        """Draws everything batched so far."""
        self._bytes.append(0x46)
        return self

    def line(self, x1, y1, x2, y2, colour, line_width):
        self._bytes += _LINE.pack(0x4C, x1, y1, x2, y2, colour_value(colour), line_width)
        return self

    def rectangle(self, x, y, width, height, fill_colour, border_colour=NO_COLOUR, border_width=1.0):
        """A negative fill or border colour means no fill or no border."""
        self._bytes += _RECTANGLE.pack(0x52, x, y, width, height, colour_value(fill_colour),
                                       colour_value(border_colour), border_width)
        return self

    def polygon(self, colour, points):
        """`points` are (x, y) pairs; the outline closes by itself."""
        points = list(points)[:MAX_COUNT]
        self._bytes += _POLYGON_HEAD.pack(0x50, colour_value(colour), len(points))
        for x, y in points:
            self._bytes += _POINT.pack(x, y)
        return self

    def text_box(self, x, y, width, height, colour, font_size, flags, text):
        data, count = _units(text)
        self._bytes += _TEXT_BOX_HEAD.pack(0x54, x, y, width, height, colour_value(colour), font_size,
                                           flags & 0xFF, count)
        self._bytes += data
        return self

    def clipped_text(self, clip_x, clip_y, clip_width, clip_height, text_x, colour, font_size, flags, text):
        data, count = _units(text)
        self._bytes += _CLIPPED_HEAD.pack(0x58, clip_x, clip_y, clip_width, clip_height, text_x,
                                          colour_value(colour), font_size, flags & 0xFF, count)
        self._bytes += data
        return self

    def raw(self, byte):
        """Any byte, for terminators and tests of malformed streams."""
        self._bytes.append(byte)
        return self

    def clear(self):
        """Empties the stream for the next frame."""
        del self._bytes[:]

    def data(self):
        """The stream as bytes (a copy)."""
        return bytes(self._bytes)

    def buffer(self):
        """The writer's own bytearray, without a copy."""
        return self._bytes

    def __len__(self):
        return len(self._bytes)
