"""Finding the native library: the environment variable, beside the package,
and a clear error that lists every path tried."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

PACKAGE = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "glsurface")
BUILT = os.environ["GLSURFACE_LIBRARY"]


def run_python(code, cwd, env_library=None):
    env = {k: v for k, v in os.environ.items() if k not in ("GLSURFACE_LIBRARY", "PYTHONPATH")}
    if env_library is not None:
        env["GLSURFACE_LIBRARY"] = env_library
    env["PYTHONPATH"] = cwd
    return subprocess.run([sys.executable, "-c", code], cwd=cwd, env=env, capture_output=True, text=True,
                          timeout=60)


PROBE = ("import glsurface; w = glsurface.StreamWriter().rectangle(0, 0, 4, 4, 0x123456); "
         "print('%08X' % glsurface.probe_pixel(w, 4, 4, 1, 1))")


class Loader(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="glsurface-loader-")
        shutil.copytree(PACKAGE, os.path.join(self.folder, "glsurface"),
                        ignore=shutil.ignore_patterns("__pycache__"))

    def tearDown(self):
        shutil.rmtree(self.folder)

    def test_library_beside_the_package_is_found(self):
        shutil.copy(BUILT, os.path.join(self.folder, "glsurface", "libglsurface.so"))
        result = run_python(PROBE, self.folder)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout, "FF123456\n")

    def test_environment_variable_wins_and_does_not_fall_back(self):
        shutil.copy(BUILT, os.path.join(self.folder, "glsurface", "libglsurface.so"))
        missing = os.path.join(self.folder, "nowhere", "libglsurface.so")
        result = run_python(PROBE, self.folder, env_library=missing)
        self.assertNotEqual(result.returncode, 0)
        self.assertIn("LibraryNotFoundError", result.stderr)
        self.assertIn(missing + ": no such file", result.stderr)
        self.assertEqual(run_python(PROBE, self.folder, env_library=BUILT).stdout, "FF123456\n")

    def test_error_lists_every_path_tried(self):
        not_a_library = os.path.join(self.folder, "glsurface", "libglsurface.so.0")
        with open(not_a_library, "w") as f:
            f.write("not a shared object")
        code = ("import glsurface\n"
                "try:\n    glsurface.load_library()\n"
                "except glsurface.LibraryNotFoundError as e:\n    print(e)\n"
                "print('PATHS', *glsurface.candidate_paths())")
        result = run_python(code, self.folder)
        self.assertEqual(result.returncode, 0, result.stderr)
        message, paths = result.stdout.split("PATHS ")
        self.assertIn("cannot load the glsurface library; tried:", message)
        for path in paths.split():
            self.assertIn(path, message)
        self.assertIn(not_a_library + ": ", message)
        self.assertIn("system loader", message)
        self.assertIn("GLSURFACE_LIBRARY", message)
        self.assertGreaterEqual(len(paths.split()), 6)


if __name__ == "__main__":
    unittest.main()
