// Records, batches and draw statistics, checked on real pixels of frames drawn
// offscreen: flush order, the four fill/border cases, the border ring through
// pixel centres, colours, the walk's end, and the shared batches. The order
// of draws is also stated as the exact sequence of render-seam calls, taken
// by a recording renderer (SeamCalls), and so is the draw-ahead before an
// atlas wipe.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "render/batches.h"
#include "glsurface/glsurface.h"
#include "support/frame_test.h"
#include "support/recording_renderer.h"

namespace {

// Every pixel test of this file runs on both renderers.
using Commands = glsurface::test::RendererTest;

using glsurface::DrawStats;
using glsurface::OffscreenOptions;
using glsurface::StreamWriter;
using glsurface::test::outsideIs;
using glsurface::test::regionIs;
using glsurface::test::render;
using glsurface::test::rgbAt;

using namespace glsurface::test::colours;

OffscreenOptions over(std::int32_t background) {
    OffscreenOptions o;
    o.background = background;
    return o;
}

TEST_P(Commands, FillOnlyRectanglesDrawInRecordOrderWithOneDrawCall) {
    StreamWriter w;
    w.rectangle(0, 0, 20, 10, kRed).rectangle(10, 0, 20, 10, kGreen).rectangle(20, 0, 20, 10, 0x123456);
    const auto image = render(w, 40, 12);
    EXPECT_TRUE(regionIs(image, 0, 0, 10, 10, kRed));
    EXPECT_TRUE(regionIs(image, 10, 0, 20, 10, kGreen));
    EXPECT_TRUE(regionIs(image, 20, 0, 40, 10, 0x123456));
    EXPECT_TRUE(outsideIs(image, 0, 0, 40, 10, kBlack));
    const DrawStats s = image.stats;
    EXPECT_EQ(s.drawCalls, 1u);
    EXPECT_EQ(s.flushes, 1u);
    EXPECT_EQ(s.solidQuads, 3u);
    EXPECT_EQ(s.glyphQuads, 0u);
}

TEST_P(Commands, FlushRecordSplitsTheBatch) {
    StreamWriter w;
    w.rectangle(0, 0, 4, 4, kRed).flush().flush().rectangle(4, 0, 4, 4, kGreen);
    const auto image = render(w, 8, 4);
    EXPECT_TRUE(regionIs(image, 0, 0, 4, 4, kRed));
    EXPECT_TRUE(regionIs(image, 4, 0, 8, 4, kGreen));
    // The second Flush and the final one find nothing pending and do not count.
    EXPECT_EQ(image.stats.flushes, 2u);
    EXPECT_EQ(image.stats.drawCalls, 2u);
}

// A pending red fill over the whole frame, then one rectangle of each case at
// (2, 2, 10, 10): what its outermost ring and its inside show, and what it cost.
TEST_P(Commands, FillAndBorderCases) {
    struct Case {
        const char* name;
        std::int32_t fill, border;
        std::uint32_t ring, inside;
        std::uint32_t drawCalls, solidQuads;
    } cases[] = {
        {"neither: nothing, no flush", -1, -1, kRed, kRed, 1, 1},
        {"fill only: batched with the red", kGreen, -1, kGreen, kGreen, 1, 2},
        {"fill and border: flush, quad, loop", kGreen, kBlue, kBlue, kGreen, 3, 1},
        {"border only: flush, loop", -1, kBlue, kBlue, kRed, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StreamWriter w;
        w.rectangle(0, 0, 14, 14, kRed).rectangle(2, 2, 10, 10, c.fill, c.border, 1.0f);
        const auto image = render(w, 14, 14);
        EXPECT_TRUE(regionIs(image, 3, 3, 11, 11, c.inside));
        for (int i = 2; i < 12; ++i) {
            EXPECT_EQ(rgbAt(image, i, 2), c.ring) << "top ring at x " << i;
            EXPECT_EQ(rgbAt(image, i, 11), c.ring) << "bottom ring at x " << i;
            EXPECT_EQ(rgbAt(image, 2, i), c.ring) << "left ring at y " << i;
            EXPECT_EQ(rgbAt(image, 11, i), c.ring) << "right ring at y " << i;
        }
        EXPECT_TRUE(outsideIs(image, 2, 2, 12, 12, kRed));
        EXPECT_EQ(image.stats.drawCalls, c.drawCalls);
        EXPECT_EQ(image.stats.solidQuads, c.solidQuads);
        EXPECT_EQ(image.stats.flushes, 1u);
    }
}

TEST_P(Commands, BothColoursNegativeKeepsTheBatchWhole) {
    // Fills before and after a colourless rectangle go out in one draw call.
    StreamWriter w;
    w.rectangle(0, 0, 5, 5, kRed).rectangle(0, 0, 10, 10, -1, INT32_MIN, 3.0f).rectangle(5, 5, 5, 5, kGreen);
    const auto image = render(w, 10, 10);
    EXPECT_TRUE(regionIs(image, 0, 0, 5, 5, kRed));
    EXPECT_TRUE(regionIs(image, 5, 5, 10, 10, kGreen));
    EXPECT_TRUE(regionIs(image, 5, 0, 10, 5, kBlack));
    EXPECT_TRUE(regionIs(image, 0, 5, 5, 10, kBlack));
    EXPECT_EQ(image.stats.drawCalls, 1u);
    EXPECT_EQ(image.stats.solidQuads, 2u);
}

TEST_P(Commands, BorderedRectangleLiesOverPendingFillsAndUnderLaterOnes) {
    // Yellow before the bordered rectangle is flushed beneath it; the yellow
    // after it is batched and drawn on top at the final flush.
    StreamWriter w;
    w.rectangle(0, 0, 20, 20, kYellow)
        .rectangle(0, 0, 20, 20, kGreen, kBlue, 1.0f)
        .rectangle(15, 15, 5, 5, kYellow);
    const auto image = render(w, 20, 20);
    EXPECT_TRUE(regionIs(image, 1, 1, 15, 15, kGreen));
    EXPECT_TRUE(regionIs(image, 15, 15, 20, 20, kYellow));
    EXPECT_EQ(rgbAt(image, 0, 0), kBlue);
    EXPECT_EQ(rgbAt(image, 19, 0), kBlue);
    EXPECT_EQ(rgbAt(image, 0, 19), kBlue);
    EXPECT_EQ(image.stats.flushes, 2u);
}

// The frame is a power of two wide and high so that the pixel centres the
// loop runs through survive the projection exactly; on other sizes float
// round-off can leave the rasteriser a hair short of a right-hand corner.
TEST_P(Commands, BorderOfWidthOneIsExactlyTheOutermostRing) {
    struct Case {
        float x, y, w, h;
    } cases[] = {{0, 0, 10, 10}, {3, 5, 12, 4}, {1, 1, 2, 2}, {6, 2, 1, 9}, {0, 0, 32, 32}, {20, 7, 3, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x << "," << c.y << " " << c.w << "x" << c.h);
        StreamWriter w;
        w.rectangle(c.x, c.y, c.w, c.h, -1, kWhite, 1.0f);
        const auto image = render(w, 32, 32);
        const int x0 = int(c.x), y0 = int(c.y), x1 = int(c.x + c.w), y1 = int(c.y + c.h);
        int wrong = 0;
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) {
                const bool inRect = x >= x0 && x < x1 && y >= y0 && y < y1;
                const bool onRing = inRect && (x == x0 || x == x1 - 1 || y == y0 || y == y1 - 1);
                if (rgbAt(image, x, y) != (onRing ? kWhite : kBlack) && ++wrong <= 4)
                    ADD_FAILURE() << "pixel " << x << "," << y << (onRing ? " missing" : " extra");
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

TEST_P(Commands, NegativeSizesTakeTheCornersAsTheyStand) {
    struct Case {
        float x, y, w, h;
        int x0, y0, x1, y1;  // the pixels covered
    } cases[] = {
        {20, 20, -10, -5, 10, 15, 20, 20},
        {5, 20, 10, -8, 5, 12, 15, 20},
        {20, 3, -12, 6, 8, 3, 20, 9},
    };
    for (const Case& c : cases) {
        StreamWriter w;
        w.rectangle(c.x, c.y, c.w, c.h, kGreen);
        const auto image = render(w, 24, 24);
        EXPECT_TRUE(regionIs(image, c.x0, c.y0, c.x1, c.y1, kGreen)) << c.w << "x" << c.h;
        EXPECT_TRUE(outsideIs(image, c.x0, c.y0, c.x1, c.y1, kBlack)) << c.w << "x" << c.h;
    }
}

// Every record kind draws the low 24 bits of its colour; only a rectangle
// reads the sign as "none". Drawn over mid grey so black shows.
TEST_P(Commands, ColoursUseTheLowTwentyFourBitsOnly) {
    enum Kind { Fill, Border, Line, Polygon };
    struct Case {
        const char* name;
        Kind kind;
        std::int32_t colour;
        std::uint32_t expected;
    } cases[] = {
        {"line -1 is white", Line, -1, kWhite},
        {"line top byte only is black", Line, 0x7F000000, kBlack},
        {"negative line keeps its low bits", Line, std::int32_t(0xFF00FF00u), kGreen},
        {"fill with top bits set", Fill, 0x7F123456, 0x123456},
        {"fill top byte only is black", Fill, 0x01000000, kBlack},
        {"fill -1 is none", Fill, -1, 0x808080},
        {"border with top bits set", Border, 0x40FF0000, kRed},
        {"border -1 is none", Border, -1, 0x808080},
        {"polygon -1 is white", Polygon, -1, kWhite},
        {"negative polygon keeps its low bits", Polygon, std::int32_t(0x800000FFu), kBlue},
        {"polygon top byte only is black", Polygon, 0x55000000, kBlack},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StreamWriter w;
        switch (c.kind) {
            case Fill: w.rectangle(0, 0, 16, 16, c.colour); break;
            case Border: w.rectangle(0, 0, 16, 16, -1, c.colour, 40.0f); break;
            case Line: w.line(0, 8, 16, 8, c.colour, 6.0f); break;
            case Polygon: w.polygon(c.colour, {0, 0, 16, 0, 16, 16, 0, 16}); break;
        }
        const auto image = render(w, 16, 16, over(0x808080));
        EXPECT_EQ(rgbAt(image, 8, 8), c.expected);
        EXPECT_EQ(rgbAt(image, 1, 8), c.expected);
    }
}

TEST_P(Commands, WideLineCoversItsWidth) {
    StreamWriter w;
    w.line(2, 10, 30, 10, kWhite, 4.0f);
    const auto image = render(w, 32, 20);
    EXPECT_TRUE(regionIs(image, 4, 8, 28, 12, kWhite));
    EXPECT_TRUE(regionIs(image, 0, 0, 32, 7, kBlack));
    EXPECT_TRUE(regionIs(image, 0, 13, 32, 20, kBlack));
    EXPECT_EQ(image.stats.drawCalls, 1u);
}

TEST_P(Commands, WalkEndsAtTheFirstByteThatIsNotAWholeRecord) {
    // A rectangle, then a stopper, then a line: the rectangle is drawn (by the
    // final flush), the line is not.
    struct Case {
        const char* name;
        std::vector<std::uint8_t> stopper;
    } cases[] = {
        {"zero byte", {0x00}},
        {"lower-case f", {0x66}},
        {"lower-case l", {'l'}},
        {"polygon whose points run past the end", {'P', 0, 0, 0, 0, 0xFF, 0xFF}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StreamWriter w;
        w.rectangle(0, 0, 8, 8, kRed);
        for (std::uint8_t b : c.stopper) w.raw(b);
        w.line(0, 12, 16, 12, kWhite, 4.0f);
        const auto image = render(w, 16, 16);
        EXPECT_TRUE(regionIs(image, 0, 0, 8, 8, kRed));
        EXPECT_TRUE(outsideIs(image, 0, 0, 8, 8, kBlack));
        EXPECT_EQ(image.stats.drawCalls, 1u);
    }
}

TEST_P(Commands, RecordCutByTheLengthIsNotDrawn) {
    // The buffer holds a whole second rectangle, but the length ends inside it.
    StreamWriter w;
    w.rectangle(0, 0, 4, 4, kRed).rectangle(4, 4, 4, 4, kGreen);
    const auto image = render(std::vector<std::uint8_t>(w.bytes().begin(), w.bytes().end() - 1), 8, 8);
    EXPECT_TRUE(regionIs(image, 0, 0, 4, 4, kRed));
    EXPECT_TRUE(outsideIs(image, 0, 0, 4, 4, kBlack));
}

TEST_P(Commands, EmptyOrStoppedStreamDrawsNothingAndDoesNotFlush) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"length 0", {}},
        {"first byte not an opcode", {0x00, 'R'}},
        {"flush records only", {'F', 'F'}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto image = render(c.bytes, 8, 8, over(0x336699));
        EXPECT_TRUE(regionIs(image, 0, 0, 8, 8, 0x336699));
        EXPECT_EQ(image.stats.flushes, 0u);
        EXPECT_EQ(image.stats.drawCalls, 0u);
    }
}

TEST(CommandsProbe, ProbeOfFullAreaRectangleReturnsItsColourRedFromBit23) {
    struct Case {
        std::int32_t colour;
        std::uint32_t expected;
    } cases[] = {{0xFF0000, 0xFF0000}, {0x00FF00, 0x00FF00}, {0x0000FF, 0x0000FF}, {0x7F010203, 0x010203}};
    for (const Case& c : cases) {
        StreamWriter w;
        w.rectangle(0, 0, 12, 9, c.colour);
        const std::uint32_t got = gpu_probe_pixel(w.data(), w.size(), 12, 9, 11, 8);
        EXPECT_NE(got, GLSURFACE_PROBE_FAILED);
        EXPECT_EQ(got & 0xFFFFFFu, c.expected) << std::hex << c.colour;
    }
}

TEST_P(Commands, FramesShareTheBatchesWithoutInterference) {
    StreamWriter first;
    first.rectangle(0, 0, 8, 16, kRed).raw(0);  // ends early, still flushed
    StreamWriter second;
    second.rectangle(8, 0, 8, 16, kGreen);

    EXPECT_TRUE(regionIs(render(first, 16, 16), 0, 0, 8, 16, kRed));
    EXPECT_TRUE(glsurface::quadBatch().positions.empty());
    const auto image = render(second, 16, 16);
    EXPECT_TRUE(regionIs(image, 8, 0, 16, 16, kGreen));
    EXPECT_TRUE(regionIs(image, 0, 0, 8, 16, kBlack));
    EXPECT_TRUE(glsurface::quadBatch().positions.empty());
    EXPECT_TRUE(glsurface::quadBatch().colours.empty());
}

TEST_P(Commands, BatchesStartEmptyAndKeepTheirStorage) {
    // Leftovers of a frame that failed half-way are not drawn by the next one.
    auto& quads = glsurface::quadBatch();
    quads.positions.append({0, 0, 16, 0, 16, 16, 0, 16});
    quads.colours.append({1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1});
    auto& glyphs = glsurface::glyphBatch();
    glyphs.positions.append({0, 0, 16, 0, 16, 16, 0, 16});
    glyphs.texcoords.append({0, 0, 1, 0, 1, 1, 0, 1});
    glyphs.colours.append({1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1});
    const auto empty = render(std::vector<std::uint8_t>{}, 16, 16);
    EXPECT_TRUE(regionIs(empty, 0, 0, 16, 16, kBlack));
    EXPECT_EQ(empty.stats.flushes, 0u);

    StreamWriter many;
    for (int i = 0; i < 500; ++i) many.rectangle(float(i % 16), 0, 1, 1, i);
    render(many, 16, 16);
    const std::size_t capacity = quads.positions.capacity();
    EXPECT_GE(capacity, 500u * 8u);
    const float* storage = quads.positions.data();
    render(many, 16, 16);
    StreamWriter few;
    few.rectangle(0, 0, 1, 1, kRed);
    render(few, 16, 16);
    EXPECT_EQ(quads.positions.capacity(), capacity);
    EXPECT_EQ(quads.positions.data(), storage);
}

// Within one flush rectangles lie beneath glyphs; a Flush record restores
// stream order. Text shapes do not matter: the text-over-rectangle frame must
// equal the frame drawn with the rectangle first.
TEST_P(Commands, FillAfterTextIsBeneathItUnlessAFlushStandsBetween) {
    const float box[4] = {0, 0, 64, 24};
    StreamWriter textThenFill;
    textThenFill.textBox(box[0], box[1], box[2], box[3], kBlack, 16.0f, 0, "Hamburg")
        .rectangle(box[0], box[1], box[2], box[3], kYellow);
    StreamWriter fillThenText;
    fillThenText.rectangle(box[0], box[1], box[2], box[3], kYellow)
        .textBox(box[0], box[1], box[2], box[3], kBlack, 16.0f, 0, "Hamburg");
    StreamWriter textFlushFill;
    textFlushFill.textBox(box[0], box[1], box[2], box[3], kBlack, 16.0f, 0, "Hamburg")
        .flush()
        .rectangle(box[0], box[1], box[2], box[3], kYellow);

    const auto above = render(textThenFill, 64, 24);
    const auto expected = render(fillThenText, 64, 24);
    EXPECT_TRUE(glsurface::test::framesEqual(above, expected));
    EXPECT_FALSE(regionIs(above, 0, 0, 64, 24, kYellow)) << "no text was drawn at all";
    EXPECT_TRUE(regionIs(render(textFlushFill, 64, 24), 0, 0, 64, 24, kYellow));
}

TEST_P(Commands, AtlasIsBoundAtMostOncePerFrameByTheFlushes) {
    StreamWriter w;
    for (int i = 0; i < 4; ++i) w.textBox(0, float(10 * i), 60, 10, kWhite, 9.0f, 0, "ab").flush();
    const auto image = render(w, 60, 40);
    EXPECT_EQ(image.stats.flushes, 4u);
    EXPECT_GT(image.stats.glyphQuads, 0u);
    EXPECT_LE(image.stats.textureBinds, 1u);
}

GLSURFACE_ON_BOTH_RENDERERS(Commands);

// ---- the same orders as sequences of render-seam calls ----------------------

using glsurface::test::RecordingSurface;
using glsurface::test::SeamCall;
using glsurface::test::SeamOp;
using Calls = std::vector<std::string>;

// The seam calls of one frame (over black), atlas creation and uploads left
// out: what is drawn, in the order it is drawn.
Calls drawCalls(const StreamWriter& w, int width, int height) {
    RecordingSurface s(width, height);
    EXPECT_TRUE(s.ok()) << "no probe surface could be made";
    if (!s.ok()) return {};
    s.draw(w.bytes());
    return s.recorder().described({SeamOp::CreateAtlas, SeamOp::UploadGlyph});
}

TEST(SeamCalls, FillOnlyRectanglesGoOutInOneBatchInRecordOrder) {
    StreamWriter w;
    w.rectangle(0, 0, 20, 10, kRed).rectangle(10, 0, 20, 10, kGreen).rectangle(20, 0, 20, 10, 0x123456);
    EXPECT_EQ(drawCalls(w, 40, 12), (Calls{
                                        "beginFrame 40x12 background #000000",
                                        "drawBatches quads [0,0 20,10 #ff0000] [10,0 30,10 #00ff00] "
                                        "[20,0 40,10 #123456] glyphs 0",
                                    }));
}

TEST(SeamCalls, FlushRecordSplitsTheBatchAndAnEmptyFlushDrawsNothing) {
    StreamWriter w;
    w.rectangle(0, 0, 4, 4, kRed).flush().flush().rectangle(4, 0, 4, 4, kGreen);
    EXPECT_EQ(drawCalls(w, 8, 4), (Calls{
                                      "beginFrame 8x4 background #000000",
                                      "drawBatches quads [0,0 4,4 #ff0000] glyphs 0",
                                      "drawBatches quads [4,0 8,4 #00ff00] glyphs 0",
                                  }));
}

// A pending red fill, then one rectangle of each fill/border case.
TEST(SeamCalls, FillAndBorderCases) {
    const std::string red = "drawBatches quads [0,0 14,14 #ff0000] glyphs 0";
    struct Case {
        const char* name;
        std::int32_t fill, border;
        Calls after;  // the calls after beginFrame
    } cases[] = {
        {"neither: nothing, not even a flush", -1, -1, {red}},
        {"fill only: batched after the red", kGreen, -1,
         {"drawBatches quads [0,0 14,14 #ff0000] [2,2 12,12 #00ff00] glyphs 0"}},
        {"fill and border: flush, then both at once", kGreen, kBlue,
         {red, "rectangle 2,2 10x10 fill #00ff00 border #0000ff width 1"}},
        {"border only: flush, then the loop", -1, kBlue, {red, "rectangle 2,2 10x10 fill none border #0000ff width 1"}},
    };
    for (const Case& c : cases) {
        StreamWriter w;
        w.rectangle(0, 0, 14, 14, kRed).rectangle(2, 2, 10, 10, c.fill, c.border, 1.0f);
        Calls expected{"beginFrame 14x14 background #000000"};
        expected.insert(expected.end(), c.after.begin(), c.after.end());
        EXPECT_EQ(drawCalls(w, 14, 14), expected) << c.name;
    }
}

TEST(SeamCalls, BorderedRectangleLiesOverPendingFillsAndUnderLaterOnes) {
    StreamWriter w;
    w.rectangle(0, 0, 20, 20, kYellow)
        .rectangle(0, 0, 20, 20, kGreen, kBlue, 1.0f)
        .rectangle(15, 15, 5, 5, kYellow);
    EXPECT_EQ(drawCalls(w, 20, 20), (Calls{
                                        "beginFrame 20x20 background #000000",
                                        "drawBatches quads [0,0 20,20 #ffff00] glyphs 0",
                                        "rectangle 0,0 20x20 fill #00ff00 border #0000ff width 1",
                                        "drawBatches quads [15,15 20,20 #ffff00] glyphs 0",
                                    }));
}

// Lines and polygons draw at once, after what was pending; a zero-width line
// still flushes but draws nothing.
TEST(SeamCalls, LinesAndPolygonsFlushFirst) {
    StreamWriter w;
    w.rectangle(0, 0, 4, 4, kRed)
        .line(0, 1, 8, 1, kWhite, 2.0f)
        .rectangle(4, 4, 4, 4, kGreen)
        .polygon(kBlue, {0, 0, 8, 0, 8, 8})
        .rectangle(0, 4, 4, 4, kYellow)
        .line(0, 2, 8, 2, kWhite, 0.0f);
    EXPECT_EQ(drawCalls(w, 8, 8), (Calls{
                                      "beginFrame 8x8 background #000000",
                                      "drawBatches quads [0,0 4,4 #ff0000] glyphs 0",
                                      "line 0,1 8,1 width 2 #ffffff",
                                      "drawBatches quads [4,4 8,8 #00ff00] glyphs 0",
                                      "polygon 0,0 8,0 8,8 #0000ff",
                                      "drawBatches quads [0,4 4,8 #ffff00] glyphs 0",
                                  }));
}

// Text and fills of one flush go out in one drawBatches (fills beneath, by the
// renderer's contract); a Flush record between them restores stream order.
// Every glyph is uploaded by the pre-pass, before the first draw. The box is
// wide enough for the whole word in any face.
TEST(SeamCalls, FillAfterTextIsBeneathItUnlessAFlushStandsBetween) {
    StreamWriter textThenFill;
    textThenFill.textBox(0, 0, 160, 24, kBlack, 16.0f, 0, "Hamburg").rectangle(0, 0, 160, 24, kYellow);
    StreamWriter textFlushFill;
    textFlushFill.textBox(0, 0, 160, 24, kBlack, 16.0f, 0, "Hamburg").flush().rectangle(0, 0, 160, 24, kYellow);
    EXPECT_EQ(drawCalls(textThenFill, 160, 24), (Calls{
                                                   "beginFrame 160x24 background #000000",
                                                   "drawBatches quads [0,0 160,24 #ffff00] glyphs 7",
                                               }));
    EXPECT_EQ(drawCalls(textFlushFill, 160, 24), (Calls{
                                                    "beginFrame 160x24 background #000000",
                                                    "drawBatches quads 0 glyphs 7",
                                                    "drawBatches quads [0,0 160,24 #ffff00] glyphs 0",
                                                }));

    RecordingSurface s(160, 24);
    ASSERT_TRUE(s.ok());
    const std::vector<SeamCall>& calls = s.draw(textThenFill.bytes());
    std::size_t uploads = 0, firstDraw = calls.size(), lastUpload = 0;
    for (std::size_t i = 0; i < calls.size(); ++i) {
        if (calls[i].op == SeamOp::UploadGlyph) ++uploads, lastUpload = i;
        if (calls[i].op == SeamOp::DrawBatches && firstDraw == calls.size()) firstDraw = i;
    }
    EXPECT_EQ(uploads, 8u) << "H, a, m, b, u, r, g and the ellipsis the pre-pass looks up for a box text";
    EXPECT_LT(lastUpload, firstDraw);
    for (const auto& q : calls[firstDraw].glyphs) EXPECT_EQ(q.colour, kBlack);
}

// A clipped text is a flush interval of its own: what was pending goes first,
// then its glyphs under its scissor box, which is cleared after them.
TEST(SeamCalls, ClippedTextDrawsUnderItsScissorBox) {
    StreamWriter w;
    w.rectangle(0, 0, 40, 20, kRed)
        .clippedText(2.5f, 3.9f, 30.2f, 12.6f, 4, kWhite, 12.0f, 0, "ab")
        .rectangle(0, 0, 4, 4, kGreen)
        .clippedText(5, 5, 0.5f, 10, 5, kWhite, 12.0f, 0, "ab");  // no whole pixel: only the flush
    EXPECT_EQ(drawCalls(w, 40, 20), (Calls{
                                        "beginFrame 40x20 background #000000",
                                        "drawBatches quads [0,0 40,20 #ff0000] glyphs 0",
                                        "scissor 2,4 30x12",
                                        "drawBatches quads 0 glyphs 2",
                                        "clearScissor",
                                        "drawBatches quads [0,0 4,4 #00ff00] glyphs 0",
                                    }));
}

// The draw-ahead before an atlas wipe. Large box texts, far below the frame,
// fill the atlas several times while box texts wait in the batch. At the
// first wipe the walk draws what waits: the pending fill, the fill-only
// rectangles still to come before the next record that flushes (the line),
// in record order, and the waiting glyphs; then it wipes. Later wipes and the
// line's flush draw glyphs only: the fills drawn ahead are skipped when the
// walk reaches them. The fill after the line is drawn at the end as usual.
TEST(SeamCalls, FillsOfTheFlushIntervalAreDrawnAheadOfAWipeThenSkipped) {
    const std::u16string letters = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    constexpr int kLarge = 60;
    StreamWriter w;
    w.rectangle(0, 0, 10, 10, kRed).textBox(0, 0, 100, 40, kWhite, 20.0f, 0, "H");
    for (int i = 0; i < kLarge; ++i) {
        w.textBox(static_cast<float>(i % 10) * 300.0f, 5000.0f, 300, 300, kWhite, 300.0f, glsurface::kTextCentred,
                  letters.substr(static_cast<std::size_t>(i) % letters.size(), 1));
    }
    w.rectangle(10, 0, 10, 10, kGreen).rectangle(20, 0, 10, 10, kBlue);
    w.line(0, 20, 30, 20, kWhite, 1.0f);
    w.rectangle(30, 0, 10, 10, kYellow);

    RecordingSurface s(40, 30);
    ASSERT_TRUE(s.ok());
    s.draw(w.bytes());
    const Calls calls = s.recorder().described({SeamOp::CreateAtlas, SeamOp::UploadGlyph});
    ASSERT_GE(calls.size(), 6u);
    EXPECT_EQ(calls[0], "beginFrame 40x30 background #000000");
    const std::vector<SeamCall> draws = s.recorder().callsOf(SeamOp::DrawBatches);
    ASSERT_GE(draws.size(), 3u);
    const std::string ahead = "drawBatches quads [0,0 10,10 #ff0000] [10,0 20,10 #00ff00] [20,0 30,10 #0000ff] glyphs ";
    ASSERT_EQ(calls[1].substr(0, ahead.size()), ahead) << "drawn ahead of the first wipe: " << calls[1];
    EXPECT_GE(draws[0].glyphs.size(), 1u) << "the H waits in the batch";
    EXPECT_EQ(calls[2], "wipeAtlas");
    // Then glyph draws and wipes alternate, glyphs only, up to the line.
    std::size_t i = 3;
    std::size_t wipes = 1;
    while (i + 1 < calls.size() && calls[i + 1] == "wipeAtlas") {
        EXPECT_EQ(calls[i].rfind("drawBatches quads 0 glyphs ", 0), 0u) << i << ": " << calls[i];
        ++wipes;
        i += 2;
    }
    ASSERT_EQ(calls.size(), i + 3) << "the line's flush, the line, the last fill";
    EXPECT_EQ(calls[i].rfind("drawBatches quads 0 glyphs ", 0), 0u) << calls[i];
    EXPECT_EQ(calls[i + 1], "line 0,20 30,20 width 1 #ffffff");
    EXPECT_EQ(calls[i + 2], "drawBatches quads [30,0 40,10 #ffff00] glyphs 0");
    EXPECT_EQ(wipes, s.surface.stats.atlasResets);
    std::size_t glyphs = 0;
    for (const SeamCall& d : draws) glyphs += d.glyphs.size();
    EXPECT_EQ(glyphs, 1u + kLarge) << "every text drawn once, none twice";
}

}  // namespace
