// The atlas under pressure, on real frames: texts whose glyphs once wiped
// the atlas for every code unit, glyphs far larger than the atlas, frames
// whose glyphs fill it several times over, and the batching rule (fill-only
// rectangles beneath box texts within a flush) when the atlas is wiped while
// box texts wait to be drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "frame/frame.h"
#include "frame/surface.h"
#include "render/batches.h"
#include "support/frame_test.h"
#include "support/test_surface.h"
#include "text/atlas_wipes.h"

namespace {

using glsurface::FrameImage;
using glsurface::StreamWriter;
using glsurface::test::framesEqual;
using glsurface::test::rgbAt;

// Every test runs on both renderers.
using AtlasPressure = glsurface::test::RendererTest;

constexpr std::uint32_t kWhite = 0xFFFFFF, kRed = 0xFF0000, kGreen = 0x00FF00;

// One offscreen surface drawing frame after frame, as an attached one does.
using FrameSurface = glsurface::test::TestSurface;

std::u16string repeated(const std::u16string& unit, std::size_t times) {
    std::u16string s;
    for (std::size_t i = 0; i < times; ++i) s += unit;
    return s;
}

// Pixels of [x0, x1) x [y0, y1) that are not black.
int lit(const FrameImage& image, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) n += rgbAt(image, x, y) != 0 ? 1 : 0;
    return n;
}

// The first run of lit pixels in row y: [x0, x1), empty when the row is dark.
struct LitRun {
    int x0 = 0, x1 = 0;
};
LitRun firstLitRun(const FrameImage& image, int y) {
    int x = 0;
    while (x < image.width && rgbAt(image, x, y) == 0) ++x;
    LitRun run{x, x};
    while (run.x1 < image.width && rgbAt(image, run.x1, y) != 0) ++run.x1;
    return run;
}

// Two glyphs at sizes where each once filled most of the atlas or more:
// such pairs took a wipe per code unit (three per unit in a box text), and a
// glyph taller than the atlas was never drawn. Now each glyph is made once,
// at a raster size that lets them share the atlas, and drawn scaled.
TEST_P(AtlasPressure, LargeGlyphsShareTheAtlasAndAreMadeOnce) {
    // A bold I, then a W. The I's stem is solid in any sans face: between
    // 0.05 and 0.3 em wide, starting at most 0.2 em right of the pen,
    // solid from 0.1 em above the baseline (where some faces widen it into
    // a foot) to 0.55 em above it. Texts are placed with their baseline 0.3
    // to 0.45 em below the middle of their box or clip rectangle (half of
    // ascent less descent).
    const std::u16string text = repeated(u"IW", 40);
    for (float size : {900.0f, 5000.0f}) {
        for (char opcode : {'T', 'X'}) {
            FrameSurface s(600, 400, GetParam());
            ASSERT_TRUE(s.ok());
            // The baseline lies between row 300 + 0.1 em and row 300 +
            // 0.25 em, so the solid stem covers rows 100 to 300; the pen
            // lies 0.15 em left of column 300, so the stem starts at most
            // 0.05 em right of it.
            StreamWriter w;
            const float middle = 300.0f - 0.2f * size;
            const float pen = 300.0f - 0.15f * size;
            if (opcode == 'T') {
                w.textBox(pen - 0.3846f * size, middle - 1.0f * size, 2.8f * size, 2.0f * size, kWhite, size,
                          glsurface::kTextBold, text);
            } else {
                w.clippedText(0, middle - 1.2f * size, 600, 2.4f * size, pen, kWhite, size, glsurface::kTextBold,
                              text);
            }
            const FrameImage first = s.draw(w);
            EXPECT_EQ(first.stats.atlasResets, 0u) << opcode << " at " << size;
            EXPECT_LE(first.stats.atlasUploads, 3u) << opcode << " at " << size << ": the I, W and the ellipsis";
            const LitRun stem = firstLitRun(first, 200);
            EXPECT_LE(stem.x0, 300 + static_cast<int>(0.05f * size)) << opcode << " at " << size;
            const int width = stem.x1 - stem.x0;  // cut by the frame's right edge at 5000
            EXPECT_GE(width, std::min(static_cast<int>(0.05f * size), 600 - stem.x0)) << opcode << " at " << size;
            EXPECT_LE(width, static_cast<int>(0.3f * size)) << opcode << " at " << size;
            EXPECT_EQ(lit(first, stem.x0, 100, stem.x1, 300), width * 200)
                << opcode << " at " << size << ": the stem is drawn at its full size";
            const FrameImage second = s.draw(w);
            EXPECT_EQ(second.stats.atlasUploads, 0u) << opcode << " at " << size;
            EXPECT_TRUE(framesEqual(second, first)) << opcode << " at " << size;
        }
    }
}

