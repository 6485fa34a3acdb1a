// Text as it reaches the pixels: per-channel blending, batching order against
// rectangles, clipping of clipped texts, a typical frame, and a frame whose
// glyphs need more than one atlas. Checks do not depend on whether the font
// renderer gives per-channel or grayscale coverage, nor on the font family
// the machine puts in place of ours: exact colours are asserted only where
// the glyph covers a pixel fully, found by drawing it black on white (exactly
// black there and nowhere else), and the solid glyph is the stem of a bold
// capital I, which every sans face has (many have no full block).
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>

#include "render/batches.h"
#include "support/frame_test.h"

namespace {

// Every pixel test of this file runs on both renderers.
using TextPixels = glsurface::test::RendererTest;

using glsurface::FrameImage;
using glsurface::OffscreenOptions;
using glsurface::StreamWriter;
using glsurface::test::framesEqual;
using glsurface::test::outsideIs;
using glsurface::test::regionIs;
using glsurface::test::render;
using glsurface::test::rgbAt;

const std::u16string kSolid = u"I";
constexpr std::uint8_t kSolidFlags = glsurface::kTextBold;

struct Box {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // [x0, x1) x [y0, y1)
    bool empty() const { return x1 <= x0 || y1 <= y0; }
};

// The bounding box of the pixels of `area` whose colour is not `rgb`.
Box boundsNot(const FrameImage& image, std::uint32_t rgb, Box area) {
    Box b{area.x1, area.y1, area.x0, area.y0};
    for (int y = area.y0; y < area.y1; ++y) {
        for (int x = area.x0; x < area.x1; ++x) {
            if (rgbAt(image, x, y) == rgb) continue;
            b.x0 = std::min(b.x0, x);
            b.y0 = std::min(b.y0, y);
            b.x1 = std::max(b.x1, x + 1);
            b.y1 = std::max(b.y1, y + 1);
        }
    }
    return b;
}
Box boundsNot(const FrameImage& image, std::uint32_t rgb) { return boundsNot(image, rgb, {0, 0, image.width, image.height}); }

OffscreenOptions background(std::int32_t colour) {
    OffscreenOptions o;
    o.background = colour;
    return o;
}

// The pixels a text covers fully in every channel: those exactly black when
// the same stream is drawn in black on white.
struct Coverage {
    std::vector<bool> full;  // row-major, one per pixel
    int count = 0;
    Box bounds;
};

Coverage fullCoverage(const FrameImage& blackOnWhite) {
    Coverage c;
    c.full.assign(static_cast<std::size_t>(blackOnWhite.width) * blackOnWhite.height, false);
    c.bounds = {blackOnWhite.width, blackOnWhite.height, 0, 0};
    for (int y = 0; y < blackOnWhite.height; ++y) {
        for (int x = 0; x < blackOnWhite.width; ++x) {
            if (rgbAt(blackOnWhite, x, y) != 0) continue;
            c.full[static_cast<std::size_t>(y) * blackOnWhite.width + x] = true;
            ++c.count;
            c.bounds = {std::min(c.bounds.x0, x), std::min(c.bounds.y0, y), std::max(c.bounds.x1, x + 1),
                        std::max(c.bounds.y1, y + 1)};
        }
    }
    return c;
}

// Every fully covered pixel has exactly the colour `rgb`.
::testing::AssertionResult fullyCoveredAre(const FrameImage& image, const Coverage& coverage, std::uint32_t rgb) {
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            if (!coverage.full[static_cast<std::size_t>(y) * image.width + x] || rgbAt(image, x, y) == rgb) continue;
            return ::testing::AssertionFailure() << "fully covered pixel (" << x << ", " << y << ") is " << std::hex
                                                 << rgbAt(image, x, y) << ", not " << rgb;
        }
    }
    return ::testing::AssertionSuccess();
}

