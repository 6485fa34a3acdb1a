"""A Tk window hosting a glsurface: a table of 100,000 rows by 12 columns.

    python3 -m glsurface.demo [--frames N] [--control]

The wheel (Button-4/5 on X11, <MouseWheel> elsewhere) and the keys Up, Down,
PageUp, PageDown, Home and End scroll; the surface follows the window's size;
the title shows the frame time. Wheel events reach Tk because the surface
window lets pointer input through to the frame beneath it. Clicking a header
flips the sort order (the arrow is a polygon).

Layout is the host's own: the library measures nothing for it. Numbers are
right-aligned by a clipped text whose start x is the cell's right edge less
an inset less a width estimated per character (digits 0.62 em, ',' and '.'
0.3 em, others 0.6 em); the clip rectangle is the cell, so a wrong estimate
can only cut a few pixels off, never spill into the next cell. Names go in
text boxes that shorten them with an ellipsis, the status is centred, and the
notes column is a clipped text that runs on past its cell edge, cut off there.

--frames N renders N frames, each one row further down, prints the median
frame time (stream building plus gpu_render) and exits. --control prints
"ready <window id>" after the first frame, "row <n>" when the first visible
row changes and "size <w>x<h> rows <n>" after a resize, resizes the window
when a line "size <w>x<h>" arrives on standard input, and quits when
standard input closes (for tests).
"""
import argparse
import os
import statistics
import sys
import time

try:
    import tkinter
except ImportError:  # Debian's python3-tk is not installed
    tkinter = None

from . import TEXT_BOLD, TEXT_CENTRED, StreamWriter, Surface

TOTAL_ROWS = 100000
ROW_HEIGHT = 24
HEADER_HEIGHT = 26
FONT_SIZE = 13.0
INSET = 6
WHEEL_ROWS = 3

HEADER_FILL = 0xDCE3EC
ROW_FILLS = (0xFFFFFF, 0xF2F5F9)
TEXT = 0x202020
MUTED = 0x5A6270
GRID = 0xC4CAD2
ARROW = 0x3A5A8C

# (title, width, kind): "right" numbers, "box" text boxes (ellipsis),
# "centre" centred text boxes, "clip" clipped text.
COLUMNS = [
    ("#", 70, "right"), ("Customer", 150, "box"), ("Account", 100, "box"), ("Amount", 110, "right"),
    ("Balance", 110, "right"), ("Date", 95, "box"), ("Status", 90, "centre"), ("Region", 90, "box"),
    ("Qty", 60, "right"), ("Price", 80, "right"), ("Notes", 180, "clip"), ("Code", 90, "centre"),
]
SORT_COLUMN = 3

_NAMES = ["Ada Lovelace Holdings", "Berg & Sons", "Cobalt Freight International", "Delta Foods",
          "Evergreen Wholesale Partners", "Fjord Marine", "Granite Works", "Harbour Logistics Group",
          "Iris Optics", "Juniper Textiles Worldwide", "Kestrel Air", "Lumen Energy"]
_STATUS = ["Open", "Paid", "Overdue", "Draft", "Shipped", "On hold"]
_REGIONS = ["North", "South", "East", "West", "Central", "Overseas"]
_NOTES = ["Call back before Friday about the revised delivery schedule",
          "Invoice sent twice; customer asked for a single combined statement",
          "Awaiting signed contract", "Priority account: check stock levels daily and report",
          "Discount of 5% agreed for orders above 1,000 units this quarter"]


def _digits(value):
    return "{:,}".format(value)


def row_values(row):
    """The twelve texts of data row `row`, deterministic."""
    h = (row * 2654435761 + 97) & 0xFFFFFFFF
    cents = (h % 99999999) + 100
    return [
        _digits(row + 1), _NAMES[h % len(_NAMES)], "AC-%06d" % (h % 1000000),
        "{:,.2f}".format(cents / 100.0), "{:,.2f}".format(((h >> 7) % 5000000) / 100.0 - 10000),
        "20%02d-%02d-%02d" % (h % 25, 1 + (h >> 3) % 12, 1 + (h >> 5) % 28), _STATUS[(h >> 9) % len(_STATUS)],
        _REGIONS[(h >> 11) % len(_REGIONS)], str((h >> 13) % 500), "{:.2f}".format(((h >> 4) % 99999) / 100.0),
        _NOTES[(h >> 15) % len(_NOTES)], "%04X" % ((h >> 16) & 0xFFFF),
    ]


def estimate_width(text, size=FONT_SIZE):
    """The host's own width estimate for right alignment."""
    em = 0.0
    for ch in text:
        em += 0.62 if ch.isdigit() else 0.3 if ch in ",.:;' " else 0.6
    return em * size


