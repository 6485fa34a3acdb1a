"""Argument checks shared by the writer and the library calls: each turns a
wrong type into TypeError and a wrong value into ValueError, naming the
argument, instead of letting struct or ctypes truncate or fail obscurely."""
from __future__ import annotations

import math
import operator
from typing import Any

INT32_MIN, INT32_MAX = -0x80000000, 0x7FFFFFFF
FLOAT_MAX = 3.4028234663852886e38  # the largest finite 32-bit float

TEXT_BOLD = 0x01
TEXT_CENTRED = 0x02  # text box only
TEXT_SHAPED = 0x04   # shaped: surrogate pairs, bidirectional order, joining forms, clusters
NO_COLOUR = -1       # no fill or no border in a rectangle


def _type_name(value: Any) -> str:
    return type(value).__name__


def integer(name: str, value: Any) -> int:
    """An int (or an object with __index__, such as a NumPy integer); never a
    float, str or bool, which int() would quietly convert."""
    if isinstance(value, bool):
        raise TypeError("%s must be an int, not bool" % name)
    try:
        return operator.index(value)
    except TypeError:
        raise TypeError("%s must be an int, not %s" % (name, _type_name(value))) from None


def int32(name: str, value: Any) -> int:
    value = integer(name, value)
    if not INT32_MIN <= value <= INT32_MAX:
        raise ValueError("%s %d does not fit in 32 bits" % (name, value))
    return value


def size(name: str, value: Any) -> int:
    """A size in pixels: an int from 1 to 2**31 - 1."""
    value = integer(name, value)
    if not 1 <= value <= INT32_MAX:
        raise ValueError("%s must lie in 1..%d pixels, not %d" % (name, INT32_MAX, value))
    return value


def colour(name: str, value: Any) -> int:
    """A 0xRRGGBB colour as the signed 32-bit value the stream holds; 0x80000000
    to 0xFFFFFFFF are taken as their two's-complement values (0xFFFFFFFF is -1,
    "none" for rectangles)."""
    value = integer(name, value)
    if not INT32_MIN <= value <= 0xFFFFFFFF:
        raise ValueError("%s %#x does not fit in 32 bits" % (name, value))
    return value - 0x100000000 if value > INT32_MAX else value


def flags(name: str, value: Any, allowed: int) -> int:
    value = integer(name, value)
    if value & ~allowed or value < 0:
        raise ValueError("%s %#x has bits outside %#x (%s)" % (
            name, value, allowed,
            " | ".join(n for n, bit in (("TEXT_BOLD", TEXT_BOLD), ("TEXT_CENTRED", TEXT_CENTRED),
                                        ("TEXT_SHAPED", TEXT_SHAPED)) if allowed & bit)))
    return value


def coordinate(name: str, value: Any) -> float:
    """A number of pixels that a 32-bit float holds (NaN and infinities pass:
    the library treats them safely)."""
    if isinstance(value, (str, bytes, bytearray)):
        raise TypeError("%s must be a number, not %s" % (name, _type_name(value)))
    try:
        number = float(value)
    except (TypeError, ValueError):
        raise TypeError("%s must be a number, not %s" % (name, _type_name(value))) from None
    if math.isfinite(number) and abs(number) > FLOAT_MAX:
        raise ValueError("%s %r is outside the 32-bit float range" % (name, value))
    return number