// The solid glyph in the box, drawn black on white: its fully covered pixels
// make a stem at least 3 pixels wide and most of the font size tall.
Coverage solidCoverage(float x, float y, float width, float height, float fontSize, int frameWidth, int frameHeight) {
    StreamWriter w;
    w.textBox(x, y, width, height, 0x000000, fontSize, glsurface::kTextCentred | kSolidFlags, kSolid);
    Coverage c = fullCoverage(render(w, frameWidth, frameHeight, background(0xFFFFFF)));
    EXPECT_GE(c.bounds.x1 - c.bounds.x0, 3) << "the stem is drawn";
    EXPECT_GT(c.bounds.y1 - c.bounds.y0, fontSize / 2) << "the stem is drawn";
    EXPECT_GE(c.count, 3 * static_cast<int>(fontSize / 2)) << "the stem is drawn";
    return c;
}

TEST_P(TextPixels, FullCoverageGivesExactlyTheTextColourOverAnyBackground) {
    struct Case {
        std::int32_t background;
        std::int32_t text;
        bool rectangleBeneath;  // the background is a batched rectangle, not the clear colour
    } cases[] = {
        {0x000000, 0xFFFFFF, false}, {0xFFFFFF, 0x000000, false}, {0x3366CC, 0xFFCC00, false},
        {0x00FF00, 0xFF00FF, true},  {0x804020, 0x1080F0, true},
    };
    const Coverage full = solidCoverage(4, 4, 56, 56, 40.0f, 64, 64);
    for (const Case& c : cases) {
        StreamWriter w;
        if (c.rectangleBeneath) w.rectangle(0, 0, 64, 64, c.background);
        w.textBox(4, 4, 56, 56, c.text, 40.0f, glsurface::kTextCentred | kSolidFlags, kSolid);
        const FrameImage image = render(w, 64, 64, background(c.rectangleBeneath ? 0x0000FF : c.background));
        EXPECT_TRUE(fullyCoveredAre(image, full, static_cast<std::uint32_t>(c.text)))
            << "text " << std::hex << c.text << " over " << c.background;
    }
}

TEST_P(TextPixels, BoxTextLiesAboveLaterRectanglesUntilAFlush) {
    struct Case {
        bool flushBetween;
        bool textVisible;
    } cases[] = {{false, true}, {true, false}};
    const Coverage full = solidCoverage(0, 0, 64, 64, 40.0f, 64, 64);
    for (const Case& c : cases) {
        StreamWriter w;
        w.textBox(0, 0, 64, 64, 0xFF0000, 40.0f, glsurface::kTextCentred | kSolidFlags, kSolid);
        if (c.flushBetween) w.flush();
        w.rectangle(0, 0, 64, 64, 0x00FF00);
        const FrameImage image = render(w, 64, 64);
        const Box b = boundsNot(image, 0x00FF00);
        EXPECT_EQ(!b.empty(), c.textVisible) << (c.flushBetween ? "with" : "without") << " a flush between";
        if (c.textVisible) {
            EXPECT_TRUE(fullyCoveredAre(image, full, 0xFF0000));
        }
    }
}

TEST_P(TextPixels, ClippedTextChangesNothingOutsideItsClipRectangle) {
    StreamWriter w;
    w.rectangle(0, 0, 100, 60, 0x202020)  // pending when the clipped text flushes: lies beneath it
        .clippedText(20, 10, 30, 25, 0, 0xFFFFFF, 40.0f, 0, u"WWWW\u2588\u2588");
    const FrameImage image = render(w, 100, 60, background(0x202020));
    EXPECT_TRUE(outsideIs(image, 20, 10, 50, 35, 0x202020));
    const Box b = boundsNot(image, 0x202020);
    EXPECT_FALSE(b.empty()) << "the text shows inside the clip rectangle";
}

TEST_P(TextPixels, AnEmptyClippedTextStillFlushesAndTurnsTheScissorOff) {
    // Box text pending, an empty clipped text on a tiny rectangle, then a
    // rectangle over everything: the clipped text drew the box text first,
    // so the rectangle hides it, and the rectangle is not clipped.
    StreamWriter w;
    w.textBox(0, 0, 64, 64, 0xFF0000, 40.0f, glsurface::kTextCentred | kSolidFlags, kSolid)
        .clippedText(2, 2, 3, 3, 0, 0xFFFFFF, 12.0f, 0, u"")
        .rectangle(0, 0, 64, 64, 0x00FF00);
    const FrameImage image = render(w, 64, 64, background(0x0000FF));
    EXPECT_TRUE(regionIs(image, 0, 0, 64, 64, 0x00FF00));
}

