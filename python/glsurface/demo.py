"""A Tk window hosting a glsurface: a table of 100,000 rows by 13 columns.

    python3 -m glsurface.demo [--frames N] [--control]

The wheel (Button-4/5 on X11, <MouseWheel> elsewhere) and the keys Up, Down,
PageUp, PageDown, Home and End scroll; the surface follows the window's size;
the title shows the frame time. Wheel events reach Tk because the surface
window lets pointer input through to the frame beneath it. Clicking a header
sorts the table by that column; clicking it again reverses the order (the
arrow, a polygon, shows which column and which way). The window opens wide
enough to show every column.

Numbers are right-aligned through the widths the library measures
(measure_text, the width its text-box layout uses, cached here per text): a
text box placed so that the text ends at the cell's right inset. Text boxes
are batched, where every clipped text costs the library a flush of its own,
and a number too wide for its cell falls back to a plain box, which shortens
it with an ellipsis. Names go in text boxes that shorten them with an
ellipsis, the status is centred, and the notes column is a clipped text that
runs on past its cell edge, cut off there. The contact column holds Arabic
and Hebrew names drawn shaped (TEXT_SHAPED: joined letters, right to left,
starting at the cell's right inset as right-to-left text starts).

--frames N renders N frames, each one row further down, prints the median
frame time (stream building plus gpu_render) and exits. --control prints
"ready <window id>" after the first frame, "row <n>" when the first visible
row changes, "size <w>x<h> rows <n>" after a resize and "sort <column>
<ascending|descending> <values>" after a click on a header re-sorts the
table (the sorted column's first visible values, separated by "|"), resizes
the window when a line "size <w>x<h>" arrives on standard input, and quits
when standard input closes (for tests).
"""
import argparse
import functools
import os
import statistics
import sys
import time

try:
    import tkinter
except ImportError:  # Debian's python3-tk is not installed
    tkinter = None

from . import (TEXT_BOLD, TEXT_CENTRED, TEXT_LEFT_INSET, TEXT_RIGHT_INSET, TEXT_SHAPED, MissingFunctionError,
               StreamWriter, Surface, measure_text)

TOTAL_ROWS = 100000
ROW_HEIGHT = 24
HEADER_HEIGHT = 26
FONT_SIZE = 13.0
INSET = 6
LEFT_INSET = FONT_SIZE * TEXT_LEFT_INSET  # where a text box starts its text
RIGHT_INSET = FONT_SIZE * TEXT_RIGHT_INSET  # how close to its right edge the text may run
ARROW_ROOM = 14  # taken from the sorted column's header for the arrow
WHEEL_ROWS = 3

HEADER_FILL = 0xDCE3EC
ROW_FILLS = (0xFFFFFF, 0xF2F5F9)
TEXT = 0x202020
MUTED = 0x5A6270
GRID = 0xC4CAD2
ARROW = 0x3A5A8C

# (title, width, kind): "right" numbers, "box" text boxes (ellipsis),
# "centre" centred text boxes, "clip" clipped text, "shaped" shaped text
# boxes (start-aligned: right-to-left names start at the right inset).
COLUMNS = [
    ("#", 70, "right"), ("Customer", 150, "box"), ("Account", 100, "box"), ("Amount", 110, "right"),
    ("Balance", 110, "right"), ("Date", 95, "box"), ("Status", 90, "centre"), ("Region", 90, "box"),
    ("Qty", 60, "right"), ("Price", 80, "right"), ("Notes", 180, "clip"), ("Code", 90, "centre"),
    ("Contact", 140, "shaped"),
]
TABLE_WIDTH = sum(c[1] for c in COLUMNS)

_NAMES = ["Ada Lovelace Holdings", "Berg & Sons", "Cobalt Freight International", "Delta Foods",
          "Evergreen Wholesale Partners", "Fjord Marine", "Granite Works", "Harbour Logistics Group",
          "Iris Optics", "Juniper Textiles Worldwide", "Kestrel Air", "Lumen Energy",
          # Names in their own scripts, drawn from fallback fonts.
          "\u6771\u4eac\u7cbe\u5bc6\u5546\u4e8b", "\uc11c\uc6b8\ubb34\uc5ed",
          "\u0e01\u0e23\u0e38\u0e07\u0e40\u0e17\u0e1e \u0e0b\u0e31\u0e1e\u0e1e\u0e25\u0e32\u0e22",
          "\u12a0\u12f2\u1235 \u1261\u1293", "\u3055\u304f\u3089\u98df\u54c1"]
