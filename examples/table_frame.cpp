#include "table_frame.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace glsurface::examples {

namespace {

constexpr std::size_t kPoolSize = 200;

// Fit in a cell (at most about 80 pixels at font size 13).
const char* const kWords[] = {
    "Apples",    "Invoice",   "Shipped",   "Pending",   "Delivered", "Returned",  "Berlin",   "Lisbon",
    "Oslo HQ",   "Toronto",   "Nairobi",   "Jakarta",   "Widgets",   "Gadgets",   "Bolts M6", "Paid",
    "Open item", "On hold",   "Approved",  "Rejected",  "Draft v2",  "Cancelled", "Backlog",  "Priority",
    "Low stock", "Restocked", "Sample 7",  "Batch 12",  "Region 4",  "Transfer",
};

// Too wide for a cell: shortened with the ellipsis.
const char* const kWideTexts[] = {
    "WAREHOUSE NORTH7", "OVERDUE PAYMENTS", "QUARTERLY REPORT", "MANUFACTURING AB", "MAXIMUM WORKLOAD",
    "HEADQUARTERS WWM", "MEMORANDUM OF UW", "WHOLESALE MARKET", "DOWNTOWN MALL NW", "WEST WING MEMO M",
    "MOMENTUM WEBWORK", "NORTHWEST DOMAIN", "WAGON WHEEL WORK", "HOMEWARD MOMENTS", "MIDWEST WAREHOUS",
    "WORLDWIDE MEDIUM", "MOHAWK MEADOWS W", "WOMENSWEAR DEMOS", "MACHINE WORKSHOP", "WARM WEATHER MOW",
};

const char* const kHeaders[] = {"Account", "Customer", "Amount", "Date", "Status", "Region", "Balance", "Item"};

// A small linear congruential generator: the same pool on every platform.
struct Lcg {
    std::uint32_t state;
    std::uint32_t next() {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }
};

std::string formatNumber(std::uint32_t cents) {
    const std::uint32_t whole = cents / 100;
    char digits[16];
    std::snprintf(digits, sizeof digits, "%u", static_cast<unsigned>(whole));
    std::string out;
    const std::size_t n = std::char_traits<char>::length(digits);
    for (std::size_t i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    char fraction[8];
    std::snprintf(fraction, sizeof fraction, ".%02u", static_cast<unsigned>(cents % 100));
    return out + fraction;
}

std::string poolString(std::size_t i, Lcg& random) {
    if (i % 10 == 9) return kWideTexts[(i / 10) % (sizeof kWideTexts / sizeof *kWideTexts)];
    char buffer[32];
    switch (i % 3) {
        case 0:  // 1,000.00 to 999,999.99: 8 to 10 characters
            return formatNumber(100000 + random.next() % 99900000);
        case 1: {
            std::snprintf(buffer, sizeof buffer, "%04u-%02u-%02u", 2000 + random.next() % 30, 1 + random.next() % 12,
                          1 + random.next() % 28);
            return buffer;
        }
        default:
            return kWords[random.next() % (sizeof kWords / sizeof *kWords)];
    }
}

struct TextPool {
    std::vector<std::u16string> cells;
    std::vector<std::u16string> headers;
    TextPool() {
        Lcg random{12345};
        for (std::size_t i = 0; i < kPoolSize; ++i) cells.push_back(StreamWriter::utf8ToUtf16(poolString(i, random)));
        for (const char* h : kHeaders) headers.push_back(StreamWriter::utf8ToUtf16(h));
    }
};

const TextPool& pool() {
    static const TextPool instance;
    return instance;
}

// Upper bound of the bytes one frame appends, so that a warm writer never grows.
std::size_t frameBytesBound(const TableShape& shape) {
    const std::size_t cells = static_cast<std::size_t>(shape.columns) * static_cast<std::size_t>(shape.rows);
    return cells * (29 + 28 + 2 * 16) + 2 * kTableMaxGridLines * 25;
}

// Grid line k of `count` sits on boundary round(k * boundaries / (count - 1)).
float gridPosition(int k, int lines, int cellCount, float cellSize) {
    if (lines <= 1) return 0.0f;
    const long long boundary = (2LL * k * cellCount + (lines - 1)) / (2LL * (lines - 1));
    return static_cast<float>(boundary) * cellSize;
}

void appendGrid(StreamWriter& w, const TableShape& shape) {
    const int vertical = std::min(shape.columns + 1, kTableMaxGridLines);
    const int horizontal = std::min(shape.rows + 1, kTableMaxGridLines);
    const float right = static_cast<float>(shape.columns) * kTableColumnWidth;
    const float bottom = static_cast<float>(shape.rows) * kTableRowHeight;
    // Lines run through pixel centres so a width of 1 covers exactly one pixel.
    for (int k = 0; k < horizontal; ++k) {
        const float y = std::min(gridPosition(k, horizontal, shape.rows, kTableRowHeight), bottom - 1.0f) + 0.5f;
        w.line(0.0f, y, right, y, kTableGridColour, 1.0f);
    }
    for (int k = 0; k < vertical; ++k) {
        const float x = std::min(gridPosition(k, vertical, shape.columns, kTableColumnWidth), right - 1.0f) + 0.5f;
        w.line(x, 0.0f, x, bottom, kTableGridColour, 1.0f);
    }
}

}  // namespace

TableShape tableShape(std::int32_t width, std::int32_t height) {
    const int columns = static_cast<int>(std::max<std::int32_t>(1, width / static_cast<std::int32_t>(kTableColumnWidth)));
    const int rows = static_cast<int>(std::max<std::int32_t>(1, height / static_cast<std::int32_t>(kTableRowHeight)));
    return TableShape{columns, rows};
}

std::size_t cellTextPoolSize() { return pool().cells.size(); }

std::u16string_view cellTextAt(std::size_t index) { return pool().cells[index % pool().cells.size()]; }

std::u16string_view cellText(long long row, int column, int columns) {
    const long long n = static_cast<long long>(pool().cells.size());
    const long long index = ((row * columns + column) % n + n) % n;
    return pool().cells[static_cast<std::size_t>(index)];
}

std::u16string_view headerText(int column) {
    const auto& headers = pool().headers;
    return headers[static_cast<std::size_t>(column) % headers.size()];
}

void buildTableFrame(StreamWriter& w, std::int32_t width, std::int32_t height, int scrollRow) {
    const TableShape shape = tableShape(width, height);
    w.reserve(static_cast<std::size_t>(w.size()) + frameBytesBound(shape));
    for (int c = 0; c < shape.columns; ++c) {
        const float x = static_cast<float>(c) * kTableColumnWidth;
        w.rectangle(x, 0.0f, kTableColumnWidth, kTableRowHeight, kTableHeaderFill);
        w.textBox(x, 0.0f, kTableColumnWidth, kTableRowHeight, kTableTextColour, kTableFontSize, kTextBold,
                  headerText(c));
    }
    for (int r = 1; r < shape.rows; ++r) {
        const long long dataRow = static_cast<long long>(scrollRow) + (r - 1);
        const float y = static_cast<float>(r) * kTableRowHeight;
        const std::int32_t fill = kTableRowFills[dataRow & 1];
        for (int c = 0; c < shape.columns; ++c) {
            const float x = static_cast<float>(c) * kTableColumnWidth;
            w.rectangle(x, y, kTableColumnWidth, kTableRowHeight, fill);
            w.textBox(x, y, kTableColumnWidth, kTableRowHeight, kTableTextColour, kTableFontSize, 0,
                      cellText(dataRow, c, shape.columns));
        }
    }
    // The rectangles and texts above are batched; lines flush them first and
    // so lie on top.
    appendGrid(w, shape);
}

}  // namespace glsurface::examples
