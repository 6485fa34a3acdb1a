// One table frame, shared by the benchmark, the native demo and the example
// stream writer: a bold header row, alternating row fills, a text box per cell
// and grid lines, sized to fill width by height pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "glsurface/stream_writer.hpp"

namespace glsurface::examples {

constexpr float kTableRowHeight = 24.0f;
constexpr float kTableColumnWidth = 100.0f;
constexpr float kTableFontSize = 13.0f;
constexpr int kTableMaxGridLines = 20;  // per direction

constexpr std::int32_t kTableHeaderFill = 0xDCE3EC;
constexpr std::int32_t kTableRowFills[2] = {0xFFFFFF, 0xF2F5F9};
constexpr std::int32_t kTableTextColour = 0x202020;
constexpr std::int32_t kTableGridColour = 0xC4CAD2;

// How many columns and rows (the header row included) fit in the frame; at
// least one of each.
struct TableShape {
    int columns;
    int rows;
};
TableShape tableShape(std::int32_t width, std::int32_t height);

// Appends the records of one frame to `writer` (it is not cleared here). The
// caller clears to white. `scrollRow` is the data row shown first under the
// header: each value gives the same glyphs in different places. Allocates
// nothing once `writer` has held a frame of this size and the text pool exists.
void buildTableFrame(StreamWriter& writer, std::int32_t width, std::int32_t height, int scrollRow = 0);

// The deterministic cell texts: about 200 strings of 6 to 16 characters
// (numbers, words, dates), every tenth one too wide for a 100-pixel cell at
// font size 13, already in UTF-16.
std::size_t cellTextPoolSize();
std::u16string_view cellTextAt(std::size_t index);

// The text of a data cell: row counts from the first data row of the whole
// table, so scrolling moves texts between cells.
std::u16string_view cellText(long long row, int column, int columns);

// The bold header text of a column.
std::u16string_view headerText(int column);

}  // namespace glsurface::examples
