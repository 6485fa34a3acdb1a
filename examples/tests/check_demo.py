#!/usr/bin/env python3
"""Drives a table demo on the X display: a short --frames run, then an
interactive run in --control mode where xdotool turns the wheel over the
window (it must reach the host through the surface window), clicks headers
to sort the Tk demo's table, and resizes it. The native demo must open wide
enough for all twelve columns (1256 pixels), or as wide as the screen.

usage: check_demo.py native PATH_TO_DEMO
       check_demo.py tk            (python3 -m glsurface.demo; PYTHONPATH set by the caller)
"""
import os
import select
import shutil
import subprocess
import sys
import time


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def demo_command(argv):
    if argv[1] == "native":
        return [argv[2]]
    if argv[1] == "tk":
        return [sys.executable, "-m", "glsurface.demo"]
    fail("unknown demo kind " + argv[1])


class Lines:
    """Reads a child's stdout line by line with a deadline."""

    def __init__(self, process):
        self.process = process
        self.buffer = b""
        self.seen = []

    def wait_for(self, predicate, what, timeout=15.0):
        deadline = time.monotonic() + timeout
        while True:
            while b"\n" in self.buffer:
                line, self.buffer = self.buffer.split(b"\n", 1)
                text = line.decode()
                self.seen.append(text)
                if predicate(text):
                    return text
            remaining = deadline - time.monotonic()
            if remaining <= 0:
                fail("timed out waiting for %s; output so far: %r" % (what, self.seen))
            ready, _, _ = select.select([self.process.stdout], [], [], remaining)
            if ready:
                chunk = os.read(self.process.stdout.fileno(), 4096)
                if not chunk:
                    fail("demo exited (%s) while waiting for %s; output: %r; stderr: %s"
                         % (self.process.wait(), what, self.seen, self.process.stderr.read().decode()))
                self.buffer += chunk


def xdotool(*args):
    subprocess.run(["xdotool"] + [str(a) for a in args], check=True, timeout=10)


# The sum of the table's base column widths (examples/table_frame.cpp).
TABLE_FULL_WIDTH = 1256


def native_width():
    """The width the native demo should open with on this screen."""
    screen = subprocess.run(["xdotool", "getdisplaygeometry"], capture_output=True, text=True, check=True,
                            timeout=10).stdout.split()
    return min(TABLE_FULL_WIDTH, int(screen[0]))


def check_frames(kind, command):
    result = subprocess.run(command + ["--frames", "5"], capture_output=True, text=True, timeout=60)
    if result.returncode != 0 or "median frame time" not in result.stdout:
        fail("--frames 5 gave %d: %s %s" % (result.returncode, result.stdout, result.stderr))
    if kind == "native" and " at %dx" % native_width() not in result.stdout:
        fail("the native demo did not draw %d pixels wide: %s" % (native_width(), result.stdout))
    print(result.stdout.strip())


def check_window_width(window):
    geometry = subprocess.run(["xdotool", "getwindowgeometry", "--shell", window], capture_output=True, text=True,
                              check=True, timeout=10).stdout
    width = int(dict(line.split("=", 1) for line in geometry.split())["WIDTH"])
    if width != native_width():
        fail("the native demo opened %d pixels wide, wanted %d" % (width, native_width()))
    print("opened %d pixels wide" % width)