// Box texts of `count` distinct large glyphs, far below the frame: enough to
// fill the atlas several times while drawing nothing visible.
void writeOffscreenGlyphs(StreamWriter& w, int count) {
    const std::u16string letters = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    for (int i = 0; i < count; ++i) {
        w.textBox(static_cast<float>(i % 10) * 300.0f, 5000.0f, 300, 300, kWhite, 300.0f, glsurface::kTextCentred,
                  letters.substr(static_cast<std::size_t>(i) % letters.size(), 1));
    }
}

// A wipe while box-text quads wait (the glyphs of the texts after them do
// not fit beside them) draws the waiting texts early. Within the flush the
// fill-only rectangles still lie beneath every box text, those after the
// texts too; a rectangle after a flush record lies above. The frame matches
// the same frame without the large texts.
TEST_P(AtlasPressure, AWipeBetweenTextsKeepsFillsBeneathTheirTexts) {
    StreamWriter head;
    head.rectangle(0, 0, 120, 60, 0x000080);
    head.textBox(0, 0, 300, 60, kWhite, 40.0f, 0, "HHHHHH");
    StreamWriter tail;
    tail.rectangle(0, 0, 300, 60, kRed);       // same flush: beneath the H's
    tail.textBox(0, 60, 300, 60, kWhite, 40.0f, 0, "WWWWWW");
    tail.rectangle(0, 60, 200, 60, kRed);      // beneath the W's
    tail.flush();
    tail.rectangle(200, 0, 100, 120, kGreen);  // after the flush: above everything
    for (int variant = 0; variant < 2; ++variant) {
        StreamWriter large, clip;
        writeOffscreenGlyphs(large, 60);
        if (variant == 1) clip.clippedText(0, 300, 50, 50, 0, kWhite, 20.0f, 0, "clip");  // a flush of its own
        std::vector<std::uint8_t> plain, pressed;
        for (std::vector<std::uint8_t>* bytes : {&plain, &pressed}) {
            bytes->insert(bytes->end(), head.bytes().begin(), head.bytes().end());
            if (bytes == &pressed) bytes->insert(bytes->end(), large.bytes().begin(), large.bytes().end());
            bytes->insert(bytes->end(), clip.bytes().begin(), clip.bytes().end());
            bytes->insert(bytes->end(), tail.bytes().begin(), tail.bytes().end());
        }
        FrameSurface expectedSurface(300, 120, GetParam()), actualSurface(300, 120, GetParam());
        ASSERT_TRUE(expectedSurface.ok() && actualSurface.ok());
        const FrameImage expected = expectedSurface.draw(plain);
        ASSERT_EQ(expected.stats.atlasResets, 0u);
        const FrameImage actual = actualSurface.draw(pressed);
        EXPECT_GE(actual.stats.atlasResets, 1u) << "the large glyphs should need the atlas more than once";
        EXPECT_GT(lit(expected, 0, 0, 200, 120), 1000);
        EXPECT_TRUE(framesEqual(actual, expected)) << "variant " << variant;
    }
}

// A frame whose glyphs fill the atlas many times over: wipes stop after a
// fixed number (glyphs are made smaller for the rest of the frame), every
// text is drawn, and the next frame of the same content starts at the size
// that fits, with no wipe.
TEST_P(AtlasPressure, WipesPerFrameAreBoundedAndTheNextFrameFits) {
    constexpr int kColumns = 40, kRows = 8, kCell = 40;
    const std::u16string letters = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn";
    StreamWriter w;
    for (int row = 0; row < kRows; ++row) {
        for (int i = 0; i < kColumns; ++i) {
            const float x = static_cast<float>(i * kCell), y = static_cast<float>(row * kCell);
            // The baseline lies below the cell; the glyph's body crosses it.
            w.clippedText(x, y, kCell, kCell, x - 5.0f, kWhite, 300.0f, 0,
                          letters.substr(static_cast<std::size_t>((i + row) % kColumns), 1));
        }
    }
    FrameSurface s(kColumns * kCell, kRows * kCell, GetParam());
    ASSERT_TRUE(s.ok());
    const std::uint32_t bound = glsurface::kWipesBeforeShrinking + 5;  // 512 down to 16
    FrameImage previous;
    for (int frame = 0; frame < 3; ++frame) {
        const FrameImage image = s.draw(w);
        if (frame == 0) {
            EXPECT_LE(image.stats.atlasResets, bound);
        } else {
            EXPECT_EQ(image.stats.atlasResets, 0u) << "frame " << frame;
            EXPECT_EQ(image.stats.atlasUploads, 0u) << "frame " << frame;
        }
        for (int row = 0; row < kRows; ++row) {
            EXPECT_GT(lit(image, 0, row * kCell, kColumns * kCell, (row + 1) * kCell), 10000)
                << "frame " << frame << ", row " << row;
        }
        if (frame == 2) {
            EXPECT_TRUE(framesEqual(image, previous)) << "frames of the same content match";
        }
        previous = image;
    }
}

GLSURFACE_ON_BOTH_RENDERERS(AtlasPressure);

}  // namespace