class TableView:
    """Builds the frame's stream from the scroll position and the size."""

    def __init__(self):
        self.writer = StreamWriter()
        self.first_row = 0
        self.descending = False
        self.width = 1
        self.height = 1

    def visible_rows(self):
        return max(1, (self.height - HEADER_HEIGHT + ROW_HEIGHT - 1) // ROW_HEIGHT)

    def last_first_row(self):
        return max(0, TOTAL_ROWS - (self.height - HEADER_HEIGHT) // ROW_HEIGHT)

    def scroll_to(self, row):
        self.first_row = min(max(0, row), self.last_first_row())

    def data_row(self, row):
        return TOTAL_ROWS - 1 - row if self.descending else row

    def build(self):
        w = self.writer
        w.clear()
        right_edge = sum(c[1] for c in COLUMNS)
        clipped = []
        self._header(w, clipped)
        y = HEADER_HEIGHT
        for row in range(self.first_row, min(TOTAL_ROWS, self.first_row + self.visible_rows())):
            w.rectangle(0, y, right_edge, ROW_HEIGHT, ROW_FILLS[row & 1])
            x = 0
            for (title, width, kind), text in zip(COLUMNS, row_values(self.data_row(row))):
                if kind == "box":
                    w.text_box(x, y, width, ROW_HEIGHT, TEXT, FONT_SIZE, text)
                elif kind == "centre":
                    w.text_box(x, y, width, ROW_HEIGHT, MUTED, FONT_SIZE, text, TEXT_CENTRED)
                elif kind == "right":
                    clipped.append((x, y, width, x + width - INSET - estimate_width(text), TEXT, text))
                else:
                    clipped.append((x, y, width, x + INSET, MUTED, text))
                x += width
            y += ROW_HEIGHT
        # Clipped texts draw at once (after what is batched above), so they
        # go after every rectangle; the grid and the arrow go on top.
        for x, y, width, text_x, colour, text in clipped:
            w.clipped_text(x + 1, y, width - 2, ROW_HEIGHT, text_x, colour, FONT_SIZE, text)
        self._grid(w, right_edge, y)
        self._sort_arrow(w)
        return w

    def _header(self, w, clipped):
        x = 0
        w.rectangle(0, 0, sum(c[1] for c in COLUMNS), HEADER_HEIGHT, HEADER_FILL)
        for title, width, kind in COLUMNS:
            flags = TEXT_BOLD | (TEXT_CENTRED if kind == "centre" else 0)
            w.text_box(x, 0, width - (14 if title == COLUMNS[SORT_COLUMN][0] else 0), HEADER_HEIGHT, TEXT,
                       FONT_SIZE, title, flags)
            x += width

    def _grid(self, w, right_edge, bottom):
        x = 0
        for _, width, _ in COLUMNS:
            w.line(x + 0.5, 0, x + 0.5, bottom, GRID, 1)
            x += width
        w.line(right_edge - 0.5, 0, right_edge - 0.5, bottom, GRID, 1)
        for y in range(HEADER_HEIGHT, bottom + 1, ROW_HEIGHT):
            w.line(0, y - 0.5, right_edge, y - 0.5, GRID, 1)

    def _sort_arrow(self, w):
        x = sum(c[1] for c in COLUMNS[:SORT_COLUMN + 1]) - 14
        cy = HEADER_HEIGHT / 2
        if self.descending:
            w.polygon(ARROW, [(x, cy - 3), (x + 9, cy - 3), (x + 4.5, cy + 3)])
        else:
            w.polygon(ARROW, [(x + 4.5, cy - 3), (x + 9, cy + 3), (x, cy + 3)])


class DemoWindow:
    def __init__(self, control):
        self.control = control
        self.root = tkinter.Tk()
        self.root.title("glsurface table demo")
        self.root.geometry("1024x720")
        self.frame = tkinter.Frame(self.root, width=1024, height=720, background="", takefocus=1)
        self.frame.pack(fill="both", expand=True)
        self.root.update()
        self.view = TableView()
        self.view.width, self.view.height = self.frame.winfo_width(), self.frame.winfo_height()
        self.surface = Surface(self.frame.winfo_id(), self.view.width, self.view.height)
        self.pending = None
        self.reported_row = None
        self.resized = False
        self._bind()

    def _bind(self):
        self.frame.bind("<Configure>", self.on_configure)
        for widget in (self.root,):
            widget.bind_all("<Button-4>", lambda e: self.scroll(-WHEEL_ROWS))
            widget.bind_all("<Button-5>", lambda e: self.scroll(WHEEL_ROWS))
            widget.bind_all("<MouseWheel>", lambda e: self.scroll(-WHEEL_ROWS * int(e.delta / 120 or
                                                                                    (1 if e.delta > 0 else -1))))
            widget.bind_all("<Up>", lambda e: self.scroll(-1))
            widget.bind_all("<Down>", lambda e: self.scroll(1))
            widget.bind_all("<Prior>", lambda e: self.scroll(-self.view.visible_rows() + 1))
            widget.bind_all("<Next>", lambda e: self.scroll(self.view.visible_rows() - 1))
            widget.bind_all("<Home>", lambda e: self.scroll_to(0))
            widget.bind_all("<End>", lambda e: self.scroll_to(TOTAL_ROWS))
        self.frame.bind("<Button-1>", self.on_click)
        self.root.protocol("WM_DELETE_WINDOW", self.close)
        self.frame.focus_set()

    def scroll(self, rows):
        self.scroll_to(self.view.first_row + rows)

    def scroll_to(self, row):
        before = self.view.first_row
        self.view.scroll_to(row)
        if self.view.first_row != before:
            self.request_frame()

    def on_click(self, event):
        if event.y < HEADER_HEIGHT:
            self.view.descending = not self.view.descending
            self.request_frame()

    def on_configure(self, event):
        if (event.width, event.height) != (self.view.width, self.view.height):
            self.view.width, self.view.height = event.width, event.height
            self.surface.resize(event.width, event.height)
            self.view.scroll_to(self.view.first_row)
            self.resized = True
            self.request_frame()

    def request_frame(self):
        if self.pending is None:
            self.pending = self.root.after_idle(self.draw)

    def render_once(self):
        start = time.perf_counter()
        self.surface.render(self.view.build(), background=0xFFFFFF)
        return (time.perf_counter() - start) * 1000.0

    def draw(self):
        self.pending = None
        if self.surface.detached:
            return
        ms = self.render_once()
        last = min(TOTAL_ROWS, self.view.first_row + self.view.visible_rows())
        self.root.title("glsurface table demo - rows %s-%s of %s - %.2f ms/frame"
                        % (_digits(self.view.first_row + 1), _digits(last), _digits(TOTAL_ROWS), ms))
        if self.control:
            self._report()

    def _report(self):
        if self.reported_row is None:
            print("ready %d" % int(self.root.wm_frame(), 16))
        if self.reported_row != self.view.first_row:
            print("row %d" % self.view.first_row)
            self.reported_row = self.view.first_row
        if self.resized:
            print("size %dx%d rows %d" % (self.view.width, self.view.height, self.view.visible_rows()))
            self.resized = False
        sys.stdout.flush()

    def watch_stdin(self):
        def on_input(fd, mask):
            data = os.read(fd, 4096)
            if not data:
                self.root.tk.deletefilehandler(fd)
                self.close()
                return
            for line in data.decode(errors="replace").splitlines():
                if line.startswith("size "):  # resize the window as a user would
                    self.root.geometry(line.split()[1])
        self.root.tk.createfilehandler(sys.stdin.fileno(), tkinter.READABLE, on_input)

    def close(self):
        self.surface.close()
        self.root.destroy()

    def run_frames(self, count):
        times = []
        for i in range(count):
            self.view.scroll_to(i)
            times.append(self.render_once())
            self.root.update()
        print("frames: %d at %dx%d, median frame time %.3f ms"
              % (count, self.view.width, self.view.height, statistics.median(times)))
        self.close()


def _window_problem():
    """Why no window can open, in one line, or None."""
    if tkinter is None:
        return "needs Tk for Python (Debian: python3-tk)"
    if sys.platform not in ("win32", "darwin") and not os.environ.get("DISPLAY"):
        return ("no X display: DISPLAY is not set (run it in a desktop session, "
                "or under bash scripts/with-display.sh for a private one)")
    return None


def main(argv=None):
    parser = argparse.ArgumentParser(prog="python3 -m glsurface.demo", description=__doc__.split("\n\n")[0])
    parser.add_argument("--frames", type=int, metavar="N", help="render N scrolled frames, print the median, exit")
    parser.add_argument("--control", action="store_true", help="report frames on stdout; quit when stdin closes")
    args = parser.parse_args(argv)
    problem = _window_problem()
    if problem is None:
        try:
            demo = DemoWindow(args.control)
        except tkinter.TclError as error:  # for example a DISPLAY that does not answer
            problem = "cannot open a window: %s" % error
    if problem is not None:
        print("glsurface demo: %s" % problem, file=sys.stderr)
        return 1
    if args.frames:
        demo.run_frames(max(1, args.frames))
        return 0
    if args.control:
        demo.watch_stdin()
    demo.request_frame()
    demo.root.mainloop()
    return 0


if __name__ == "__main__":
    sys.exit(main())