# Contacts in Arabic and Hebrew (one with a Latin part and a number).
_CONTACTS = ["\u0645\u062d\u0645\u062f \u0627\u0644\u0639\u0644\u064a",
             "\u0641\u0627\u0637\u0645\u0629 \u0627\u0644\u0632\u0647\u0631\u0627\u0621",
             "\u0634\u0631\u0643\u0629 \u0627\u0644\u0646\u0648\u0631 \u0644\u0644\u062a\u062c\u0627\u0631\u0629",
             "\u05d3\u05d5\u05d3 \u05db\u05d4\u05df", "\u05e9\u05e8\u05d4 \u05dc\u05d5\u05d9",
             "\u05de\u05e9\u05e8\u05d3 IBM \u05ea\u05dc \u05d0\u05d1\u05d9\u05d1 3"]
_STATUS = ["Open", "Paid", "Overdue", "Draft", "Shipped", "On hold"]
_REGIONS = ["North", "South", "East", "West", "Central", "Overseas"]
_NOTES = ["Call back before Friday about the revised delivery schedule",
          "Invoice sent twice; customer asked for a single combined statement",
          "Awaiting signed contract", "Priority account: check stock levels daily and report",
          "Discount of 5% agreed for orders above 1,000 units this quarter"]


def _digits(value):
    return "{:,}".format(value)


def _row_hash(row):
    return (row * 2654435761 + 97) & 0xFFFFFFFF


# Each column's value from the row and its hash, deterministic, and how the
# value is shown. Sorting compares the values (texts without regard to case).
_CELLS = [
    (lambda row, h: row + 1, _digits),
    (lambda row, h: _NAMES[h % len(_NAMES)], str),
    (lambda row, h: h % 1000000, "AC-{:06d}".format),
    (lambda row, h: ((h % 99999999) + 100) / 100.0, "{:,.2f}".format),
    (lambda row, h: ((h >> 7) % 5000000) / 100.0 - 10000, "{:,.2f}".format),
    (lambda row, h: (h % 25, 1 + (h >> 3) % 12, 1 + (h >> 5) % 28), lambda date: "20%02d-%02d-%02d" % date),
    (lambda row, h: _STATUS[(h >> 9) % len(_STATUS)], str),
    (lambda row, h: _REGIONS[(h >> 11) % len(_REGIONS)], str),
    (lambda row, h: (h >> 13) % 500, str),
    (lambda row, h: ((h >> 4) % 99999) / 100.0, "{:.2f}".format),
    (lambda row, h: _NOTES[(h >> 15) % len(_NOTES)], str),
    (lambda row, h: (h >> 16) & 0xFFFF, "{:04X}".format),
    (lambda row, h: _CONTACTS[(h >> 19) % len(_CONTACTS)], str),
]


def row_values(row):
    """The texts of data row `row`, one per column, deterministic."""
    h = _row_hash(row)
    return [show(value(row, h)) for value, show in _CELLS]


def cell_text(row, column):
    """The text of one cell of data row `row`."""
    value, show = _CELLS[column]
    return show(value(row, _row_hash(row)))


def _sort_key(value):
    return value.casefold() if isinstance(value, str) else value


@functools.lru_cache(maxsize=None)
def sorted_rows(column):
    """The data rows in ascending order of `column` (ties in row order)."""
    value = _CELLS[column][0]
    keys = [_sort_key(value(row, _row_hash(row))) for row in range(TOTAL_ROWS)]
    return tuple(sorted(range(TOTAL_ROWS), key=keys.__getitem__))


@functools.lru_cache(maxsize=16384)
def text_width(text, flags=0):
    """The width the library's text boxes measure for `text`, or 0 when the
    library cannot measure (an older one: the text then goes in a plain box)."""
    try:
        return measure_text(text, FONT_SIZE, flags)
    except MissingFunctionError:
        return 0.0


def column_at(x):
    """The column under window x, or None right of the table."""
    left = 0
    for index, (_, width, _) in enumerate(COLUMNS):
        if left <= x < left + width:
            return index
        left += width
    return None


def text_in_cell(w, x, y, width, height, colour, text, kind, flags=0):
    """One cell's text: right-aligned numbers end at the cell's right inset,
    through the measured width; "centre" is centred; the rest start at the
    left inset and are shortened with an ellipsis when too wide."""
    if kind == "centre":
        w.text_box(x, y, width, height, colour, FONT_SIZE, text, flags | TEXT_CENTRED)
        return
    if kind == "shaped":
        w.text_box(x, y, width, height, colour, FONT_SIZE, text, flags | TEXT_SHAPED)
        return
    if kind == "right":
        measured = text_width(text, flags & TEXT_BOLD)
        if 0 < measured and measured + LEFT_INSET + RIGHT_INSET <= width:
            right = x + width
            box_x = right - RIGHT_INSET - measured - LEFT_INSET
            # A quarter pixel to spare, so that rounding never shortens it.
            w.text_box(box_x, y, right - box_x + 0.25, height, colour, FONT_SIZE, text, flags)
            return
    w.text_box(x, y, width, height, colour, FONT_SIZE, text, flags)


