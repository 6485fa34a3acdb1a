"""The Python writer writes the C++ writer's bytes, refuses bad arguments
with TypeError or ValueError, and the library draws the same pixels from
either writer."""
import array
import os
import struct
import subprocess
import sys
import unittest

from glsurface import MAX_COUNT, TEXT_BOLD, TEXT_CENTRED, TEXT_LEFT_INSET, TEXT_RIGHT_INSET, StreamWriter, probe_pixel
from glsurface import stream_writer as sw


def cpp_vectors():
    helper = os.environ["GLSURFACE_WRITER_VECTORS"]
    out = subprocess.run([helper], check=True, capture_output=True, text=True).stdout
    return {name: bytes.fromhex(hexdata) for name, hexdata in (line.split() for line in out.splitlines())}


def python_vectors():
    w = {}
    w["rectangle"] = StreamWriter().rectangle(10, 20, 100, 24, 0xF0F0F0, -1, 1.0)
    w["text_box"] = StreamWriter().text_box(4, 0, 80, 24, 0x202020, 13.0, "Hi")
    w["line"] = StreamWriter().line(-1.5, 2.25, 1e30, -0.0, -1, 0.5)
    w["polygon"] = StreamWriter().polygon(0x336699, [(10, 10), (90, 10), (50, 70)]).polygon(0x7F000001, [])
    w["unicode"] = StreamWriter().text_box(0.5, 1.25, 300, 30, 0x10203040, 17.5, "Gr\u00fc\u00dfe \u20ac\U0001D11E",
                                           TEXT_BOLD | TEXT_CENTRED)
    w["clipped"] = StreamWriter().clipped_text(5, 6, 70, 20, -3.75, 0x00FF00, 12, "clip me", flags=TEXT_BOLD)
    w["colours"] = StreamWriter().rectangle(0, 0, 1, 1, 0x7F123456, 0xFFFFFFFF, 2.5).rectangle(
        1, 1, 2, 2, 0x80000000, 0x00FFFFFF, 0)
    w["flush_raw"] = StreamWriter().flush().raw(0).raw(0x66)
    w["long_text"] = StreamWriter().text_box(0, 0, 10, 10, 0, 13, "a" * 70000)
    w["frame"] = (StreamWriter().rectangle(0, 0, 40, 30, 0xCC3300).flush().text_box(0, 0, 40, 30, 0xFFFFFF, 20, "W", 1)
                  .polygon(0x0000FF, [(20, 0), (40, 30), (0, 30)]).line(0, 15.5, 40, 15.5, 0x00FF00, 1))
    vectors = {name: writer.data() for name, writer in w.items()}
    vectors["format"] = python_format()
    return vectors


def python_format():
    """The Python writer's layout in the order writer_vectors prints the C
    header's: opcodes, fixed sizes, count offsets (the count ends each head),
    point and unit sizes, the largest count and the two insets."""
    heads = (sw._POLYGON_HEAD, sw._TEXT_BOX_HEAD, sw._CLIPPED_HEAD)
    return struct.pack("<6B6B3B2BH2f", sw._OP_FLUSH, sw._OP_LINE, sw._OP_RECTANGLE, sw._OP_POLYGON,
                       sw._OP_TEXT_BOX, sw._OP_CLIPPED_TEXT, 1, sw._LINE.size, sw._RECTANGLE.size,
                       *(head.size for head in heads), *(head.size - 2 for head in heads), sw._POINT.size,
                       sw._UNIT_SIZE, MAX_COUNT, TEXT_LEFT_INSET, TEXT_RIGHT_INSET)


