"""Surfaces on a real X window (a Tk frame): render, resize, detach, and the
clear errors of a detached surface or a bad parent."""
import os
import unittest

from glsurface import GlsurfaceError, StreamWriter, Surface, SurfaceDetachedError


@unittest.skipUnless(os.environ.get("DISPLAY"), "needs an X display")
class SurfaceOnAWindow(unittest.TestCase):
    def setUp(self):
        import tkinter
        self.root = tkinter.Tk()
        self.root.geometry("320x200")
        self.frame = tkinter.Frame(self.root, width=320, height=200)
        self.frame.pack(fill="both", expand=True)
        self.root.update()

    def tearDown(self):
        self.root.destroy()

    def test_render_resize_and_detach(self):
        w = StreamWriter().rectangle(0, 0, 100, 24, 0xF0F0F0).text_box(0, 0, 100, 24, 0x202020, 13, 0, "Hello")
        surface = Surface(self.frame.winfo_id(), 320, 200)
        surface.render(w)
        surface.render(w.data(), background=-1, power_of_two_text=True)
        surface.render(b"")
        surface.resize(200, 100)
        surface.render(w, background=0x000000)
        self.assertFalse(surface.detached)
        surface.detach()
        self.assertTrue(surface.detached)

    def test_detached_surface_refuses_calls(self):
        surface = Surface(self.frame.winfo_id(), 100, 100)
        surface.detach()
        surface.detach()  # a second detach does nothing
        calls = {
            "render": lambda: surface.render(StreamWriter()),
            "resize": lambda: surface.resize(10, 10),
        }
        for name, call in calls.items():
            with self.subTest(call=name):
                with self.assertRaisesRegex(SurfaceDetachedError, "detached"):
                    call()

    def test_context_manager_detaches_even_on_error(self):
        with self.assertRaises(KeyError):
            with Surface(self.frame.winfo_id(), 50, 50) as surface:
                surface.render(StreamWriter().flush())
                raise KeyError("host failure")
        self.assertTrue(surface.detached)
        with self.assertRaises(SurfaceDetachedError):
            surface.render(b"")

    def test_bad_arguments(self):
        with self.assertRaisesRegex(GlsurfaceError, "gpu_attach failed for parent window 0x7ffffff0"):
            Surface(0x7FFFFFF0, 10, 10)
        with self.assertRaisesRegex(ValueError, "width"):
            Surface(self.frame.winfo_id(), 2 ** 31, 10)
        with Surface(self.frame.winfo_id(), 10, 10) as surface:
            with self.assertRaises(ValueError):
                surface.resize(10, -2 ** 31 - 1)
            with self.assertRaises(ValueError):
                surface.render(b"", background=2 ** 32)


if __name__ == "__main__":
    unittest.main()
