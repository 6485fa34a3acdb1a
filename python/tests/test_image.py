"""render_image, measure_text and native_version, which only newer libraries
export: the package imports and works without them, and calls them only
where the loaded library has them (their pixel tests skip otherwise)."""
import os
import subprocess
import sys
import unittest
from unittest import mock

import glsurface
from glsurface import (Image, MemorySurface, MissingFunctionError, StreamWriter, TEXT_BOLD, has_function, measure_text,
                       native_version, probe_pixel, render_image)


def _importable(name):
    try:
        __import__(name)
        return True
    except ImportError:
        return False


HAS_PIL, HAS_NUMPY = _importable("PIL"), _importable("numpy")
CALLS = {
    "gpu_render_image": lambda: render_image(StreamWriter().flush(), 4, 4),
    "gpu_measure_text": lambda: measure_text("Total", 13),
    "gpu_version": lambda: native_version(),
    "gpu_attach_memory": lambda: MemorySurface(4, 4),
}


class ImageData(unittest.TestCase):
    """The Image object itself, on bytes laid out as the library fills them."""

    def setUp(self):
        # 2x2: B,G,R,A per pixel, rows top first.
        self.image = Image(2, 2, bytes([1, 2, 3, 255, 10, 20, 30, 128, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF]))

    def test_pixels_read_as_probe_pixel_returns_them(self):
        self.assertEqual(self.image.pixel(0, 0), 0xFF030201)
        self.assertEqual(self.image.pixel(1, 0), 0x801E140A)
        self.assertEqual(self.image.pixel(0, 1), 0)
        self.assertEqual(self.image.pixel(1, 1), 0xFFFFFFFF)
        for x, y in ((2, 0), (0, 2), (-1, 0)):
            with self.subTest(x=x, y=y):
                with self.assertRaisesRegex(ValueError, "outside the 2x2 image"):
                    self.image.pixel(x, y)

    def test_data_must_fill_the_image(self):
        with self.assertRaisesRegex(ValueError, "do not make a 2x2 image"):
            Image(2, 2, bytes(15))

    @unittest.skipUnless(HAS_PIL, "needs Pillow")
    def test_pil_image_is_rgba(self):
        pil = self.image.to_pil()
        self.assertEqual((pil.mode, pil.size), ("RGBA", (2, 2)))
        self.assertEqual(pil.getpixel((0, 0)), (3, 2, 1, 255))
        self.assertEqual(pil.getpixel((1, 0)), (30, 20, 10, 128))

    @unittest.skipUnless(HAS_NUMPY, "needs NumPy")
    def test_numpy_view_is_rows_of_bgra(self):
        array = self.image.to_numpy()
        self.assertEqual(array.shape, (2, 2, 4))
        self.assertEqual(list(array[0, 1]), [10, 20, 30, 128])

    def test_missing_optional_packages_are_named(self):
        # Where both are installed, they are hidden from this test's imports.
        with mock.patch.dict(sys.modules, {"PIL": None, "PIL.Image": None, "numpy": None}):
            with self.assertRaisesRegex(ImportError, "Pillow"):
                self.image.to_pil()
            with self.assertRaisesRegex(ImportError, "NumPy"):
                self.image.to_numpy()


class WithoutTheNewerFunctions(unittest.TestCase):
    def test_each_call_names_what_the_library_lacks(self):
        missing = [name for name in CALLS if not has_function(name)]
        if not missing:
            # Again in a child process, with the library as 0.1.0 exported it.
            older = os.environ.get("GLSURFACE_LIBRARY_0_1_0")
            if not older:
                self.skipTest("the loaded library has every newer function")
            env = dict(os.environ, GLSURFACE_LIBRARY=older)
            del env["GLSURFACE_LIBRARY_0_1_0"]
            child = subprocess.run([sys.executable, "-m", "unittest", "-v", self.id()],
                                   env=env, cwd=os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                                   capture_output=True, text=True, timeout=60)
            self.assertEqual(child.returncode, 0, child.stdout + child.stderr)
            self.assertIn("... ok", child.stderr)
            return
        for name in missing:
            with self.subTest(function=name):
                with self.assertRaisesRegex(MissingFunctionError, "has no %s" % name):
                    CALLS[name]()
        # The rest of the package works all the same.
        self.assertEqual(probe_pixel(StreamWriter().rectangle(0, 0, 4, 4, 0x123456), 4, 4, 1, 1), 0xFF123456)

    def test_arguments_are_checked_before_the_library_is_asked(self):
        cases = [
            (lambda: render_image(b"", 0, 4), ValueError, "width"),
            (lambda: render_image(42, 4, 4), TypeError, "bytes-like"),
            (lambda: render_image(b"", 4, 4, background=1.5), TypeError, "background"),
            (lambda: measure_text(b"Total", 13), TypeError, "text must be a str"),
            (lambda: measure_text("Total", "13"), TypeError, "font_size"),
            (lambda: measure_text("Total", 13, 8), ValueError, "flags"),
        ]
        for call, error, message in cases:
            with self.subTest(message=message):
                with self.assertRaisesRegex(error, message):
                    call()


@unittest.skipUnless(has_function("gpu_render_image"), "the loaded library has no gpu_render_image")
class RenderImage(unittest.TestCase):
    def setUp(self):
        self.stream = (StreamWriter().rectangle(0, 0, 30, 20, 0xCC3300).polygon(0x0000FF, [(40, 0), (60, 30), (20, 30)])
                       .text_box(0, 20, 80, 20, 0xFFFFFF, 14, "Wg", TEXT_BOLD))

    def test_pixels_match_the_probe(self):
        image = render_image(self.stream, 80, 40, background=0x000000)
        self.assertEqual((image.width, image.height, len(image.data)), (80, 40, 80 * 40 * 4))
        for x, y in ((5, 5), (40, 20), (79, 0), (0, 39), (10, 30), (75, 10)):
            with self.subTest(x=x, y=y):
                self.assertEqual(image.pixel(x, y), probe_pixel(self.stream, 80, 40, x, y))
        self.assertEqual(image.pixel(5, 5), 0xFFCC3300)

    def test_background(self):
        image = render_image(StreamWriter(), 3, 2, background=0x336699)
        self.assertEqual({image.pixel(x, y) & 0xFFFFFF for x in range(3) for y in range(2)}, {0x336699})

    @unittest.skipUnless(HAS_PIL, "needs Pillow")
    def test_to_pil(self):
        self.assertEqual(render_image(self.stream, 80, 40).to_pil().getpixel((5, 5))[:3], (0xCC, 0x33, 0x00))


@unittest.skipUnless(has_function("gpu_measure_text"), "the loaded library has no gpu_measure_text")
class MeasureText(unittest.TestCase):
    def test_widths(self):
        self.assertEqual(measure_text("", 13), 0.0)
        short, long = measure_text("Total", 13), measure_text("Total amount", 13)
        self.assertGreater(short, 0)
        self.assertGreater(long, short)
        self.assertGreater(measure_text("Total", 26), short)
        self.assertGreaterEqual(measure_text("Total", 13, TEXT_BOLD), short)


@unittest.skipUnless(has_function("gpu_version"), "the loaded library has no gpu_version")
class NativeVersion(unittest.TestCase):
    def test_matches_the_package(self):
        self.assertEqual(native_version(), glsurface.__version__)


if __name__ == "__main__":
    unittest.main()
