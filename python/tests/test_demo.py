"""The Tk demo's table frame, built without a window: numbers right-aligned
through the library's measured widths (in the stream and in the rendered
pixels), and sorting by any column, a second click reversing it."""
import struct
import unittest

from glsurface import has_function, measure_text, render_image
from glsurface import demo

HAS_MEASURE = has_function("gpu_measure_text") and has_function("gpu_render_image")


def text_boxes(stream):
    """(x, y, width, flags, text) of every text box record, and the polygons'
    points, walking the records by their lengths."""
    boxes, polygons = [], []
    data, at = bytes(stream), 0
    while at < len(data):
        op = data[at:at + 1]
        if op == b"F":
            at += 1
        elif op == b"L":
            at += 25
        elif op == b"R":
            at += 29
        elif op == b"P":
            count = struct.unpack_from("<H", data, at + 5)[0]
            polygons.append([struct.unpack_from("<ff", data, at + 7 + 8 * i) for i in range(count)])
            at += 7 + 8 * count
        elif op == b"T":
            x, y, width, _, _, _, flags, count = struct.unpack_from("<ffffifBH", data, at + 1)
            text = data[at + 28:at + 28 + 2 * count].decode("utf-16-le", "surrogatepass")
            boxes.append((x, y, width, flags, text))
            at += 28 + 2 * count
        elif op == b"X":
            count = struct.unpack_from("<H", data, at + 30)[0]
            at += 32 + 2 * count
        else:
            raise AssertionError("unknown opcode %r at %d" % (op, at))
    return boxes, polygons


def column_edges():
    edges, x = [], 0
    for _, width, kind in demo.COLUMNS:
        edges.append((x, x + width, kind))
        x += width
    return edges


def column_of(x):
    """The column a text box lies in, from a point just inside its start."""
    return demo.column_at(max(0.0, x) + 1)


