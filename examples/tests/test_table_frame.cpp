// The shared table frame: columns that fill the frame, each with one kind of
// value under its name; numbers right-aligned through measured widths, the
// status centred, long names shortened; how scrolling moves the rows; and
// that a warm writer rebuilds it without allocating.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <functional>
#include <map>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "glsurface/glsurface.h"
#include "stream/stream_reader.h"
#include "support/frame_test.h"
#include "table_frame.h"

namespace {

std::atomic<long> allocations{0};

}  // namespace

// Every plain form is replaced, so memory from one form (the graphics driver
// uses some of them) is never released by another.
// GCC cannot see that these malloc/free pairs are the replaced operators
// themselves once gtest's parameter lists are inlined into this file, so its
// mismatch warning is off.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
static void* countedAlloc(std::size_t n) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(n ? n : 1);
}
// Out of line, so that no caller sees operator new's pointer reach free().
[[gnu::noinline]] static void countedFree(void* p) { std::free(p); }
void* operator new(std::size_t n) {
    if (void* p = countedAlloc(n)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return countedAlloc(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return countedAlloc(n); }
void operator delete(void* p) noexcept { countedFree(p); }
void operator delete[](void* p) noexcept { countedFree(p); }
void operator delete(void* p, std::size_t) noexcept { countedFree(p); }
void operator delete[](void* p, std::size_t) noexcept { countedFree(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { countedFree(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { countedFree(p); }

namespace glsurface::examples {
namespace {

using glsurface::test::regionIs;
using glsurface::test::rgbAt;

constexpr float kLeftInset = kTableFontSize * glsurface::kTextLeftInset;
constexpr float kRightInset = kTableFontSize * glsurface::kTextRightInset;

// The column names by index, as kColumns orders them.
enum { kOrder, kCustomer, kCity, kOrdered, kStatus, kQuantity, kUnitPrice, kAmount, kBalance, kProduct, kSalesRep, kDue };

struct Text {
    TextBoxRecord box;
    std::u16string text;
};

// The records of one frame: the cells' rectangles and texts in row order
// (row 0 is the header), the lines, and each record's raw bytes.
struct Walk {
    std::vector<RectangleRecord> rectangles;
    std::vector<Text> texts;
    std::vector<LineRecord> lines;
    std::vector<std::vector<std::uint8_t>> cellRecords;  // rectangle then text, cell by cell
    int others = 0;
    StopReason stop = StopReason::None;
    const Text& at(int row, int column, int columns) const {
        return texts[static_cast<std::size_t>(row * columns + column)];
    }
};

Walk walk(const StreamWriter& w) {
    Walk out;
    StreamReader reader(w.data(), static_cast<std::uint64_t>(w.size()));
    Record r;
    while (reader.next(r)) {
        const std::uint8_t* bytes = w.data() + r.offset;
        switch (r.opcode) {
            case Opcode::Rectangle:
                out.rectangles.push_back(r.rectangle);
                out.cellRecords.emplace_back(bytes, bytes + r.length);
                break;
            case Opcode::Line: out.lines.push_back(r.line); break;
            case Opcode::TextBox: {
                std::u16string s;
                for (std::uint32_t i = 0; i < r.textBox.text.count; ++i) s += char16_t(r.textBox.text.at(i));
                out.texts.push_back({r.textBox, s});
                out.cellRecords.emplace_back(bytes, bytes + r.length);
                break;
            }
            default: ++out.others; break;
        }
    }
    out.stop = reader.stopReason();
    return out;
}

float measure(const std::u16string& s, std::uint8_t flags) {
    const std::vector<std::uint16_t> units(s.begin(), s.end());
    return gpu_measure_text(units.data(), static_cast<std::int32_t>(units.size()), kTableFontSize, flags);
}

std::string narrow(std::u16string_view s) {
    std::string out;
    for (char16_t c : s) out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

int columnWidth(const TableShape& s, int c) { return s.edges[c + 1] - s.edges[c]; }

// The leftmost and rightmost pixel columns in [x0, x1) x [y0, y1) that differ
// from `fill` by more than `tolerance` in a channel; {-1, -1} when none does.
struct Ink {
    int left = -1, right = -1;
};
Ink inkIn(const FrameImage& image, int x0, int x1, int y0, int y1, std::uint32_t fill, int tolerance = 40) {
    Ink ink;
    for (int x = x0; x < x1; ++x)
        for (int y = y0; y < y1; ++y) {
            const std::uint32_t p = rgbAt(image, x, y);
            bool differs = false;
            for (int shift = 0; shift < 24; shift += 8)
                differs |= std::abs(int((p >> shift) & 0xFF) - int((fill >> shift) & 0xFF)) > tolerance;
            if (!differs) continue;
            if (ink.left < 0) ink.left = x;
            ink.right = x;
            break;
        }
    return ink;
}

TEST(TableFrame, ColumnsFillTheWidthInProportionToTheirBaseWidths) {
    const struct {
        int width, columns;
    } cases[] = {
        {1, 1},      // narrower than the first column: it alone, squeezed
        {67, 1},     {68, 1},    {400, 3},  // the first three fit
        {960, 9},    {1255, 11}, {1256, 12},  // all twelve from the sum of the base widths on
        {1920, 12},  {5000, 12},
    };
    for (const auto& c : cases) {
        const TableShape s = tableShape(c.width, 100);
        EXPECT_EQ(s.columns, c.columns) << c.width;
        EXPECT_EQ(s.edges[0], 0);
        EXPECT_EQ(s.right(), c.width) << "the columns fill the frame";
        long long baseSum = 0;
        for (int k = 0; k < s.columns; ++k) baseSum += tableColumn(k).baseWidth;
        EXPECT_LE(baseSum, std::max<long long>(c.width, tableColumn(0).baseWidth)) << c.width;
        // Proportional to the base widths; the last column takes the rest.
        for (int k = 0; k + 1 < s.columns; ++k)
            EXPECT_EQ(columnWidth(s, k), tableColumn(k).baseWidth * static_cast<long long>(c.width) / baseSum)
                << c.width << " column " << k;
        const long long lastShare = tableColumn(s.columns - 1).baseWidth * static_cast<long long>(c.width) / baseSum;
        EXPECT_GE(columnWidth(s, s.columns - 1), lastShare) << c.width;
        EXPECT_LT(columnWidth(s, s.columns - 1), lastShare + s.columns) << c.width;
        // The header row's fills tile the frame.
        StreamWriter w;
        buildTableFrame(w, c.width, 100);
        const Walk f = walk(w);
        float x = 0.0f;
        for (int k = 0; k < s.columns; ++k) {
            EXPECT_EQ(f.rectangles[k].x, x) << c.width << " column " << k;
            x += f.rectangles[k].width;
        }
        EXPECT_EQ(x, static_cast<float>(c.width));
    }
}

TEST(TableFrame, FullWidthIsTheNarrowestFrameWithEveryColumn) {
    EXPECT_EQ(tableFullWidth(), 1256);  // the demos open this wide
    EXPECT_EQ(tableShape(tableFullWidth(), 100).columns, kTableColumnCount);
    EXPECT_EQ(tableShape(tableFullWidth() - 1, 100).columns, kTableColumnCount - 1);
}

TEST(TableFrame, EachColumnHoldsOneKindOfValueUnderTheHeaderNamingIt) {
    const auto digits = [](char c) { return c >= '0' && c <= '9'; };
    // Grouped by thousands, optionally with a sign and cents.
    const auto number = [&](const std::string& s, bool cents, bool sign) {
        const std::size_t i = (sign && !s.empty() && s[0] == '-') ? 1 : 0;
        if (s.size() < i + (cents ? 4 : 1)) return false;
        const std::size_t end = cents ? s.size() - 3 : s.size();
        if (cents && (s[end] != '.' || !digits(s[end + 1]) || !digits(s[end + 2]))) return false;
        const std::size_t len = end - i;
        for (std::size_t k = 0; k < len; ++k) {
            const bool comma = (len - k) % 4 == 0;
            if (comma ? s[i + k] != ',' : !digits(s[i + k])) return false;
        }
        return len % 4 != 0;
    };
    const auto date = [&](const std::string& s) {
        return s.size() == 10 && s[4] == '-' && s[7] == '-' && s.compare(0, 2, "20") == 0 &&
               std::all_of(s.begin(), s.end(), [&](char c) { return c == '-' || digits(c); }) &&
               s.substr(5, 2) >= "01" && s.substr(5, 2) <= "12" && s.substr(8, 2) >= "01" && s.substr(8, 2) <= "31";
    };
    const auto words = [](const std::string& s) {
        return !s.empty() && std::isupper(static_cast<unsigned char>(s[0])) &&
               std::none_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    // A city name: words, or a name in a script without capitals (narrowed
    // to '?' per code unit here).
    const auto place = [&](const std::string& s) {
        return words(s) || (!s.empty() && s[0] == '?' && std::none_of(s.begin(), s.end(), digits));
    };
    const std::set<std::string> statuses = {"Draft", "Open", "Shipped", "Overdue", "Paid", "Cancelled", "Credit"};
    const struct {
        int column;
        const char* header;
        CellAlign align;
        std::function<bool(const std::string&)> holds;
    } columns[] = {
        {kOrder, "Order", CellAlign::Right,
         [&](const std::string& s) { return s.size() == 6 && std::all_of(s.begin(), s.end(), digits); }},
        {kCustomer, "Customer", CellAlign::Left, words},
        {kCity, "City", CellAlign::Left, place},
        {kOrdered, "Ordered", CellAlign::Left, date},
        {kStatus, "Status", CellAlign::Centre, [&](const std::string& s) { return statuses.count(s) == 1; }},
        {kQuantity, "Quantity", CellAlign::Right, [&](const std::string& s) { return number(s, false, false); }},
        {kUnitPrice, "Unit price", CellAlign::Right, [&](const std::string& s) { return number(s, true, false); }},
        {kAmount, "Amount", CellAlign::Right, [&](const std::string& s) { return number(s, true, false); }},
        {kBalance, "Balance", CellAlign::Right, [&](const std::string& s) { return number(s, true, true); }},
        {kProduct, "Product", CellAlign::Left, [](const std::string& s) { return !s.empty(); }},
        {kSalesRep, "Sales rep", CellAlign::Left, words},
        {kDue, "Due", CellAlign::Left, date},
    };
    ASSERT_EQ(std::size(columns), std::size_t(kTableColumnCount));
    for (const auto& c : columns) {
        EXPECT_STREQ(tableColumn(c.column).title, c.header);
        EXPECT_EQ(narrow(headerText(c.column)), c.header);
        EXPECT_EQ(tableColumn(c.column).align, c.align) << c.header;
        for (long long row = 0; row < static_cast<long long>(cellTextPoolSize()); ++row)
            EXPECT_TRUE(c.holds(narrow(cellText(row, c.column)))) << c.header << " row " << row << ": "
                                                                  << narrow(cellText(row, c.column));
    }
    // Orders run upwards; the due date follows the order date; a paid order owes nothing.
    for (long long row = 0; row < static_cast<long long>(cellTextPoolSize()); ++row) {
        if (row > 0) {
            EXPECT_LT(narrow(cellText(row - 1, kOrder)), narrow(cellText(row, kOrder)));
        }
        EXPECT_GT(narrow(cellText(row, kDue)), narrow(cellText(row, kOrdered))) << row;
        if (cellText(row, kStatus) == u"Paid") {
            EXPECT_EQ(narrow(cellText(row, kBalance)), "0.00") << row;
        }
    }
    // The same pool on every platform.
    EXPECT_EQ(narrow(cellText(0, kOrder)), "104202");
    EXPECT_EQ(narrow(cellText(0, kCustomer)), "Northgate Building Materials and Hardware Wholesale");
    EXPECT_EQ(narrow(cellText(0, kAmount)), "214,941.54");
    EXPECT_EQ(narrow(cellText(0, kDue)), "2025-11-21");
    EXPECT_EQ(narrow(cellText(199, kOrder)), narrow(cellText(-1, kOrder)));

    // The frame's header row: bold, the titles in order, aligned as their columns.
    StreamWriter w;
    buildTableFrame(w, 1920, 1080);
    const Walk f = walk(w);
    for (int c = 0; c < kTableColumnCount; ++c) {
        const Text& h = f.at(0, c, kTableColumnCount);
        EXPECT_EQ(h.text, headerText(c));
        EXPECT_TRUE(h.box.flags & kTextBold) << c;
        EXPECT_EQ((h.box.flags & kTextCentred) != 0, tableColumn(c).align == CellAlign::Centre) << c;
        for (int r = 1; r < 45; ++r) EXPECT_FALSE(f.at(r, c, kTableColumnCount).box.flags & kTextBold);
    }
}

// The text of a right-aligned cell ends at its column's right inset: where
// the layout starts it (the box's left inset) plus the width the library
// measures for it, measured here afresh.
TEST(TableFrame, NumbersEndAtTheRightInsetOfTheirColumn) {
    const struct {
        int width, height, scroll;
    } frames[] = {{1920, 1080, 0}, {960, 360, 57}, {400, 200, -3}, {1256, 240, 1000001}, {30, 100, 0}};
    for (const auto& fr : frames) {
        const TableShape s = tableShape(fr.width, fr.height);
        StreamWriter w;
        buildTableFrame(w, fr.width, fr.height, fr.scroll);
        const Walk f = walk(w);
        int checked = 0, squeezed = 0;
        for (int c = 0; c < s.columns; ++c) {
            if (tableColumn(c).align != CellAlign::Right) continue;
            const float right = static_cast<float>(s.edges[c + 1]);
            for (int r = 0; r < s.rows; ++r) {
                const Text& t = f.at(r, c, s.columns);
                const float width = measure(t.text, t.box.flags);
                ASSERT_GT(width, 0.0f);
                const float room = static_cast<float>(columnWidth(s, c)) - kLeftInset - kRightInset;
                if (width > room) {
                    // Too wide for its column: the plain box, which shortens it.
                    EXPECT_EQ(t.box.x, static_cast<float>(s.edges[c])) << narrow(t.text);
                    EXPECT_EQ(t.box.width, static_cast<float>(columnWidth(s, c))) << narrow(t.text);
                    ++squeezed;
                    continue;
                }
                const float end = t.box.x + kLeftInset + width;
                EXPECT_NEAR(end, right - kRightInset, 1.0f) << fr.width << " row " << r << " column " << c;
                // Not shortened: the box leaves the whole text room.
                EXPECT_GE((t.box.width - kLeftInset) - kRightInset, width) << narrow(t.text);
                EXPECT_GE(t.box.x, static_cast<float>(s.edges[c])) << "inside its column";
                ++checked;
            }
        }
        // Only the frame squeezed below the first column's base width has
        // numbers too wide for it.
        EXPECT_EQ(squeezed > 0, fr.width < tableColumn(0).baseWidth) << fr.width;
        EXPECT_GT(checked + squeezed, 0) << fr.width;
    }
}

// The tests that draw the frame run on both renderers.
using TableFramePixels = glsurface::test::RendererTest;

TEST_P(TableFramePixels, DrawnNumbersLineUpOnTheRightAndStatusesOnTheCentre) {
    StreamWriter w;
    buildTableFrame(w, 1920, 1080, 5);
    const FrameImage image = glsurface::test::render(w, 1920, 1080);
    const TableShape s = tableShape(1920, 1080);
    const Walk f = walk(w);
    for (int c = 0; c < s.columns; ++c) {
        const CellAlign align = tableColumn(c).align;
        if (align == CellAlign::Left) continue;
        int lowest = 1 << 30, highest = -1;
        // Ink ends where the pen ends less the last glyph's right side
        // bearing, which differs from glyph to glyph and from face to face:
        // numbers are compared with those ending in the same character.
        std::map<char16_t, std::pair<int, int>> byLastUnit;  // lowest and highest right edge
        int alongside = 0;                                    // numbers with an earlier one to compare
        for (int r = 1; r < s.rows; ++r) {
            const std::uint32_t fill = std::uint32_t(kTableRowFills[(5 + r - 1) & 1]);
            const int y0 = r * 24 + 2, y1 = r * 24 + 22;
            const Ink ink = inkIn(image, s.edges[c] + 1, s.edges[c + 1], y0, y1, fill);
            ASSERT_GE(ink.left, 0) << "row " << r << " column " << c;
            if (align == CellAlign::Right) {
                lowest = std::min(lowest, ink.right), highest = std::max(highest, ink.right);
                const std::u16string& text = f.at(r, c, s.columns).text;
                ASSERT_FALSE(text.empty()) << "row " << r << " column " << c;
                const auto [it, first] = byLastUnit.try_emplace(text.back(), ink.right, ink.right);
                if (!first) {
                    it->second = {std::min(it->second.first, ink.right), std::max(it->second.second, ink.right)};
                    ++alongside;
                }
            } else {
                const int centre2 = s.edges[c] + s.edges[c + 1];  // twice the column's centre
                EXPECT_NEAR(ink.left + ink.right, centre2, 4) << "status of row " << r << " is centred";
            }
        }
        if (align == CellAlign::Right) {
            // Every number's last digit ends within a pixel or two of the
            // others ending in the same digit, and all just inside the right
            // inset.
            for (const auto& [unit, edges] : byLastUnit) {
                EXPECT_LE(edges.second - edges.first, 2) << "column " << c << ", numbers ending in " << char(unit);
            }
            EXPECT_GE(alongside, s.rows / 2) << "column " << c << ": most numbers are compared";
            EXPECT_LE(highest, s.edges[c + 1] - static_cast<int>(kRightInset)) << "column " << c;
            EXPECT_GE(lowest, s.edges[c + 1] - static_cast<int>(kRightInset) - 3) << "column " << c;
        }
    }
}

TEST_P(TableFramePixels, LongNamesAreShortenedAndNoTextCrossesItsColumn) {
    StreamWriter w;
    buildTableFrame(w, 1920, 1080);
    const TableShape s = tableShape(1920, 1080);
    const Walk f = walk(w);
    // Some customers are too wide for their column even at 1920 pixels: the
    // layout shortens them with the ellipsis.
    int tooWide = 0;
    for (int r = 1; r < s.rows; ++r) {
        const Text& t = f.at(r, kCustomer, s.columns);
        tooWide += measure(t.text, 0) > (t.box.width - kLeftInset) - kRightInset;
    }
    EXPECT_GE(tooWide, 3);
    EXPECT_LT(tooWide, s.rows - 1);

    const FrameImage image = glsurface::test::render(w, 1920, 1080);
    for (int r = 1; r < s.rows; ++r) {
        const std::uint32_t fill = std::uint32_t(kTableRowFills[(r - 1) & 1]);
        const int y0 = r * 24 + 2, y1 = r * 24 + 22;
        // The shortened name, ellipsis included, ends inside the right inset.
        const Ink name = inkIn(image, s.edges[kCustomer] + 1, s.edges[kCustomer + 1], y0, y1, fill);
        EXPECT_LE(name.right, s.edges[kCustomer + 1] - 3) << "row " << r;
        // Beside every column boundary: the fill, no text (the last line lies
        // inside the frame).
        for (int c = 0; c < s.columns; ++c) {
            const int end = std::min(s.edges[c + 1], s.right() - 1);
            EXPECT_EQ(inkIn(image, end - 2, end, y0, y1, fill, 0).left, -1)
                << "right end of row " << r << " column " << c;
            EXPECT_EQ(inkIn(image, s.edges[c] + 1, s.edges[c] + 3, y0, y1, fill, 0).left, -1)
                << "left end of row " << r << " column " << c;
        }
    }
}

TEST_P(TableFramePixels, DrawsHeaderRowFillsAndGrid) {
    StreamWriter w;
    buildTableFrame(w, 1920, 1090);  // 45 rows and a 10-pixel band below
    const TableShape s = tableShape(1920, 1090);
    ASSERT_EQ(s.rows, 45);
    OffscreenOptions options;
    options.background = 0xFFFFFF;
    const FrameImage image = glsurface::test::render(w, 1920, 1090, options);
    const int right = 1920, bottom = 45 * 24;
    // Cell corners away from the text: header fill, then alternating rows.
    const int x = s.edges[1] - 3;
    EXPECT_TRUE(regionIs(image, x, 2, x + 2, 4, kTableHeaderFill));
    EXPECT_TRUE(regionIs(image, x, 26, x + 2, 28, kTableRowFills[0]));
    EXPECT_TRUE(regionIs(image, x, 50, x + 2, 52, kTableRowFills[1]));
    // A vertical line on every column edge, the last inside the frame.
    for (int c = 0; c < s.columns; ++c) EXPECT_TRUE(regionIs(image, s.edges[c], 30, s.edges[c] + 1, 40, kTableGridColour));
    EXPECT_TRUE(regionIs(image, right - 1, 30, right, bottom, kTableGridColour));
    // Rules above and below the header and below the last row, none between
    // data rows.
    EXPECT_TRUE(regionIs(image, 10, 0, 20, 1, kTableGridColour));
    EXPECT_TRUE(regionIs(image, 10, 24, 20, 25, kTableGridColour));
    EXPECT_TRUE(regionIs(image, 10, bottom - 1, 20, bottom, kTableGridColour));
    EXPECT_TRUE(regionIs(image, x, 46, x + 2, 48, kTableRowFills[0]));
    EXPECT_TRUE(regionIs(image, x, 48, x + 2, 50, kTableRowFills[1]));
    // Below the last row: the white clear.
    EXPECT_TRUE(regionIs(image, 0, bottom, right, 1090, 0xFFFFFF));
}

TEST(TableFrame, SmallAndDegenerateSizesStillGiveOneCell) {
    const struct {
        int width, height, columns, rows, lines;
    } cases[] = {
        {1, 1, 1, 1, 4},            // one header cell: two rules, two column edges
        {250, 60, 2, 2, 6},         // a partial row left empty
        {3000, 2000, 12, 83, 16},   // every column, three rules
        {-5, -7, 1, 1, 4},          // sizes below 1 are 1
    };
    for (const auto& c : cases) {
        StreamWriter w;
        buildTableFrame(w, c.width, c.height);
        const Walk f = walk(w);
        EXPECT_EQ(f.rectangles.size(), std::size_t(c.columns * c.rows)) << c.width << "x" << c.height;
        EXPECT_EQ(f.texts.size(), std::size_t(c.columns * c.rows)) << c.width << "x" << c.height;
        EXPECT_EQ(f.lines.size(), std::size_t(c.lines)) << c.width << "x" << c.height;
        EXPECT_EQ(f.others, 0);
        EXPECT_EQ(f.stop, StopReason::End);
    }
}

// A record with its y field (bytes 5 to 8 of rectangles and text boxes) zeroed.
std::vector<std::uint8_t> withoutY(std::vector<std::uint8_t> record) {
    std::fill(record.begin() + 5, record.begin() + 9, std::uint8_t(0));
    return record;
}

TEST_P(TableFramePixels, ScrollingMovesWholeRowsAndKeepsTheirBytes) {
    const int width = 960, height = 240;
    const TableShape s = tableShape(width, height);
    const std::size_t perRow = 2 * static_cast<std::size_t>(s.columns);  // rectangle and text per cell
    StreamWriter a, b;
    buildTableFrame(a, width, height, 0);
    buildTableFrame(b, width, height, 2);
    const Walk fa = walk(a), fb = walk(b);
    // Data row r of the scrolled frame is data row r + 2 of the first, byte for
    // byte but for its y: the same texts in the same places of the row.
    for (int r = 1; r + 2 < s.rows; ++r)
        for (std::size_t k = 0; k < perRow; ++k)
            EXPECT_EQ(withoutY(fb.cellRecords[r * perRow + k]), withoutY(fa.cellRecords[(r + 2) * perRow + k]))
                << "row " << r << " record " << k;
    // The header row does not move.
    for (std::size_t k = 0; k < perRow; ++k) EXPECT_EQ(fb.cellRecords[k], fa.cellRecords[k]);
    // The pool repeats: a whole period further on (or back) is the same frame.
    for (long long scroll : {0LL + static_cast<long long>(cellTextPoolSize()), -2LL * static_cast<long long>(cellTextPoolSize())}) {
        StreamWriter c;
        buildTableFrame(c, width, height, static_cast<int>(scroll));
        EXPECT_EQ(c.bytes(), a.bytes()) << scroll;
    }
    // Scrolling by an odd number of rows swaps the alternating fills.
    StreamWriter odd;
    buildTableFrame(odd, width, height, 3);
    const FrameImage ia = glsurface::test::render(a, width, height), io = glsurface::test::render(odd, width, height);
    EXPECT_EQ(rgbAt(ia, s.edges[1] - 3, 30), std::uint32_t(kTableRowFills[0]));
    EXPECT_EQ(rgbAt(io, s.edges[1] - 3, 30), std::uint32_t(kTableRowFills[1]));
}

TEST(TableFrame, WarmWriterRebuildsScrolledFramesWithoutAllocating) {
    StreamWriter w;
    buildTableFrame(w, 1920, 1080, 0);  // warms the writer and the text pool, measured once
    long worst = 0;
    for (int scroll = 1; scroll < 60; ++scroll) {
        const long before = allocations.load();
        w.clear();
        buildTableFrame(w, 1920, 1080, scroll);
        worst = std::max(worst, allocations.load() - before);
    }
    EXPECT_EQ(worst, 0);
}

}  // namespace
GLSURFACE_ON_BOTH_RENDERERS(TableFramePixels);

}  // namespace glsurface::examples