class WriterBytes(unittest.TestCase):
    def test_same_bytes_as_the_cpp_writer(self):
        cpp, py = cpp_vectors(), python_vectors()
        self.assertEqual(sorted(cpp), sorted(py))
        for name in cpp:
            with self.subTest(record=name):
                self.assertEqual(py[name].hex(), cpp[name].hex())

    def test_known_record_bytes(self):
        self.assertEqual(
            StreamWriter().rectangle(10, 20, 100, 24, 0xF0F0F0, -1, 1.0).data().hex(" ").upper(),
            "52 00 00 20 41 00 00 A0 41 00 00 C8 42 00 00 C0 41 F0 F0 F0 00 FF FF FF FF 00 00 80 3F")
        self.assertEqual(
            StreamWriter().text_box(4, 0, 80, 24, 0x202020, 13, [0x48, 0x69]).data().hex(" ").upper(),
            "54 00 00 80 40 00 00 00 00 00 00 A0 42 00 00 C0 41 20 20 20 00 00 00 50 41 00 02 00 48 00 69 00")

    def test_cuts_and_lengths(self):
        cases = [
            ("empty polygon", StreamWriter().polygon(0, []), 7),
            ("empty text box", StreamWriter().text_box(0, 0, 0, 0, 0, 0, ""), 28),
            ("empty clipped text", StreamWriter().clipped_text(0, 0, 0, 0, 0, 0, 0, ""), 32),
            ("polygon cut to 65535 points", StreamWriter().polygon(0, [(0, 0)] * 70000), 7 + 8 * MAX_COUNT),
            ("lone surrogate kept as one unit", StreamWriter().text_box(0, 0, 0, 0, 0, 0, "\ud800"), 30),
            ("code units given as numbers", StreamWriter().clipped_text(0, 0, 0, 0, 0, 0, 0, [0, 0xFFFF]), 36),
            ("code units in an array", StreamWriter().clipped_text(0, 0, 0, 0, 0, 0, 0, array.array("H", [1, 2])), 36),
        ]
        for name, writer, length in cases:
            with self.subTest(case=name):
                self.assertEqual(len(writer), length)

    def test_clear_keeps_the_writer_usable(self):
        w = StreamWriter().flush()
        w.clear()
        self.assertEqual(len(w), 0)
        self.assertEqual(w.line(0, 0, 1, 1, 0, 1).data()[:1], b"L")

    def test_flags_default_to_zero(self):
        self.assertEqual(StreamWriter().text_box(1, 2, 3, 4, 5, 13, "a").data(),
                         StreamWriter().text_box(1, 2, 3, 4, 5, 13, "a", 0).data())
        self.assertEqual(StreamWriter().clipped_text(1, 2, 3, 4, 5, 6, 13, "a").data(),
                         StreamWriter().clipped_text(1, 2, 3, 4, 5, 6, 13, "a", flags=0).data())

    def test_bytes_and_buffer_views(self):
        w = StreamWriter().rectangle(10, 20, 100, 24, 0xF0F0F0)
        self.assertEqual(bytes(w), w.data())
        self.assertIs(w.buffer(), w.buffer())
        with memoryview(w.buffer()) as view:
            self.assertEqual(view.tobytes(), bytes(w))
            with self.assertRaises(BufferError):  # no growing under a live view
                w.flush()
        w.flush()
        self.assertEqual(len(w), 30)
        if sys.version_info >= (3, 12):
            with memoryview(w) as view:
                self.assertEqual(view.tobytes(), bytes(w))

    def test_bad_arguments_raise_clearly_and_write_nothing(self):
        cases = [
            ("string coordinate", lambda w: w.rectangle("10", 0, 1, 1, 0), TypeError, "x must be a number, not str"),
            ("None width", lambda w: w.rectangle(0, 0, None, 1, 0), TypeError, "width must be a number"),
            ("string line width", lambda w: w.line(0, 0, 1, 1, 0, "2"), TypeError, "line_width"),
            ("coordinate past float", lambda w: w.line(1e39, 0, 1, 1, 0, 1), ValueError, "x1 1e\\+39 is outside"),
            ("huge font size", lambda w: w.text_box(0, 0, 1, 1, 0, -1e300, "a"), ValueError, "font_size"),
            ("float colour", lambda w: w.rectangle(0, 0, 1, 1, 1.5), TypeError, "fill_colour must be an int"),
            ("string colour", lambda w: w.line(0, 0, 1, 1, "0x202020", 1), TypeError, "colour must be an int"),
            ("colour past 32 bits", lambda w: w.rectangle(0, 0, 1, 1, 0x100000000), ValueError, "fill_colour"),
            ("colour below 32 bits", lambda w: w.rectangle(0, 0, 1, 1, 0, -0x80000001), ValueError, "border_colour"),
            ("undefined flag bit", lambda w: w.text_box(0, 0, 1, 1, 0, 13, "a", 8), ValueError, "flags 0x8 has bits"),
            ("centred clipped text", lambda w: w.clipped_text(0, 0, 1, 1, 0, 0, 13, "a", TEXT_CENTRED), ValueError,
             "outside 0x5"),
            ("negative flags", lambda w: w.text_box(0, 0, 1, 1, 0, 13, "a", -1), ValueError, "flags"),
            ("float flags", lambda w: w.text_box(0, 0, 1, 1, 0, 13, "a", 1.0), TypeError, "flags must be an int"),
            ("bytes text", lambda w: w.text_box(0, 0, 1, 1, 0, 13, b"Hi"), TypeError, "text must be a str"),
            ("bytearray text", lambda w: w.clipped_text(0, 0, 1, 1, 0, 0, 13, bytearray(b"Hi")), TypeError, "decode"),
            ("number text", lambda w: w.text_box(0, 0, 1, 1, 0, 13, 7), TypeError, "text must be a str"),
            ("old argument order", lambda w: w.text_box(0, 0, 1, 1, 0, 13, 0, "Hi"), TypeError,
             "text must come before flags"),
            ("code unit past 16 bits", lambda w: w.text_box(0, 0, 1, 1, 0, 13, [0x10000]), ValueError, "0..0xFFFF"),
            ("string code units", lambda w: w.text_box(0, 0, 1, 1, 0, 13, ["a"]), TypeError, "code unit"),
            ("point not a pair", lambda w: w.polygon(0, [(0, 0), 5]), TypeError, "points\\[1\\]"),
            ("string in a point", lambda w: w.polygon(0, [(0, "1")]), TypeError, "points\\[0\\] y"),
            ("raw byte past 255", lambda w: w.raw(256), ValueError, "0..255"),
            ("raw str", lambda w: w.raw("F"), TypeError, "byte must be an int"),
        ]
        for name, call, error, message in cases:
            with self.subTest(case=name):
                w = StreamWriter()
                with self.assertRaisesRegex(error, message):
                    call(w)
                self.assertEqual(len(w), 0, "a refused record writes nothing")


