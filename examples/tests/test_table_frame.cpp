// The shared table frame: its record structure, what it draws, how scrolling
// moves the texts, and that a warm writer rebuilds it without allocating.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <set>
#include <string>

#include "stream/stream_reader.h"
#include "support/frame_test.h"
#include "table_frame.h"

namespace {

std::atomic<long> allocations{0};

}  // namespace

// Every plain form is replaced, so memory from one form (the graphics driver
// uses some of them) is never released by another. GCC cannot see that these
// malloc/free pairs are the replaced operators themselves once gtest's
// parameter lists are inlined into this file, so its mismatch warning is off.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
static void* countedAlloc(std::size_t n) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(n ? n : 1);
}
void* operator new(std::size_t n) {
    if (void* p = countedAlloc(n)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return countedAlloc(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return countedAlloc(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace glsurface::examples {
namespace {

using glsurface::test::regionIs;
using glsurface::test::rgbAt;

struct Walk {
    int rectangles = 0, texts = 0, lines = 0, others = 0;
    std::vector<TextBoxRecord> textRecords;
    std::vector<std::u16string> strings;
    StopReason stop = StopReason::None;
};

Walk walk(const StreamWriter& w) {
    Walk out;
    StreamReader reader(w.data(), static_cast<std::uint64_t>(w.size()));
    Record r;
    while (reader.next(r)) {
        switch (r.opcode) {
            case Opcode::Rectangle: ++out.rectangles; break;
            case Opcode::Line: ++out.lines; break;
            case Opcode::TextBox: {
                ++out.texts;
                out.textRecords.push_back(r.textBox);
                std::u16string s;
                for (std::uint32_t i = 0; i < r.textBox.text.count; ++i) s += char16_t(r.textBox.text.at(i));
                out.strings.push_back(s);
                break;
            }
            default: ++out.others; break;
        }
    }
    out.stop = reader.stopReason();
    return out;
}

TEST(TableFrame, FullHdFrameHasOneFillAndOneTextPerCellAndFortyGridLines) {
    EXPECT_EQ(tableShape(1920, 1080).columns, 19);
    EXPECT_EQ(tableShape(1920, 1080).rows, 45);
    StreamWriter w;
    buildTableFrame(w, 1920, 1080);
    const Walk f = walk(w);
    EXPECT_EQ(f.stop, StopReason::End);
    EXPECT_EQ(f.rectangles, 19 * 45);
    EXPECT_EQ(f.texts, 19 * 45);
    EXPECT_EQ(f.lines, 40);
    EXPECT_EQ(f.others, 0);
    int bold = 0, wide = 0;
    for (std::size_t i = 0; i < f.textRecords.size(); ++i) {
        const TextBoxRecord& t = f.textRecords[i];
        EXPECT_EQ(t.fontSize, 13.0f);
        EXPECT_EQ(t.width, 100.0f);
        EXPECT_EQ(t.height, 24.0f);
        bold += (t.flags & kTextBold) != 0;
        if (i >= 19) {  // data cells
            EXPECT_GE(f.strings[i].size(), 6u) << i;
            EXPECT_LE(f.strings[i].size(), 16u) << i;
            wide += f.strings[i].size() >= 15;
        }
    }
    EXPECT_EQ(bold, 19);  // the header row only
    EXPECT_EQ(wide, 19 * 44 / 10);
}

TEST(TableFrame, SmallAndDegenerateSizesStillGiveOneCell) {
    const struct {
        int width, height, columns, rows, lines;
    } cases[] = {
        {1, 1, 1, 1, 4},          // one header cell, two lines each way
        {250, 60, 2, 2, 6},       // partial column and row left empty
        {3000, 2000, 30, 83, 40}  // more boundaries than grid lines
    };
    for (const auto& c : cases) {
        StreamWriter w;
        buildTableFrame(w, c.width, c.height);
        const Walk f = walk(w);
        EXPECT_EQ(f.rectangles, c.columns * c.rows) << c.width << "x" << c.height;
        EXPECT_EQ(f.lines, c.lines) << c.width << "x" << c.height;
        EXPECT_EQ(f.stop, StopReason::End);
    }
}

// The tests that draw the frame run on both renderers.
using TableFramePixels = glsurface::test::RendererTest;

TEST_P(TableFramePixels, ScrollingShiftsTextsAndFillsByWholeRows) {
    StreamWriter a, b;
    buildTableFrame(a, 800, 240, 0);
    buildTableFrame(b, 800, 240, 3);
    EXPECT_NE(a.bytes(), b.bytes());
    EXPECT_EQ(a.size(), a.size());
    const Walk fa = walk(a), fb = walk(b);
    const int columns = tableShape(800, 240).columns;
    // Data row r of the scrolled frame shows data row r + 3 of the first one.
    for (int r = 0; r + 3 < 9; ++r)
        for (int c = 0; c < columns; ++c)
            EXPECT_EQ(fb.strings[columns * (1 + r) + c], fa.strings[columns * (1 + r + 3) + c]) << r << "," << c;
    // Scrolling by an odd number of rows swaps the alternating fills.
    const FrameImage ia = glsurface::test::render(a, 800, 240), ib = glsurface::test::render(b, 800, 240);
    EXPECT_EQ(rgbAt(ia, 95, 30), std::uint32_t(kTableRowFills[0]));
    EXPECT_EQ(rgbAt(ib, 95, 30), std::uint32_t(kTableRowFills[1]));
}

TEST_P(TableFramePixels, DrawsHeaderRowFillsAndGridAndKeepsTextsInsideTheirCells) {
    StreamWriter w;
    buildTableFrame(w, 1920, 1080);
    OffscreenOptions options;
    options.background = 0xFFFFFF;
    const FrameImage image = glsurface::test::render(w, 1920, 1080, options);
    // Cell corners away from the text: header fill, then alternating rows.
    EXPECT_TRUE(regionIs(image, 96, 1, 99, 4, kTableHeaderFill));
    EXPECT_TRUE(regionIs(image, 96, 25, 99, 28, kTableRowFills[0]));
    EXPECT_TRUE(regionIs(image, 96, 49, 99, 52, kTableRowFills[1]));
    // Vertical grid lines on every column boundary (the last one inside the
    // last column), the first horizontal one on top.
    EXPECT_TRUE(regionIs(image, 100, 30, 101, 40, kTableGridColour));
    EXPECT_TRUE(regionIs(image, 1899, 30, 1900, 40, kTableGridColour));
    EXPECT_TRUE(regionIs(image, 10, 0, 20, 1, kTableGridColour));
    // Right of the last column and below the last row: the white clear.
    EXPECT_TRUE(regionIs(image, 1900, 0, 1920, 1080, 0xFFFFFF));
    // No text runs across a column boundary: the wide texts were shortened.
    const TableShape shape = tableShape(1920, 1080);
    for (int r = 1; r < shape.rows; ++r) {
        const int y0 = r * 24 + 2, y1 = r * 24 + 22;
        const std::int32_t fill = kTableRowFills[(r - 1) & 1];
        for (int c = 1; c < shape.columns; ++c)
            ASSERT_TRUE(regionIs(image, c * 100 + 1, y0, c * 100 + 3, y1, fill)) << "row " << r << " column " << c;
    }
}

TEST(TableFrame, WarmWriterRebuildsScrolledFramesWithoutAllocating) {
    StreamWriter w;
    buildTableFrame(w, 1920, 1080, 0);  // warms the writer and the text pool
    long worst = 0;
    for (int scroll = 1; scroll < 60; ++scroll) {
        const long before = allocations.load();
        w.clear();
        buildTableFrame(w, 1920, 1080, scroll);
        worst = std::max(worst, allocations.load() - before);
    }
    EXPECT_EQ(worst, 0);
}

TEST(TableFrame, TextPoolIsDeterministicAndCoversNumbersWordsAndDates) {
    ASSERT_GE(cellTextPoolSize(), 190u);
    std::set<std::u16string> distinct;
    int numbers = 0, dates = 0;
    for (std::size_t i = 0; i < cellTextPoolSize(); ++i) {
        const std::u16string s(cellTextAt(i));
        distinct.insert(s);
        numbers += s.find(u',') != std::u16string::npos && s.find(u'.') != std::u16string::npos;
        dates += s.size() == 10 && s[4] == u'-' && s[7] == u'-';
    }
    EXPECT_GT(distinct.size(), 100u);
    EXPECT_GT(numbers, 40);
    EXPECT_GT(dates, 40);
    EXPECT_EQ(cellTextAt(9).size(), 16u);  // every tenth is a wide one
}

}  // namespace
GLSURFACE_ON_BOTH_RENDERERS(TableFramePixels);

}  // namespace glsurface::examples
