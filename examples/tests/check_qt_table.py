#!/usr/bin/env python3
"""Drives glsurface-qt-table and checks its pixels.

On the X display, for each way of drawing (a native child surface, and
memory-surface frames painted with QPainter): xdotool turns the wheel over
the view, presses Home and End, clicks a header twice and resizes the
window; after each step the view's pixels are read back from the X server
(Pillow's ImageGrab) and must show text, change where the table moved, and
come back exactly when it moves back. Then the memory way runs with
QT_QPA_PLATFORM=offscreen and no display, fed Qt events by its --script,
and the frames it grabs are checked the same way.

usage: check_qt_table.py PATH_TO_glsurface-qt-table
"""
import os
import re
import subprocess
import sys
import tempfile
import time

from PIL import Image, ImageChops, ImageGrab

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from check_demo import Lines, fail, xdotool  # noqa: E402

ROW = 24          # the table's row height (examples/table_frame.h)
TEXT = 0x20       # the cells' text colour is 0x202020: channels this dark are text
FRAME = re.compile(r"frame first=(\d+) sort=(-?\d+) (\w+) size=(\d+)x(\d+) changed=")


def text_pixels(image, box):
    """How many pixels of `box` are as dark as the cells' text; 0 unless most
    of it is as light as the table's fills (a black or unpainted view is no
    text)."""
    pixels = list(image.crop(box).convert("RGB").getdata())
    light = sum(1 for p in pixels if min(p) >= 0xD0)
    if 2 * light < len(pixels):
        return 0
    return sum(1 for p in pixels if max(p) <= TEXT + 0x30)


def same(a, b):
    return ImageChops.difference(a.convert("RGB"), b.convert("RGB")).getbbox() is None


class Frames:
    """The program's frame lines, waited for by what they say."""

    def __init__(self, lines):
        self.lines = lines

    def wait(self, what, test):
        def matches(line):
            m = FRAME.match(line)
            return bool(m) and test(int(m.group(1)), int(m.group(2)), m.group(3), int(m.group(4)), int(m.group(5)))
        return FRAME.match(self.lines.wait_for(matches, what))