TEST_P(TextPixels, ClipRectanglesTurnIntoWholeRows) {
    constexpr std::int32_t kText = 0xFFD000;
    constexpr std::int32_t kBack = 0x102030;
    struct Case {
        float clipY, clipHeight;
        int row0, row1;  // window rows [row0, row1) drawn
    } cases[] = {
        {10.7f, 20.6f, 11, 31},  // scissor y 100 - 31 = 69, height 20
        {5.5f, 20.7f, 6, 26},    // scissor y 100 - 26 = 74, height 20
    };
    for (const Case& c : cases) {
        // Precondition: with a clip 20 pixels taller on each side (the same
        // baseline), the stem covers some columns one row beyond. The
        // clip's columns are the stem's less one on each side, so that a
        // clip one column too wide shows.
        StreamWriter wide;
        wide.clippedText(0, c.clipY - 20, 60, c.clipHeight + 40, 5, kText, 60.0f, kSolidFlags, kSolid);
        const FrameImage unclipped = render(wide, 60, 100, background(kBack));
        int col0 = 0, col1 = 0;  // the widest run of solid columns [col0, col1)
        for (int x = 0, run = 0; x < 60; ++x) {
            bool solid = true;
            for (int y = c.row0 - 1; y < c.row1 + 1; ++y) solid = solid && rgbAt(unclipped, x, y) == kText;
            run = solid ? run + 1 : 0;
            if (run > col1 - col0) col0 = x + 1 - run, col1 = x + 1;
        }
        ASSERT_GE(col1 - col0, 5) << "precondition, clip y " << c.clipY << ": the stem covers the clip's rows";
        ++col0, --col1;

        // x and width 0.9 past whole pixels: each is cut to a whole pixel.
        StreamWriter w;
        w.clippedText(static_cast<float>(col0) + 0.9f, c.clipY, static_cast<float>(col1 - col0) + 0.9f,
                      c.clipHeight, 5, kText, 60.0f, kSolidFlags, kSolid);
        const FrameImage image = render(w, 60, 100, background(kBack));
        EXPECT_TRUE(regionIs(image, col0, c.row0, col1, c.row1, kText)) << "clip y " << c.clipY;
        EXPECT_TRUE(outsideIs(image, col0, c.row0, col1, c.row1, kBack)) << "clip y " << c.clipY;
    }
}

TEST_P(TextPixels, ATypicalFrameShowsItsTextInsideTheCell) {
    StreamWriter w;
    w.rectangle(10, 10, 120, 24, 0xF0F0F0).textBox(10, 10, 120, 24, 0x202020, 13.0f, 0, "Hello, world").flush();
    const FrameImage image = render(w, 160, 44, background(0xFFFFFF));
    EXPECT_TRUE(outsideIs(image, 10, 10, 130, 34, 0xFFFFFF)) << "the text stays in its cell";
    const Box ink = boundsNot(image, 0xF0F0F0, {10, 10, 130, 34});
    // Non-background pixels, starting at the inset, some of them dark.
    EXPECT_GE(ink.x0, 10 + 5 - 2);
    EXPECT_GT(ink.x1 - ink.x0, 40) << "a dozen characters at 13 pixels";
    EXPECT_GT(ink.y1 - ink.y0, 7);
    int dark = 0;
    for (int y = 10; y < 34; ++y) {
        for (int x = 10; x < 130; ++x) dark += (rgbAt(image, x, y) & 0xFF) < 0x80 ? 1 : 0;
    }
    EXPECT_GT(dark, 20) << "readable: many strongly covered pixels";
}