class SamePixels(unittest.TestCase):
    """Streams from either writer draw the same pixels."""

    def test_probe_pixels_match_between_the_writers(self):
        cpp, py = cpp_vectors(), python_vectors()
        points = {
            "rectangle": [(15, 25, 0xFFF0F0F0), (5, 5, 0xFF000000)],
            "polygon": [(50, 20, 0xFF336699), (10, 60, 0xFF000000)],
            "colours": [(0, 0, 0xFF123456)],
            "frame": [(2, 2, 0xFFCC3300), (20, 25, 0xFF0000FF), (3, 15, 0xFF00FF00), (20, 8, None)],
            "unicode": [(150, 15, None)],
            "clipped": [(10, 16, None)],
        }
        for name, probes in points.items():
            for x, y, expected in probes:
                with self.subTest(stream=name, x=x, y=y):
                    from_cpp = probe_pixel(cpp[name], 300, 100, x, y)
                    self.assertEqual(probe_pixel(py[name], 300, 100, x, y), from_cpp)
                    if expected is not None:
                        self.assertEqual(from_cpp, expected)

    def test_writer_and_bytes_like_streams_probe_alike(self):
        w = StreamWriter().rectangle(0, 0, 10, 10, 0x123456)
        for stream in (w, w.data(), bytearray(w.data()), memoryview(w.data()), array.array("B", w.data()),
                       memoryview(bytearray(w.data()))[0:len(w)]):
            with self.subTest(kind=type(stream).__name__):
                self.assertEqual(probe_pixel(stream, 20, 20, 5, 5), 0xFF123456)
        w.flush()  # the writer still grows after being passed without a copy
        self.assertEqual(probe_pixel(b"", 20, 20, 5, 5) & 0xFFFFFF, 0)

    def test_only_writers_and_bytes_like_objects_are_streams(self):
        # bytes(100000000) would be 100 MB of zero bytes.
        for stream in (100000000, "R", [0x52], None, 1.5):
            with self.subTest(stream=stream):
                with self.assertRaisesRegex(TypeError, "stream must be a StreamWriter or a bytes-like object"):
                    probe_pixel(stream, 20, 20, 5, 5)

    def test_probe_arguments(self):
        w = StreamWriter().rectangle(0, 0, 10, 10, 0x123456)
        cases = [
            ("x left of the frame", (20, 10, -1, 0), ValueError, "probe \\(-1, 0\\) lies outside the 20x10 frame"),
            ("x at the width", (20, 10, 20, 0), ValueError, "outside"),
            ("y at the height", (20, 10, 0, 10), ValueError, "outside"),
            ("zero width", (0, 10, 0, 0), ValueError, "width must lie in 1"),
            ("width past 32 bits", (2 ** 31, 10, 0, 0), ValueError, "width"),
            ("fractional height", (20, 10.5, 0, 0), TypeError, "height must be an int, not float"),
            ("string x", (20, 10, "1", 0), TypeError, "x must be an int, not str"),
        ]
        for name, args, error, message in cases:
            with self.subTest(case=name):
                with self.assertRaisesRegex(error, message):
                    probe_pixel(w, *args)
        self.assertEqual(probe_pixel(w, 20, 10, 9, 9), 0xFF123456)
        self.assertEqual(probe_pixel(w, 20, 10, 19, 9), 0xFF000000)


if __name__ == "__main__":
    unittest.main()
