"""MemorySurface: frames read in place as NumPy arrays and copied into Pillow
images equal what render_image draws of the same stream, the damage says
what changed, and misuse raises before or instead of reaching the library."""
import unittest

import numpy
from PIL import Image as PilImage

from glsurface import (GlsurfaceError, MAX_SIDE, MemorySurface, Rect, StreamWriter, SurfaceDetachedError,
                       render_image)


def grid(changed_text="Cell B"):
    """Eight rows of four cells, 24 pixels a row; cell (3, 1) reads changed_text."""
    w = StreamWriter()
    for row in range(8):
        y = 24 * row
        w.rectangle(0, y, 320, 24, 0xF2F5F9 if row % 2 else 0xFFFFFF)
        for column in range(4):
            text = changed_text if (row, column) == (3, 1) else "Cell " + "ABCD"[column]
            w.text_box(80 * column, y, 80, 24, 0x202020, 13, text)
        w.line(0, y + 23.5, 320, y + 23.5, 0xC4CAD2, 1)
    return w


def expected(stream, width, height):
    return render_image(stream, width, height).to_numpy()


class Frames(unittest.TestCase):
    def setUp(self):
        self.surface = MemorySurface(320, 200)
        self.addCleanup(self.surface.close)

    def test_frames_and_damage_over_a_sequence(self):
        s = self.surface
        first, changed = grid(), grid("Changed!")
        self.assertEqual(s.render(first), Rect(0, 0, 320, 200), "the first frame is whole")
        frame = s.frame_array()
        self.assertEqual(frame.shape, (200, 320, 4))
        self.assertFalse(frame.flags.writeable)
        numpy.testing.assert_array_equal(frame, expected(first, 320, 200))
        self.assertEqual(set(frame[:, :, 3].ravel()), {255})

        self.assertIsNone(s.render(first), "an unchanged frame changes nothing")
        self.assertIsNone(s.damage_array())
        self.assertIsNone(s.damage_pil())

        rect = s.render(changed)
        self.assertIsNotNone(rect)
        now = expected(changed, 320, 200)
        numpy.testing.assert_array_equal(s.frame_array(), now)
        rows = numpy.nonzero((expected(first, 320, 200) != now).any(axis=(1, 2)))[0]
        self.assertEqual((rect.x, rect.width), (0, 320))
        self.assertLessEqual(rect.y, rows.min())
        self.assertGreater(rect.y + rect.height, rows.max())
        self.assertLessEqual(rect.height, 64, rect)
        numpy.testing.assert_array_equal(s.damage_array(), now[rect.y:rect.y + rect.height])
        self.assertEqual(s.damage_pil().size, (320, rect.height))

        s.resize(300, 180)
        with self.assertRaisesRegex(GlsurfaceError, "no frame"):
            s.frame_array()
        self.assertEqual(s.render(changed), Rect(0, 0, 300, 180))
        numpy.testing.assert_array_equal(s.frame_array(), expected(changed, 300, 180))

    def test_pil_image_is_the_frame_in_rgba(self):
        s = self.surface
        s.render(StreamWriter().rectangle(10, 20, 30, 40, 0x123456), background=0xABCDEF)
        image = s.to_pil()
        self.assertIsInstance(image, PilImage.Image)
        self.assertEqual((image.mode, image.size), ("RGBA", (320, 200)))
        self.assertEqual(image.getpixel((15, 25)), (0x12, 0x34, 0x56, 255))
        self.assertEqual(image.getpixel((0, 0)), (0xAB, 0xCD, 0xEF, 255))
        part = s.to_pil(Rect(10, 20, 5, 5))
        self.assertEqual(part.size, (5, 5))
        self.assertEqual(part.getpixel((0, 0)), (0x12, 0x34, 0x56, 255))
        numpy.testing.assert_array_equal(numpy.asarray(image)[:, :, [2, 1, 0, 3]], s.frame_array())


class Misuse(unittest.TestCase):
    def test_sizes_out_of_range(self):
        for width, height in ((0, 10), (10, 0), (MAX_SIDE + 1, 10), (-1, 5)):
            with self.subTest(width=width, height=height):
                with self.assertRaisesRegex(ValueError, "1..%d" % MAX_SIDE):
                    MemorySurface(width, height)
        with MemorySurface(4, 4) as s:
            with self.assertRaisesRegex(ValueError, "height"):
                s.resize(4, MAX_SIDE + 1)
            with self.assertRaises(TypeError):
                MemorySurface(4.0, 4)

    def test_no_frame_before_the_first_render(self):
        with MemorySurface(4, 4) as s:
            for call in (s.frame_array, lambda: s.damage, s.to_pil):
                with self.assertRaisesRegex(GlsurfaceError, "no frame"):
                    call()

    def test_closed_surface_takes_no_calls(self):
        s = MemorySurface(4, 4)
        s.render(StreamWriter())
        s.close()
        s.close()
        self.assertTrue(s.closed)
        for call in (lambda: s.render(StreamWriter()), s.frame_array, lambda: s.damage, lambda: s.resize(2, 2)):
            with self.assertRaises(SurfaceDetachedError):
                call()


if __name__ == "__main__":
    unittest.main()