def check_on_x(program, way):
    print("== %s surface on X11" % way)
    process = subprocess.Popen([program, "--surface", way, "--size", "900x500"], stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE)
    try:
        lines = Lines(process)
        ready = lines.wait_for(lambda l: l.startswith("ready "), "the view to be ready")
        m = re.search(r"surface=(\w+) window=(0x[0-9a-f]+) viewport=(\d+),(\d+),(\d+)x(\d+)", ready)
        if not m or m.group(1) != way:
            fail("ready line %r" % ready)
        window = int(m.group(2), 16)
        x0, y0 = int(m.group(3)), int(m.group(4))
        frames = Frames(lines)
        first = frames.wait("the first frame", lambda first, *_: first == 0)

        def grab(width, height):
            time.sleep(0.5)  # the memory way paints after the frame line; the X server then has it
            return ImageGrab.grab(bbox=(x0, y0, x0 + width, y0 + height), xdisplay=os.environ["DISPLAY"])

        width, height = int(first.group(4)), int(first.group(5))
        data = (0, ROW, width, height - ROW)  # the rows under the header
        start = grab(width, height)
        for column, box in (("Order", (0, ROW, 70, 2 * ROW)), ("Customer", (75, ROW, 240, 2 * ROW))):
            if text_pixels(start, box) < 15:
                fail("%s: no text in the first %s cell read back from the X server" % (way, column))
        if text_pixels(start, (0, 0, width, ROW)) < 100:
            fail("%s: no header text" % way)

        xdotool("mousemove", x0 + width // 2, y0 + height // 2)
        xdotool("click", "5")  # the wheel, one notch down
        frames.wait("a frame scrolled by the wheel", lambda first, *_: first > 0)
        scrolled = grab(width, height)
        if same(scrolled.crop(data), start.crop(data)):
            fail("%s: the rows read back the same after the wheel" % way)
        if not same(scrolled.crop((0, 0, width, ROW)), start.crop((0, 0, width, ROW))):
            fail("%s: the header changed with the wheel" % way)

        xdotool("windowfocus", "--sync", window)
        xdotool("key", "Home")
        frames.wait("Home", lambda first, *_: first == 0)
        if not same(grab(width, height), start):
            fail("%s: after Home the view is not what it first was" % way)
        xdotool("key", "End")
        frames.wait("End", lambda first, *_: first > 99000)
        if text_pixels(grab(width, height), data) < 200:
            fail("%s: no text at the end of the table" % way)
        xdotool("key", "Home")
        frames.wait("Home again", lambda first, *_: first == 0)

        ascending = None
        for direction in ("asc", "desc"):
            xdotool("mousemove", x0 + 150, y0 + ROW // 2)
            xdotool("click", "1")
            report = lines.wait_for(lambda l: l.startswith("sorted "), "the table sorted by Customer")
            if not report.startswith("sorted column=1 %s: " % direction):
                fail("%s: a click on Customer gave %r" % (way, report))
            values = report.split(": ", 1)[1].split(" | ")
            if values != sorted(values, reverse=direction == "desc"):
                fail("%s: %s but shows %r" % (way, direction, values))
            image = grab(width, height)
            if same(image.crop(data), start.crop(data)) or (ascending and same(image.crop(data), ascending.crop(data))):
                fail("%s: sorting %s left the rows as they were" % (way, direction))
            ascending = image
            print("%s %s: %s" % (way, direction, " | ".join(values[:3])))

        xdotool("windowsize", window, 700, 400)
        resized = frames.wait("a frame at the new size", lambda *f: f[3] < width and f[4] < height)
        small = grab(int(resized.group(4)), int(resized.group(5)))
        if text_pixels(small, (75, ROW, 240, 2 * ROW)) < 15:
            fail("%s: no text after the resize" % way)
        print("%s ok" % way)
    finally:
        process.terminate()
        process.wait(timeout=10)


def check_offscreen(program):
    print("== memory surface on Qt's offscreen platform")
    with tempfile.TemporaryDirectory() as work:
        names = "start scrolled home sorted resized".split()
        png = {n: os.path.join(work, n + ".png") for n in names}
        script = os.path.join(work, "script.txt")
        with open(script, "w") as f:
            f.write("grab %s\nwheel 2\ngrab %s\nkey Home\ngrab %s\nclick 150 10\ngrab %s\n"
                    "resize 700x400\ngrab %s\n" % tuple(png[n] for n in names))
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        env["QT_QPA_PLATFORM"] = "offscreen"
        result = subprocess.run([program, "--script", script, "--size", "900x500"], env=env, capture_output=True,
                                text=True, timeout=60)
        if result.returncode != 0 or "ready surface=memory" not in result.stdout:
            fail("offscreen run: exit %d\n%s%s" % (result.returncode, result.stdout, result.stderr))
        shots = {n: Image.open(png[n]) for n in names}
        start = shots["start"]
        data = (0, ROW, start.width, start.height - ROW)
        if text_pixels(start, (75, ROW, 240, 2 * ROW)) < 15:
            fail("offscreen: no text in the first Customer cell")
        if same(shots["scrolled"].crop(data), start.crop(data)):
            fail("offscreen: the wheel changed nothing")
        if not same(shots["home"], start):
            fail("offscreen: Home did not bring the first frame back")
        if "sorted column=1 asc" not in result.stdout or same(shots["sorted"].crop(data), start.crop(data)):
            fail("offscreen: the header click did not sort")
        if shots["resized"].width >= start.width or text_pixels(shots["resized"], (75, ROW, 240, 2 * ROW)) < 15:
            fail("offscreen: the resized view is %dx%d or shows no text" % shots["resized"].size)
    print("offscreen ok")


def main(argv):
    if len(argv) != 2:
        fail("usage: check_qt_table.py PATH_TO_glsurface-qt-table")
    if not os.environ.get("DISPLAY"):
        fail("no DISPLAY: the X11 half needs an X server (scripts/with-display.sh starts one)")
    for way in ("native", "memory"):
        check_on_x(argv[1], way)
    check_offscreen(argv[1])
    print("ok")


if __name__ == "__main__":
    main(sys.argv)
