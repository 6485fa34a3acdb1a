#!/usr/bin/env python3
"""Recompresses a PNG in place with the same pixels: rows re-filtered (per
row the filter with the smallest sum of absolute differences, as libpng
chooses) and deflated at level 9. For the pictures the Windows build writes
uncompressed (it has no libpng).

    python3 scripts/recompress-png.py FILE.png [...]

8-bit RGB or RGBA without interlacing only; anything else is refused and the
file left alone. The result is decoded again and compared with the original
pixels before it replaces the file.
"""
import os
import struct
import sys
import tempfile
import zlib

SIGNATURE = b"\x89PNG\r\n\x1a\n"


def chunks(data):
    if not data.startswith(SIGNATURE):
        raise ValueError("not a PNG")
    at = len(SIGNATURE)
    while at < len(data):
        if at + 12 > len(data):
            raise ValueError("chunk header past the end of the file")
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        if at + 12 + length > len(data):
            raise ValueError("chunk %r runs past the end of the file" % kind)
        body = data[at + 8:at + 8 + length]
        if zlib.crc32(kind + body) != struct.unpack(">I", data[at + 8 + length:at + 12 + length])[0]:
            raise ValueError("bad checksum in chunk %r" % kind)
        yield kind, body
        at += 12 + length
        if kind == b"IEND":
            return
    raise ValueError("no IEND chunk")


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    return a if pa <= pb and pa <= pc else b if pb <= pc else c


def unfilter(raw, height, stride, bpp):
    """The pixel rows of decompressed IDAT data."""
    if len(raw) != height * (stride + 1):
        raise ValueError("image data is %d bytes, not %d" % (len(raw), height * (stride + 1)))
    rows, prior = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        row = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = row[i - bpp] if i >= bpp else 0
            b, c = prior[i], prior[i - bpp] if i >= bpp else 0
            if kind == 1:
                row[i] = (row[i] + a) & 0xFF
            elif kind == 2:
                row[i] = (row[i] + b) & 0xFF
            elif kind == 3:
                row[i] = (row[i] + (a + b) // 2) & 0xFF
            elif kind == 4:
                row[i] = (row[i] + paeth(a, b, c)) & 0xFF
            elif kind != 0:
                raise ValueError("unknown filter %d in row %d" % (kind, y))
        rows.append(bytes(row))
        prior = row
    return rows


def filtered(row, prior, bpp):
    """The row under each of the five filters; the one with the smallest sum
    of absolute (signed) byte values."""
    n = len(row)
    left = bytes(bpp) + row[:n - bpp]
    upper_left = bytes(bpp) + prior[:n - bpp]
    candidates = [
        bytes([0]) + row,
        bytes([1]) + bytes((row[i] - left[i]) & 0xFF for i in range(n)),
        bytes([2]) + bytes((row[i] - prior[i]) & 0xFF for i in range(n)),
        bytes([3]) + bytes((row[i] - (left[i] + prior[i]) // 2) & 0xFF for i in range(n)),
        bytes([4]) + bytes((row[i] - paeth(left[i], prior[i], upper_left[i])) & 0xFF for i in range(n)),
    ]
    return min(candidates, key=lambda c: sum(v if v < 128 else 256 - v for v in c[1:]))


def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))


def recompress(path):
    with open(path, "rb") as f:
        data = f.read()
    parts = list(chunks(data))
    header = dict(parts).get(b"IHDR")
    if header is None or len(header) != 13:
        raise ValueError("no IHDR chunk")
    width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", header)
    if depth != 8 or colour not in (2, 6) or interlace != 0:
        raise ValueError("only 8-bit RGB or RGBA without interlacing (bit depth %d, colour type %d, interlace %d)"
                         % (depth, colour, interlace))
    bpp = 3 if colour == 2 else 4
    stride = width * bpp
    rows = unfilter(zlib.decompress(b"".join(body for kind, body in parts if kind == b"IDAT")), height, stride, bpp)
    prior, out = bytes(stride), bytearray()
    for row in rows:
        out += filtered(row, prior, bpp)
        prior = row
    image = zlib.compress(bytes(out), 9)
    if unfilter(zlib.decompress(image), height, stride, bpp) != rows:
        raise ValueError("the recompressed pixels differ (a fault in this script)")
    png = bytearray(SIGNATURE)
    wrote_data = False
    for kind, body in parts:  # every other chunk kept, in its place
        if kind == b"IDAT":
            if not wrote_data:
                png += chunk(b"IDAT", image)
                wrote_data = True
        else:
            png += chunk(kind, body)
    folder = os.path.dirname(os.path.abspath(path))
    fd, temporary = tempfile.mkstemp(dir=folder, prefix=".recompress-", suffix=".png")
    try:
        with os.fdopen(fd, "wb") as f:
            f.write(png)
        os.chmod(temporary, os.stat(path).st_mode & 0o7777)
        os.replace(temporary, path)
    except BaseException:
        os.unlink(temporary)
        raise
    return len(data), len(png)


def main(argv):
    if len(argv) < 2:
        print(__doc__.strip().split("\n\n")[1].strip(), file=sys.stderr)
        return 2
    status = 0
    for path in argv[1:]:
        try:
            before, after = recompress(path)
            print("%s: %d -> %d bytes" % (path, before, after))
        except (OSError, ValueError, zlib.error) as error:
            print("recompress-png: %s: %s" % (path, error), file=sys.stderr)
            status = 1
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv))