class TableView:
    """Builds the frame's stream from the scroll position, the sort order and
    the size."""

    def __init__(self):
        self.writer = StreamWriter()
        self.first_row = 0
        self.sort_column = 0
        self.descending = False
        self.width = 1
        self.height = 1

    def visible_rows(self):
        return max(1, (self.height - HEADER_HEIGHT + ROW_HEIGHT - 1) // ROW_HEIGHT)

    def last_first_row(self):
        return max(0, TOTAL_ROWS - (self.height - HEADER_HEIGHT) // ROW_HEIGHT)

    def scroll_to(self, row):
        self.first_row = min(max(0, row), self.last_first_row())

    def sort_by(self, column):
        """A click on a header: sort by that column, or reverse the order
        when it is already the sorted one."""
        if column == self.sort_column:
            self.descending = not self.descending
        else:
            self.sort_column, self.descending = column, False

    def data_row(self, row):
        """The data row shown at table row `row` in the current order."""
        if self.descending:
            row = TOTAL_ROWS - 1 - row
        if self.sort_column == 0:  # the row numbers: the rows' own order
            return row
        return sorted_rows(self.sort_column)[row]

    def visible_values(self, column, count):
        """The texts of `column` in the first `count` visible rows."""
        last = min(TOTAL_ROWS, self.first_row + count)
        return [cell_text(self.data_row(r), column) for r in range(self.first_row, last)]

    def build(self):
        w = self.writer
        w.clear()
        clipped = []
        self._header(w)
        y = HEADER_HEIGHT
        for row in range(self.first_row, min(TOTAL_ROWS, self.first_row + self.visible_rows())):
            w.rectangle(0, y, TABLE_WIDTH, ROW_HEIGHT, ROW_FILLS[row & 1])
            x = 0
            for (title, width, kind), text in zip(COLUMNS, row_values(self.data_row(row))):
                if kind == "clip":
                    clipped.append((x, y, width, x + INSET, MUTED, text))
                else:
                    text_in_cell(w, x, y, width, ROW_HEIGHT, MUTED if kind == "centre" else TEXT, text, kind)
                x += width
            y += ROW_HEIGHT
        # Clipped texts draw at once (after what is batched above), so they
        # go after every rectangle; the grid and the arrow go on top.
        for x, y, width, text_x, colour, text in clipped:
            w.clipped_text(x + 1, y, width - 2, ROW_HEIGHT, text_x, colour, FONT_SIZE, text)
        self._grid(w, TABLE_WIDTH, y)
        self._sort_arrow(w)
        return w

    def _header(self, w):
        x = 0
        w.rectangle(0, 0, TABLE_WIDTH, HEADER_HEIGHT, HEADER_FILL)
        for index, (title, width, kind) in enumerate(COLUMNS):
            room = width - (ARROW_ROOM if index == self.sort_column else 0)
            text_in_cell(w, x, 0, room, HEADER_HEIGHT, TEXT, title, "box" if kind == "clip" else kind, TEXT_BOLD)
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
        x = sum(c[1] for c in COLUMNS[:self.sort_column + 1]) - ARROW_ROOM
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
        # Wide enough for every column.
        self.root.geometry("%dx720" % TABLE_WIDTH)
        self.frame = tkinter.Frame(self.root, width=TABLE_WIDTH, height=720, background="", takefocus=1)
        self.frame.pack(fill="both", expand=True)
        self.root.update()
        self.view = TableView()
        self.view.width, self.view.height = self.frame.winfo_width(), self.frame.winfo_height()
        self.surface = Surface(self.frame.winfo_id(), self.view.width, self.view.height)
        self.pending = None
        self.reported_row = None
        self.resized = False
        self.resorted = False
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
        column = column_at(event.x) if event.y < HEADER_HEIGHT else None
        if column is not None:
            self.view.sort_by(column)
            self.resorted = True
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
        if self.resorted:
            view = self.view
            print("sort %s %s %s" % (COLUMNS[view.sort_column][0], "descending" if view.descending else "ascending",
                                     "|".join(view.visible_values(view.sort_column, 8))))
            self.resorted = False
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
