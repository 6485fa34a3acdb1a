"""The package as hosts meet it: its version is the library project's, it
ships type information, and the demo without a display says so in one line."""
import os
import subprocess
import sys
import unittest

import glsurface

PACKAGE = os.path.dirname(os.path.abspath(glsurface.__file__))


class Package(unittest.TestCase):
    def test_version_is_the_projects(self):
        self.assertEqual(glsurface.__version__, os.environ["GLSURFACE_PROJECT_VERSION"])

    def test_typed(self):
        self.assertTrue(os.path.isfile(os.path.join(PACKAGE, "py.typed")))

    def test_every_public_function_is_documented(self):
        undocumented = []
        for name in glsurface.__all__:
            item = getattr(glsurface, name)
            if callable(item) and not (item.__doc__ or "").strip():
                undocumented.append(name)
            for member, value in vars(item).items() if isinstance(item, type) else ():
                if callable(value) and not member.startswith("_") and not (value.__doc__ or "").strip():
                    undocumented.append("%s.%s" % (name, member))
        self.assertEqual(undocumented, [])

    def test_demo_without_a_display_says_so(self):
        env = {k: v for k, v in os.environ.items() if k != "DISPLAY"}
        result = subprocess.run([sys.executable, "-m", "glsurface.demo"], env=env, capture_output=True, text=True,
                                timeout=60)
        self.assertNotEqual(result.returncode, 0)
        self.assertEqual(result.stdout, "")
        self.assertEqual(len(result.stderr.splitlines()), 1, result.stderr)
        self.assertIn("no X display: DISPLAY is not set", result.stderr)


if __name__ == "__main__":
    unittest.main()
