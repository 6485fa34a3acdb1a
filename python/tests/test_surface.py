"""Surfaces on a real X window (a Tk frame): render, resize, close, release
when dropped, and the clear errors of a closed surface or bad arguments."""
import gc
import os
import subprocess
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
        w = StreamWriter().rectangle(0, 0, 100, 24, 0xF0F0F0).text_box(0, 0, 100, 24, 0x202020, 13, "Hello")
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
                with self.assertRaisesRegex(SurfaceDetachedError, "closed"):
                    call()

    def test_context_manager_detaches_even_on_error(self):
        with self.assertRaises(KeyError):
            with Surface(self.frame.winfo_id(), 50, 50) as surface:
                surface.render(StreamWriter().flush())
                raise KeyError("host failure")
        self.assertTrue(surface.detached)
        with self.assertRaises(SurfaceDetachedError):
            surface.render(b"")

    def child_windows(self):
        out = subprocess.run(["xwininfo", "-children", "-id", str(self.frame.winfo_id())], check=True,
                             capture_output=True, text=True).stdout
        return sum(1 for line in out.splitlines() if line.strip().startswith("0x"))

    def test_dropped_surfaces_are_released(self):
        surfaces = [Surface(self.frame.winfo_id(), 50, 50) for _ in range(20)]
        for surface in surfaces:
            surface.render(StreamWriter().rectangle(0, 0, 10, 10, 0x336699))
        self.root.update()
        self.assertEqual(self.child_windows(), 20)
        surfaces[0].close()
        del surfaces, surface
        gc.collect()
        self.root.update()
        self.assertEqual(self.child_windows(), 0, "dropped surfaces left their windows")

    def test_dropping_a_surface_after_its_parent_window_is_gone(self):
        surface = Surface(self.frame.winfo_id(), 50, 50)
        surface.render(StreamWriter().flush())
        self.frame.destroy()
        self.root.update()
        del surface
        gc.collect()

    def test_bad_arguments(self):
        with self.assertRaisesRegex(GlsurfaceError, "gpu_attach failed for parent window 0x7ffffff0"):
            Surface(0x7FFFFFF0, 10, 10)
        parent = self.frame.winfo_id()
        cases = [
            ("width past 32 bits", lambda: Surface(parent, 2 ** 31, 10), ValueError, "width"),
            ("zero height", lambda: Surface(parent, 10, 0), ValueError, "height must lie in 1"),
            ("fractional width", lambda: Surface(parent, 10.7, 10), TypeError, "width must be an int, not float"),
            ("string height", lambda: Surface(parent, 10, "10"), TypeError, "height must be an int, not str"),
            ("negative parent", lambda: Surface(-1, 10, 10), ValueError, "parent window -1"),
            ("string parent", lambda: Surface(str(parent), 10, 10), TypeError, "parent must be an int"),
        ]
        with Surface(parent, 10, 10) as surface:
            cases += [
                ("resize below 32 bits", lambda: surface.resize(10, -2 ** 31 - 1), ValueError, "height"),
                ("resize to a float", lambda: surface.resize(10.0, 10), TypeError, "width must be an int"),
                ("background past 32 bits", lambda: surface.render(b"", background=2 ** 32), ValueError, "background"),
                ("background as a str", lambda: surface.render(b"", background="white"), TypeError, "background"),
                ("an int as a stream", lambda: surface.render(100000000), TypeError, "bytes-like"),
            ]
            for name, call, error, message in cases:
                with self.subTest(case=name):
                    with self.assertRaisesRegex(error, message):
                        call()
            surface.render(StreamWriter().flush())  # still usable after refused calls


if __name__ == "__main__":
    unittest.main()