def check_wheel_and_resize(kind, command):
    process = subprocess.Popen(command + ["--control"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE)
    try:
        lines = Lines(process)
        window = int(lines.wait_for(lambda l: l.startswith("ready "), "the first frame").split()[1])
        lines.wait_for(lambda l: l == "row 0", "row 0")
        if kind == "native":
            check_window_width(str(window))
        # The pointer goes over the middle of the table, where only the
        # surface window lies above the host's window.
        xdotool("mousemove", "--window", window, 300, 200)
        xdotool("click", "--repeat", 2, "--delay", 50, 5)
        # Both demos scroll three rows per wheel step.
        lines.wait_for(lambda l: l == "row 6", "row 6 after two wheel steps down")
        xdotool("click", 4)
        lines.wait_for(lambda l: l == "row 3", "row 3 after one wheel step up")
        print("wheel: " + ", ".join(l for l in lines.seen if l.startswith("row ")))
        # Keys reach the host too (the pointer stays over the table).
        xdotool("key", "End")
        print("End: " + lines.wait_for(lambda l: l.startswith("row ") and int(l.split()[1]) > 99000, "the last page"))
        xdotool("key", "Home")
        lines.wait_for(lambda l: l == "row 0", "row 0 after Home")
        xdotool("key", "Next")
        print("PageDown: " + lines.wait_for(lambda l: l.startswith("row ") and 10 < int(l.split()[1]) < 40,
                                            "one page down"))
        if kind == "tk":
            check_header_sorting(window, lines)
            # Tk keeps its own geometry against outside resizes when no
            # window manager runs; the demo resizes itself on request.
            process.stdin.write(b"size 640x360\n")
            process.stdin.flush()
        else:
            xdotool("windowsize", window, 640, 360)
        print(lines.wait_for(lambda l: l.startswith("size 640x360"), "the resize"))
        process.stdin.close()
        code = process.wait(timeout=15)
        if code != 0:
            fail("demo exited with %d: %s" % (code, process.stderr.read().decode()))
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()


def sorted_values(report):
    """The column, direction and values of a "sort <column> <direction> <values>" line."""
    _, column, direction, values = report.split(" ", 3)
    return column, direction, values.split("|")


def check_header_sorting(window, lines):
    """A click on a header sorts by that column, a second one reverses the
    order: the demo reports the sorted column's first visible values."""
    from glsurface import demo  # PYTHONPATH is set by the caller
    left = {}
    x = 0
    for title, width, _ in demo.COLUMNS:
        left[title] = x
        x += width
    widths = {title: width for title, width, _ in demo.COLUMNS}

    def click(title):
        xdotool("mousemove", "--window", window, left[title] + widths[title] // 2, demo.HEADER_HEIGHT // 2)
        xdotool("click", 1)

    def key(title, text):
        return float(text.replace(",", "")) if title in ("Amount", "Balance", "Qty") else text.casefold()

    for title, direction in (("Amount", "ascending"), ("Amount", "descending"), ("Customer", "ascending"),
                             ("Balance", "ascending")):
        click(title)
        report = lines.wait_for(lambda l: l.startswith("sort "), "the table sorted by " + title)
        column, got, values = sorted_values(report)
        if (column, got) != (title, direction):
            fail("clicking %s gave %r, wanted %s %s" % (title, report, title, direction))
        keys = [key(title, v) for v in values]
        if keys != sorted(keys, reverse=direction == "descending") or len(values) < 5:
            fail("%s %s but shows %r" % (title, direction, values))
        print("%s %s: %s" % (title, direction, " | ".join(values[:3])))
    # Back to the table's own order: consecutive row numbers.
    click("#")
    column, got, values = sorted_values(lines.wait_for(lambda l: l.startswith("sort "), "the rows' own order"))
    numbers = [int(v.replace(",", "")) for v in values]
    if (column, got) != ("#", "ascending") or numbers != list(range(numbers[0], numbers[0] + len(numbers))):
        fail("clicking # gave %s %s %r" % (column, got, values))


def main(argv):
    if not os.environ.get("DISPLAY"):
        fail("no DISPLAY: the demo tests need an X server (scripts/with-display.sh starts one)")
    if shutil.which("xdotool") is None:
        fail("xdotool is not installed (apt package xdotool)")
    command = demo_command(argv)
    check_frames(argv[1], command)
    check_wheel_and_resize(argv[1], command)
    print("ok")


if __name__ == "__main__":
    main(sys.argv)