@unittest.skipUnless(HAS_MEASURE, "needs a library with gpu_measure_text and gpu_render_image")
class Alignment(unittest.TestCase):
    def setUp(self):
        self.view = demo.TableView()
        self.view.width, self.view.height = demo.TABLE_WIDTH, 720
        self.view.scroll_to(12345)

    def test_numbers_and_their_headers_end_at_the_right_inset(self):
        for sort_column in (0, 3):  # the arrow takes room from the sorted header
            self.view.sort_column = sort_column
            boxes, _ = text_boxes(self.view.build())
            checked = 0
            for x, y, width, flags, text in boxes:
                column = column_of(x)
                left, right, kind = column_edges()[column]
                if kind != "right":
                    continue
                if y == 0 and column == sort_column:
                    right -= demo.ARROW_ROOM
                measured = measure_text(text, demo.FONT_SIZE, flags)
                with self.subTest(text=text, column=column, sort_column=sort_column):
                    self.assertAlmostEqual(x + demo.LEFT_INSET + measured, right - demo.RIGHT_INSET, delta=1.0)
                    self.assertGreaterEqual(x, left)
                    # The box leaves the whole text room: not shortened.
                    self.assertGreaterEqual(width - demo.LEFT_INSET - demo.RIGHT_INSET, measured)
                checked += 1
            self.assertGreater(checked, 5 * 20)

    def test_drawn_numbers_line_up_on_the_right(self):
        image = render_image(self.view.build(), demo.TABLE_WIDTH, 720)
        first_row = demo.HEADER_HEIGHT
        rows = range(first_row, 720 - demo.ROW_HEIGHT, demo.ROW_HEIGHT)
        for left, right, kind in column_edges():
            if kind != "right":
                continue
            ends = []
            for top in rows:
                fill = 0xFF000000 | demo.ROW_FILLS[(self.view.first_row + (top - first_row) // demo.ROW_HEIGHT) & 1]
                ink = [x for x in range(left + 2, right - 1)
                       if any(image.pixel(x, y) != fill for y in range(top + 3, top + demo.ROW_HEIGHT - 3))]
                self.assertTrue(ink, "no text in column at %d, row at %d" % (left, top))
                ends.append(max(ink))
            with self.subTest(column=left):
                # Every number's last digit ends within a couple of pixels of the
                # others, just inside the right inset.
                self.assertLessEqual(max(ends) - min(ends), 2, ends)
                self.assertLessEqual(max(ends), right - int(demo.RIGHT_INSET))
                self.assertGreaterEqual(min(ends), right - int(demo.RIGHT_INSET) - 4)


    def test_contacts_are_shaped_and_start_at_the_right_inset(self):
        boxes, _ = text_boxes(self.view.build())
        shaped = [b for b in boxes if demo.COLUMNS[column_of(b[0])][2] == "shaped" and b[1] > 0]
        self.assertGreater(len(shaped), 20)
        self.assertTrue(all(flags & demo.TEXT_SHAPED for _, _, _, flags, _ in shaped))
        # Right-to-left names end the left inset's width before the cell's
        # right edge (the insets mirrored), whatever their width.
        image = render_image(self.view.build(), demo.TABLE_WIDTH, 720)
        left, right, _ = [e for e in column_edges() if e[2] == "shaped"][0]
        first_row = demo.HEADER_HEIGHT
        ends = []
        for top in range(first_row, 720 - demo.ROW_HEIGHT, demo.ROW_HEIGHT):
            fill = 0xFF000000 | demo.ROW_FILLS[(self.view.first_row + (top - first_row) // demo.ROW_HEIGHT) & 1]
            ink = [x for x in range(left + 2, right - 1)
                   if any(image.pixel(x, y) != fill for y in range(top + 3, top + demo.ROW_HEIGHT - 3))]
            self.assertTrue(ink, "no text in the contact column at row %d" % top)
            ends.append(max(ink))
        self.assertLessEqual(max(ends), right - int(demo.LEFT_INSET) + 1, ends)
        self.assertGreaterEqual(min(ends), right - int(demo.LEFT_INSET) - 4, ends)


class Sorting(unittest.TestCase):
    def test_a_header_sorts_by_its_column_and_a_second_click_reverses(self):
        view = demo.TableView()
        view.width, view.height = demo.TABLE_WIDTH, 400
        view.scroll_to(500)
        numbers = [int(v.replace(",", "")) for v in view.visible_values(0, 10)]
        self.assertEqual(numbers, list(range(501, 511)), "unsorted: the rows' own order")
        everything = list(range(demo.TOTAL_ROWS))
        for column, title in ((3, "Amount"), (1, "Customer"), (4, "Balance"), (5, "Date"), (0, "#")):
            self.assertEqual(demo.COLUMNS[column][0], title)
            orders = {}
            for descending in (False, True):
                view.sort_by(column)  # the first click sorts, the second reverses
                with self.subTest(title=title, descending=descending):
                    self.assertEqual((view.sort_column, view.descending), (column, descending))
                    orders[descending] = [view.data_row(r) for r in range(demo.TOTAL_ROWS)]
                    # The arrow lies at the right end of the sorted column's
                    # header, pointing down when descending.
                    _, polygons = text_boxes(view.build())
                    left, right, _ = column_edges()[column]
                    self.assertEqual(len(polygons), 1)
                    self.assertTrue(all(right - demo.ARROW_ROOM <= x <= right and 0 < y < demo.HEADER_HEIGHT
                                        for x, y in polygons[0]), polygons)
                    tip = polygons[0][2 if descending else 0][1]
                    self.assertEqual(tip > demo.HEADER_HEIGHT / 2, descending)
            with self.subTest(title=title):
                ascending = orders[False]
                self.assertEqual(sorted(ascending), everything, "every row there once")
                values = [demo.cell_text(row, column) for row in ascending]
                keys = [float(v.replace(",", "")) if demo.COLUMNS[column][2] == "right" else v.casefold()
                        for v in values]
                self.assertEqual(keys, sorted(keys))
                self.assertEqual(orders[True], ascending[::-1])
            view.sort_by(11)  # another column (Code), so that the next click starts afresh

    def test_clicks_find_their_column(self):
        x = 0
        for index, (_, width, _) in enumerate(demo.COLUMNS):
            self.assertEqual(demo.column_at(x), index)
            self.assertEqual(demo.column_at(x + width - 1), index)
            x += width
        self.assertIsNone(demo.column_at(demo.TABLE_WIDTH))
        self.assertEqual(demo.TABLE_WIDTH, x, "the window opens showing every column")


if __name__ == "__main__":
    unittest.main()
