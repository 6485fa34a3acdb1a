// One table frame, shared by the benchmark, the native demo, the table
// snapshot and the example stream writer: a bold header row naming each
// column, alternating row fills, a text box per cell and grid lines, filling
// width by height pixels.
//
// Each column holds one kind of value (order numbers, customers, cities,
// dates, statuses, quantities, money...). Numbers are right-aligned through
// widths measured by the library (gpu_measure_text, the width the text-box
// layout itself uses), the status is centred, and names too long for their
// column are shortened with the ellipsis by the library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "glsurface/stream_writer.hpp"

namespace glsurface::examples {

constexpr float kTableRowHeight = 24.0f;
constexpr float kTableFontSize = 13.0f;
constexpr int kTableColumnCount = 12;

constexpr std::int32_t kTableHeaderFill = 0xDCE3EC;
constexpr std::int32_t kTableRowFills[2] = {0xFFFFFF, 0xF2F5F9};
constexpr std::int32_t kTableTextColour = 0x202020;
constexpr std::int32_t kTableGridColour = 0xC4CAD2;

enum class CellAlign { Left, Centre, Right };

struct TableColumn {
    const char* title;  // the header text
    CellAlign align;    // of the header and the cells alike
    int baseWidth;      // pixels: shown columns grow in proportion to these to fill the frame
};

// Column 0 <= column < kTableColumnCount, in the order shown.
const TableColumn& tableColumn(int column);

// The columns shown in a frame: the first ones whose base widths fit in it
// (at least one), widened in proportion to their base widths so that they
// fill it, the last one taking what rounding leaves. Column c spans
// edges[c] to edges[c + 1], whole pixels. `rows` counts the header row and
// the whole data rows that fit (at least one row in all).
struct TableShape {
    int columns;
    int rows;
    std::int32_t edges[kTableColumnCount + 1];
    std::int32_t right() const { return edges[columns]; }  // the frame's width
};
TableShape tableShape(std::int32_t width, std::int32_t height);

// The narrowest frame that shows every column: the sum of their base widths.
std::int32_t tableFullWidth();

// Appends the records of one frame to `writer` (it is not cleared here). The
// caller clears to white. `scrollRow` is the data row shown first under the
// header: each value gives the same glyphs in different places. Deterministic:
// the same texts, cells and columns on every platform; only where a
// right-aligned text starts follows the platform's font. Allocates nothing
// once `writer` has held a frame of this size and the text pool exists.
void buildTableFrame(StreamWriter& writer, std::int32_t width, std::int32_t height, int scrollRow = 0);

// As buildTableFrame, for hosts that sort: the data row shown at position p
// of the table (p = scrollRow for the first row under the header) is
// order[p] (positions below 0 or at or past `rowCount` are left empty), or
// p itself when `order` is null (only positions at or past `rowCount` are
// left empty). Row fills alternate with the position.
void buildOrderedTableFrame(StreamWriter& writer, std::int32_t width, std::int32_t height, long long scrollRow,
                            const std::int32_t* order, long long rowCount);

// The text pool: a fixed set of data rows, made once, deterministic (its own
// random generator), already in UTF-16 and measured once each at the frame's
// font size (regular for cells, bold for headers). Data rows repeat with
// this period.
std::size_t cellTextPoolSize();

// The text of a data cell: row counts from the first data row of the whole
// table (any value; the pool repeats), so scrolling moves texts between rows.
std::u16string_view cellText(long long row, int column);

// The bold header text of a column: its title.
std::u16string_view headerText(int column);

}  // namespace glsurface::examples