// What a font renderer makes of such sizes is its own affair (the atlas tests
// check that glyphs too large to place are never drawn); the frame must run
// to its end, and the sanitizer builds check that it does so soundly.
TEST_P(TextPixels, HostileFontSizesFinishTheFrame) {
    const float sizes[] = {1e9f, 2147483520.0f, std::numeric_limits<float>::infinity(),
                           -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(),
                           std::numeric_limits<float>::max(), -1e9f};
    for (bool powerOfTwo : {false, true}) {
        for (float size : sizes) {
            StreamWriter w;
            w.textBox(5, 5, 50, 20, 0x000000, size, 0, u"Wg\u2588 \u2026")
                .textBox(5, 5, 50, 20, 0x000000, size, glsurface::kTextCentred | glsurface::kTextBold, u"Wide text")
                .clippedText(0, 0, 64, 32, 3, 0x000000, size, 0, u"Wg\u2588")
                .rectangle(60, 28, 4, 4, 0x00FF00);
            OffscreenOptions options = background(0xFFFFFF);
            options.powerOfTwoText = powerOfTwo;
            const FrameImage image = render(w, 64, 32, options);
            EXPECT_TRUE(regionIs(image, 60, 28, 64, 32, 0x00FF00)) << "size " << size << " ends the frame early";
        }
    }
}

// Rows of large single capitals in centred boxes, laid out without overlap.
// Their glyphs take more than the whole atlas, so it is wiped during the
// frame, also while glyph quads of earlier texts wait to be drawn; the texts
// of any one row fit in one atlas together.
struct BigRow {
    int y0, y1;          // window rows the row's cells cover
    StreamWriter texts;  // the row's text records
};

std::vector<BigRow> bigRows() {
    const std::vector<std::vector<float>> sizes = {
        {400, 380, 360, 340, 200},
        {320, 300, 280, 260, 240, 200},
        {220, 200, 180, 160, 150, 150, 150, 150, 150},
        {150, 150, 150, 150, 150, 150, 150, 150, 150, 150, 150},
        {150, 150, 150, 150, 150, 150, 150, 150, 150, 150, 150},
    };
    // Capitals without descenders; the last row is bold, so no (letter, size,
    // weight) repeats a glyph of another text.
    const std::u16string letters = u"MBDHKNRUAEGOPSXZVTLFCY";
    std::vector<BigRow> rows;
    float y = 0;
    std::size_t n = 0;
    for (std::size_t r = 0; r < sizes.size(); ++r) {
        // A whole em: the capitals fit with room to spare for any face's
        // ascent and descent (centred between them).
        const float height = sizes[r][0];
        BigRow row{static_cast<int>(y), static_cast<int>(y + height), {}};
        float x = 0;
        for (float size : sizes[r]) {
            const float width = size * 0.9f + 10;
            const std::uint8_t flags = glsurface::kTextCentred | (r + 1 == sizes.size() ? glsurface::kTextBold : 0);
            row.texts.textBox(x, y, width, height, 0x000000, size, flags, letters.substr(n++ % letters.size(), 1));
            x += width;
        }
        rows.push_back(std::move(row));
        y += height;
    }
    return rows;
}

TEST_P(TextPixels, TextsNeedingMoreThanOneAtlasAreAllDrawn) {
    constexpr int kWidth = 1600;
    constexpr int kHeight = 1240;
    const std::vector<BigRow> rows = bigRows();
    std::vector<std::uint8_t> all;
    for (const BigRow& row : rows) all.insert(all.end(), row.texts.bytes().begin(), row.texts.bytes().end());
    const FrameImage frame = render(all, kWidth, kHeight, background(0xFFFFFF));
    // One wipe: the frame's glyphs fill two atlases, and the pre-pass no
    // longer wipes glyphs it placed itself.
    ASSERT_GE(frame.stats.atlasResets, 1u) << "the frame should need more than one atlas";

    for (std::size_t r = 0; r < rows.size(); ++r) {
        const BigRow& row = rows[r];
        const FrameImage alone = render(row.texts, kWidth, kHeight, background(0xFFFFFF));
        ASSERT_EQ(alone.stats.atlasResets, 0u) << "row " << r << " alone fits one atlas";
        ASSERT_TRUE(outsideIs(alone, 0, row.y0, kWidth, row.y1, 0xFFFFFF)) << "layout: row " << r << " spills";
        // The same pixels in the row as when it is drawn alone.
        for (int y = row.y0; y < row.y1; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                if (rgbAt(frame, x, y) != rgbAt(alone, x, y)) {
                    ADD_FAILURE() << "row " << r << " differs first at (" << x << ", " << y << ")";
                    EXPECT_TRUE(framesEqual(frame, alone));  // saves both frames
                    return;
                }
            }
        }
    }
}

GLSURFACE_ON_BOTH_RENDERERS(TextPixels);

}  // namespace
