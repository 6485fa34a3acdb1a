// Text layout, read from the GlyphBatch after calling the layout directly on
// a headless surface: measuring, shortening with U+2026, insets and centring,
// vertical centring, scaling and snapping, and the clipped text's scissor box.
// Positions are stated as numbers for a font of chosen metrics (the plan
// alone, and the whole layout with glyphs of chosen boxes put into the glyph
// cache), worked out by hand in the comment above each table; the
// platform's own glyphs are checked for drawing their own bitmaps.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "support/fixed_metric_font.h"
#include "support/frame_test.h"
#include "support/recording_renderer.h"
#include "support/text_surface.h"
#include "platform/gl.h"
#include "frame/frame.h"
#include "text/layout.h"

namespace {

using glsurface::FontEntry;
using glsurface::Glyph;
using glsurface::glyphBatch;
using glsurface::TextBoxRecord;
using glsurface::test::StreamText;
using glsurface::test::TextSurface;

constexpr char16_t kEllipsis = u'\u2026';
constexpr std::uint8_t kBold = glsurface::kTextBold;
constexpr std::uint8_t kCentred = glsurface::kTextCentred;

// ---- the plan alone, with a font of chosen metrics -------------------------

// Font size 13 at raster size 13: insets of 5 px (left) and 4 px (right);
// 'a' is 6.5 px wide, 'b' and the ellipsis 13 px; ascent 10 and descent 3
// put the baseline at (10 - 3 + 30) / 2 + 20 = 38.5 in a box at y 20, 30 high.
TEST(TextBoxPlan, PlacesKeepsAndShortensByTheNumbers) {
    glsurface::test::FixedMetricFont font;
    font.advances = {{u'a', 0.5f}, {u'b', 1.0f}};
    font.ellipsisAdvance = 1.0f;
    font.ascent = 10;
    font.descent = 3;
    struct Case {
        const char* what;
        std::u16string text;
        float boxWidth;
        bool centred;
        std::uint32_t kept;
        bool ellipsis;
        float penX;
        float advance;
    } cases[] = {
        {"fits, left inset", u"ab", 40, false, 2, false, 105.0f, 1.5f},
        {"fits, centred", u"ab", 40, true, 2, false, 110.25f, 1.5f},
        {"exactly the width less the insets", u"ab", 28.5f, false, 2, false, 105.0f, 1.5f},
        {"a little less: only the ellipsis fits", u"ab", 28.25f, false, 0, true, 105.0f, 1.0f},
        {"shortened to one unit and the ellipsis", u"abab", 40, false, 1, true, 105.0f, 1.5f},
        {"shortened, centred on what is drawn", u"abab", 30, true, 1, true, 105.25f, 1.5f},
        {"nothing fits, centred: ellipsis left of the box", u"abab", 10, true, 0, true, 98.5f, 1.0f},
        {"empty text", u"", 0, false, 0, false, 105.0f, 0.0f},
        {"empty text, centred", u"", 40, true, 0, false, 120.0f, 0.0f},
    };
    for (const Case& c : cases) {
        font.ellipsisLookups = 0;
        const glsurface::TextBoxPlan plan = font.plan(c.text, 100, 20, c.boxWidth, 30, 13, c.centred);
        EXPECT_EQ(plan.kept, c.kept) << c.what;
        EXPECT_EQ(plan.ellipsis, c.ellipsis) << c.what;
        EXPECT_FLOAT_EQ(plan.penX, c.penX) << c.what;
        EXPECT_FLOAT_EQ(plan.advance, c.advance) << c.what;
        EXPECT_FLOAT_EQ(plan.baselineY, 38.5f) << c.what;
        EXPECT_EQ(font.ellipsisLookups, c.ellipsis ? 1 : 0) << c.what << ": the ellipsis is looked up only when used";
    }
}

TEST(TextBoxPlan, BaselineCentresTheScaledExtent) {
    glsurface::test::FixedMetricFont font;
    font.ascent = 12;
    font.descent = 4;
    struct Case {
        float fontSize;
        std::int32_t rasterSize;
        float boxY, boxHeight;
        float baselineY;
    } cases[] = {
        {16, 32, 0, 20, 12.0f},     // (8 * 0.5 + 20) / 2
        {32, 32, 10, 20, 24.0f},    // (8 + 20) / 2 + 10
        {64, 32, -5, 0, 3.0f},      // (8 * 2 + 0) / 2 - 5
        {16, 32, 0, -20, -8.0f},    // a negative height moves it up
    };
    for (const Case& c : cases) {
        font.rasterSize = c.rasterSize;
        const glsurface::TextBoxPlan plan = font.plan(u"", 0, c.boxY, 100, c.boxHeight, c.fontSize, false);
        EXPECT_FLOAT_EQ(plan.baselineY, c.baselineY) << "size " << c.fontSize << " at raster " << c.rasterSize;
    }
}

struct Quad {
    float x0, y0, x1, y1;  // from the top-left and bottom-right corners
    float texLeft, texTop, texRight, texBottom;
    float r, g, b;
};

// The batch's quads, checking the corner order of every one on the way.
std::vector<Quad> batchedQuads() {
    const auto& batch = glyphBatch();
    std::vector<Quad> quads;
    EXPECT_EQ(batch.positions.size() % 8, 0u);
    EXPECT_EQ(batch.texcoords.size(), batch.positions.size());
    EXPECT_EQ(batch.colours.size() * 2, batch.positions.size() * 3);
    for (std::size_t q = 0; q * 8 < batch.positions.size(); ++q) {
        const float* p = &batch.positions[q * 8];
        const float* t = &batch.texcoords[q * 8];
        const float* c = &batch.colours[q * 12];
        // top-left, top-right, bottom-right, bottom-left
        EXPECT_TRUE(p[1] == p[3] && p[2] == p[4] && p[5] == p[7] && p[6] == p[0]) << "quad " << q;
        EXPECT_TRUE(t[1] == t[3] && t[2] == t[4] && t[5] == t[7] && t[6] == t[0]) << "quad " << q;
        for (int v = 1; v < 4; ++v) EXPECT_TRUE(c[3 * v] == c[0] && c[3 * v + 1] == c[1] && c[3 * v + 2] == c[2]);
        quads.push_back({p[0], p[1], p[4], p[5], t[0], t[1], t[4], t[5], c[0], c[1], c[2]});
    }
    return quads;
}

bool sameTexture(const Quad& q, const Glyph& g) {
    return q.texLeft == g.texLeft && q.texTop == g.texTop && q.texRight == g.texRight && q.texBottom == g.texBottom;
}

TextBoxRecord boxRecord(float x, float y, float width, float height, float fontSize, std::uint8_t flags,
                        const StreamText& text, std::int32_t colour = 0) {
    TextBoxRecord r{};
    r.x = x;
    r.y = y;
    r.width = width;
    r.height = height;
    r.colour = colour;
    r.fontSize = fontSize;
    r.flags = flags;
    r.text = text.run();
    return r;
}

// Every layout test runs on both renderers (the layout only appends to the
// GlyphBatch, whichever renderer draws it).
class TextLayout : public glsurface::test::RendererTest {
protected:
    void SetUp() override {
        RendererTest::SetUp();
        GLSURFACE_REQUIRE_SURFACE(s);
    }

    std::vector<Quad> drawBox(const TextBoxRecord& record) {
        glsurface::clearBatches();
        glsurface::drawTextBox(s.surface, record);
        return batchedQuads();
    }

    // The font entry of `fontSize` with the test font's glyphs in its cache
    // (FixedGlyphs): ascent 10 and descent 3, and, in pixels of the raster
    // size (bearings from the pen and the baseline; width, height):
    //   'a'    advance 0.5 per pixel of font size, bearings 1, 7;  6 x 9
    //   'b'    advance 1,                          bearings 2, 10; 11 x 12
    //   '#'    advance 0.5, not drawable
    //   U+2026 advance 1,                          bearings 1, 3;  12 x 4
    FontEntry& fixedFont(float fontSize) {
        FontEntry& font = s.font(fontSize);
        glsurface::test::installFixedGlyphs(font, 10, 3,
                                            {{u'a', 0.5f, 1, 7, 6, 9},
                                             {u'b', 1.0f, 2, 10, 11, 12},
                                             {u'#', 0.5f, 0, 0, 0, 0, false},
                                             {kEllipsis, 1.0f, 1, 3, 12, 4}});
        return font;
    }

    TextSurface s{GetParam(), 256, 100};
};

TEST_P(TextLayout, EmptyTextAppendsNothing) {
    const StreamText empty(u"");
    for (float width : {-10.0f, 0.0f, 5.0f, 100.0f}) {
        for (std::uint8_t flags : {std::uint8_t{0}, kCentred, std::uint8_t(kCentred | kBold)}) {
            EXPECT_TRUE(drawBox(boxRecord(10, 10, width, 20, 13, flags, empty)).empty())
                << "width " << width << ", flags " << int(flags);
        }
    }
}

// The platform's own glyphs: each quad is its glyph's bitmap at its atlas
// rectangle, in the text's colour, the first 5 px (5/13 of 13) right of the
// box's left edge plus its bearing.
TEST_P(TextLayout, EachQuadIsItsOwnGlyphsBitmapInTheTextsColour) {
    const std::u16string text = u"Hi, q";
    const StreamText units(text);
    // Font size 13 rasterises at 13, so the scale is 1 and quads are whole pixels.
    const std::vector<Quad> quads = drawBox(boxRecord(10, 20, 100, 30, 13, 0, units, 0x336699));
    FontEntry& font = s.font(13);
    ASSERT_EQ(font.rasterSize, 13);
    std::size_t q = 0;
    for (char16_t c : text) {
        const Glyph g = s.glyph(font, c);
        if (!g.drawable) continue;
        ASSERT_LT(q, quads.size());
        const Quad& quad = quads[q++];
        EXPECT_EQ(quad.x1, quad.x0 + static_cast<float>(g.width));
        EXPECT_EQ(quad.y1, quad.y0 + static_cast<float>(g.height));
        EXPECT_TRUE(sameTexture(quad, g)) << "unit " << int(c);
        EXPECT_EQ(quad.r, 0x33 / 255.0f);
        EXPECT_EQ(quad.g, 0x66 / 255.0f);
        EXPECT_EQ(quad.b, 0x99 / 255.0f);
    }
    EXPECT_EQ(q, quads.size());
    EXPECT_EQ(quads[0].x0 - static_cast<float>(s.glyph(font, u'H').bearingX), 15.0f) << "pen starts 5 px in";
}

// With the test font at size 13 (raster 13, scale 1) in the box (10, 20, 100,
// 30): the pen starts at 10 + 5 = 15 (the left inset, 5/13 of 13); the
// baseline centres ascent less descent, (10 - 3 + 30) / 2 + 20 = 38.5. A
// quad's top-left corner is floor(pen + bearing x + 0.5), floor(38.5 -
// bearing y + 0.5); it is the bitmap's size. 'a' moves the pen 6.5, 'b' 13,
// '#' (no quad) 6.5: pens 15, 21.5, 34.5, 41 for "ab#a".
TEST_P(TextLayout, PlacesEachGlyphFromThePenAndTheCentredBaseline) {
    FontEntry& font = fixedFont(13);
    ASSERT_EQ(font.rasterSize, 13);
    const std::vector<Quad> quads = drawBox(boxRecord(10, 20, 100, 30, 13, 0, StreamText(u"ab#a"), 0x336699));
    struct Expected {
        char16_t unit;
        float x0, y0, x1, y1;
    } expected[] = {
        {u'a', 16, 32, 22, 41},  // floor(15 + 1 + 0.5), floor(38.5 - 7 + 0.5); + 6 x 9
        {u'b', 24, 29, 35, 41},  // floor(21.5 + 2 + 0.5), floor(38.5 - 10 + 0.5); + 11 x 12
        {u'a', 42, 32, 48, 41},  // floor(41 + 1 + 0.5)
    };
    ASSERT_EQ(quads.size(), 3u) << "no quad for '#'";
    for (std::size_t i = 0; i < 3; ++i) {
        const Expected& e = expected[i];
        EXPECT_EQ(quads[i].x0, e.x0) << "quad " << i;
        EXPECT_EQ(quads[i].y0, e.y0) << "quad " << i;
        EXPECT_EQ(quads[i].x1, e.x1) << "quad " << i;
        EXPECT_EQ(quads[i].y1, e.y1) << "quad " << i;
        EXPECT_TRUE(sameTexture(quads[i], s.glyph(font, e.unit))) << "quad " << i;
        EXPECT_EQ(quads[i].r, 0x33 / 255.0f);
        EXPECT_EQ(quads[i].g, 0x66 / 255.0f);
        EXPECT_EQ(quads[i].b, 0x99 / 255.0f);
    }
}

// Size 20 (scale 1), box at x 0: the pen starts at 20 * 5/13 = 7.69, so 'a'
// lies at floor(7.69 + 1 + 0.5) = 9; 'b' follows at pen 7.69 + 10, x
// floor(17.69 + 2 + 0.5) = 20, or with '#' (advance 10) between them at 30.
TEST_P(TextLayout, AGlyphThatIsNotDrawableMovesThePenByItsAdvance) {
    FontEntry& font = fixedFont(20);
    const std::vector<Quad> tight = drawBox(boxRecord(0, 0, 200, 40, 20, 0, StreamText(u"ab")));
    const std::vector<Quad> spaced = drawBox(boxRecord(0, 0, 200, 40, 20, 0, StreamText(u"a#b")));
    ASSERT_EQ(tight.size(), 2u);
    ASSERT_EQ(spaced.size(), 2u) << "no quad for the glyph that is not drawable";
    EXPECT_EQ(tight[0].x0, 9.0f);
    EXPECT_EQ(spaced[0].x0, 9.0f);
    EXPECT_EQ(tight[1].x0, 20.0f);
    EXPECT_EQ(spaced[1].x0, 30.0f);
    EXPECT_TRUE(sameTexture(spaced[1], s.glyph(font, u'b')));
}

// "ab" at size 13 measures 6.5 + 13 = 19.5. A centred text has the whole box;
// a left-aligned one loses 5 + 4 = 9 to the insets, so 28.5 holds it. A hair
// less and it is shortened: 'a' and the ellipsis (6.5 + 13) do not fit
// either, so the ellipsis stands alone.
TEST_P(TextLayout, TextOfExactlyTheAvailableWidthIsNotShortened) {
    FontEntry& font = fixedFont(13);
    struct Case {
        std::uint8_t flags;
        float boxWidth;
        std::size_t quads;
        bool shortened;
    } cases[] = {
        {kCentred, 19.5f, 2, false},
        {kCentred, std::nextafter(19.5f, 0.0f), 1, true},
        {0, 28.5f, 2, false},
        {0, std::nextafter(28.5f, 0.0f), 1, true},
    };
    for (const Case& c : cases) {
        const std::vector<Quad> quads = drawBox(boxRecord(0, 0, c.boxWidth, 20, 13, c.flags, StreamText(u"ab")));
        ASSERT_EQ(quads.size(), c.quads) << "box width " << c.boxWidth << ", flags " << int(c.flags);
        EXPECT_EQ(sameTexture(quads.back(), s.glyph(font, kEllipsis)), c.shortened)
            << "box width " << c.boxWidth << ", flags " << int(c.flags);
    }
}

// A box of 100 at size 13 leaves 100 - 9 = 91. Each 'a' is 6.5: 14 of them
// measure exactly 91 and are drawn whole; from 15 on the text is shortened to
// the 12 that fit beside the ellipsis (12 * 6.5 + 13 = 91).
TEST_P(TextLayout, AtSize13ABoxOf100LeavesExactly91) {
    FontEntry& font = fixedFont(13);
    for (std::size_t k = 1; k <= 20; ++k) {
        const std::vector<Quad> quads =
            drawBox(boxRecord(0, 0, 100, 20, 13, 0, StreamText(std::u16string(k, u'a'))));
        const bool whole = k <= 14;
        ASSERT_EQ(quads.size(), whole ? k : 13u) << "a text of " << k << " units";
        EXPECT_EQ(sameTexture(quads.back(), s.glyph(font, kEllipsis)), !whole) << "a text of " << k << " units";
        if (!whole) {
            EXPECT_TRUE(sameTexture(quads[11], s.glyph(font, u'a'))) << k;
        }
    }
}

// "abababab" at size 20 measures 10, 30, 40, 60, 70, 90, 100, 120 (prefixes
// of 1 to 8 units); the ellipsis is 20. Centred in a box at x 30, it keeps
// the longest prefix that fits with the ellipsis and is centred on what is
// drawn: pen = (box width - (prefix + 20)) / 2 + 30; the first quad lies at
// floor(pen + 1 + 0.5), the ellipsis at floor(pen + prefix + 1 + 0.5).
TEST_P(TextLayout, ShorteningKeepsTheLongestPrefixThatFitsWithTheEllipsis) {
    FontEntry& font = fixedFont(20);
    const std::u16string text = u"abababab";
    struct Case {
        float boxWidth;
        std::size_t kept;
        float firstX0;     // the first unit's quad
        float ellipsisX0;
    } cases[] = {
        {35, 1, 34, 44},     // 10 + 20 <= 35; pen 32.5
        {55, 2, 34, 64},     // 30 + 20 <= 55; pen 32.5
        {60, 3, 31, 71},     // 40 + 20 = 60 exactly; pen 30
        {75, 3, 39, 79},     // 40 + 20 <= 75; pen 37.5
        {80, 4, 31, 91},     // 60 + 20 <= 80; pen 30
        {100, 5, 36, 106},   // 70 + 20 <= 100; pen 35
        {119, 6, 36, 126},   // 90 + 20 <= 119; pen 34.5
    };
    for (const Case& c : cases) {
        const std::vector<Quad> quads = drawBox(boxRecord(30, 0, c.boxWidth, 40, 20, kCentred, StreamText(text)));
        ASSERT_EQ(quads.size(), c.kept + 1) << c.kept << " units and the ellipsis";
        for (std::size_t i = 0; i < c.kept; ++i) EXPECT_TRUE(sameTexture(quads[i], s.glyph(font, text[i]))) << i;
        EXPECT_TRUE(sameTexture(quads[c.kept], s.glyph(font, kEllipsis)));
        EXPECT_EQ(quads[0].x0, c.firstX0) << "box width " << c.boxWidth;
        EXPECT_EQ(quads[c.kept].x0, c.ellipsisX0) << "box width " << c.boxWidth;
    }
}

// "bb" (40 at size 20) in a box at x 50 too narrow even for the ellipsis
// (20): the ellipsis alone, at the left inset (pen 50 + 7.69, quad at
// floor(57.69 + 1 + 0.5) = 59) or centred, left of the box (pen (3 - 20) / 2
// + 50 = 41.5, quad at floor(41.5 + 1 + 0.5) = 43; for width 0, pen 40, quad
// at 41).
TEST_P(TextLayout, WhenNothingFitsTheEllipsisStandsAlone) {
    FontEntry& font = fixedFont(20);
    struct Case {
        std::uint8_t flags;
        float boxWidth;
        float x0;
    } cases[] = {
        {0, 3.0f, 59.0f},
        {kCentred, 3.0f, 43.0f},
        {kCentred, 0.0f, 41.0f},
    };
    for (const Case& c : cases) {
        const std::vector<Quad> quads = drawBox(boxRecord(50, 0, c.boxWidth, 40, 20, c.flags, StreamText(u"bb")));
        ASSERT_EQ(quads.size(), 1u);
        EXPECT_TRUE(sameTexture(quads[0], s.glyph(font, kEllipsis)));
        EXPECT_EQ(quads[0].x0, c.x0) << "flags " << int(c.flags) << ", width " << c.boxWidth;
        if (c.flags & kCentred) {
            EXPECT_LT(quads[0].x0, 50.0f);
        }
    }
}

// Power-of-two sizes draw from a raster size and scale the quads; only the
// top-left corner is snapped. "ab" in the box (10.25, 7.5, 4000, 50); the
// baseline is (7 * scale + 50) / 2 + 7.5. Bearings and bitmap sizes scale:
//   size 256 from 128 (scale 2), centred: pen (4000 - 1.5 * 256) / 2 + 10.25
//     = 1818.25, baseline 39.5; 'a' at floor(1818.25 + 2 + 0.5) = 1820,
//     floor(39.5 - 14 + 0.5) = 26, 12 x 18; 'b' at pen 1946.25: 1950, 20, 22 x 24.
//   size 3 from 4 (scale 0.75), centred: pen (4000 - 4.5) / 2 + 10.25 = 2008,
//     baseline 35.125; 'a' at floor(2008 + 0.75 + 0.5) = 2009,
//     floor(35.125 - 5.25 + 0.5) = 30, 4.5 x 6.75; 'b' at pen 2009.5: 2011, 28,
//     8.25 x 9.
//   size 13 from 16 (scale 0.8125), left: pen 5 + 10.25 = 15.25, baseline
//     35.34375; 'a' at floor(15.25 + 0.8125 + 0.5) = 16, floor(35.34375 -
//     5.6875 + 0.5) = 30, 4.875 x 7.3125; 'b' at pen 21.75: 23, 27, 8.9375 x 9.75.
TEST_P(TextLayout, PowerOfTwoSizesScaleFromTheirRasterSize) {
    s.surface.powerOfTwoText = true;
    struct Case {
        float size;
        std::int32_t rasterSize;
        std::uint8_t flags;
        float a[4], b[4];  // x0, y0, x1, y1
    } cases[] = {
        {256, 128, kCentred, {1820, 26, 1832, 44}, {1950, 20, 1972, 44}},
        {3, 4, kCentred, {2009, 30, 2013.5f, 36.75f}, {2011, 28, 2019.25f, 37}},
        {13, 16, 0, {16, 30, 20.875f, 37.3125f}, {23, 27, 31.9375f, 36.75f}},
    };
    for (const Case& c : cases) {
        FontEntry& font = fixedFont(c.size);
        ASSERT_EQ(font.rasterSize, c.rasterSize);
        const std::vector<Quad> quads = drawBox(boxRecord(10.25f, 7.5f, 4000, 50, c.size, c.flags, StreamText(u"ab")));
        ASSERT_EQ(quads.size(), 2u);
        for (int i = 0; i < 2; ++i) {
            const float* e = i == 0 ? c.a : c.b;
            const Quad& q = quads[i];
            EXPECT_EQ(q.x0, e[0]) << c.size << ", quad " << i;
            EXPECT_EQ(q.y0, e[1]) << c.size << ", quad " << i;
            EXPECT_EQ(q.x1, e[2]) << c.size << ", quad " << i;
            EXPECT_EQ(q.y1, e[3]) << c.size << ", quad " << i;
            EXPECT_TRUE(sameTexture(q, s.glyph(font, u"ab"[i])));
        }
    }
    EXPECT_EQ(s.surface.fonts.table.count(glsurface::fontKey(256, false)), 0u) << "256 is drawn from 128";
}

TEST_P(TextLayout, ColoursComeFromTheLow24Bits) {
    struct Case {
        std::int32_t colour;
        float r, g, b;
    } cases[] = {
        {-1, 1.0f, 1.0f, 1.0f},
        {0x00FF8000, 1.0f, 128 / 255.0f, 0.0f},
        {0x7F123456, 0x12 / 255.0f, 0x34 / 255.0f, 0x56 / 255.0f},
        {static_cast<std::int32_t>(0x80000000u), 0.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        const std::vector<Quad> quads = drawBox(boxRecord(0, 0, 100, 20, 12, 0, StreamText(u"X"), c.colour));
        ASSERT_EQ(quads.size(), 1u);
        EXPECT_EQ(quads[0].r, c.r) << std::hex << c.colour;
        EXPECT_EQ(quads[0].g, c.g) << std::hex << c.colour;
        EXPECT_EQ(quads[0].b, c.b) << std::hex << c.colour;
    }
}

// The scissor box as OpenGL holds it (rows from the bottom of the 100-row
// frame), so on the OpenGL renderer; the same boxes as the render seam
// passes them are stated by ClippedTextScissor.SeamBoxesAreTopDown.
TEST(TextLayoutOnOpenGl, ClippedTextSetsItsScissorBoxAndLeavesNothingPending) {
    TextSurface s(glsurface::SurfaceKind::OpenGl, 256, 100);
    GLSURFACE_REQUIRE_SURFACE(s);
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    struct Case {
        float clipX, clipY, clipWidth, clipHeight;
        GLint box[4];  // x, y from the bottom, width, height
    } cases[] = {
        {0.9f, 10.7f, 20.9f, 20.6f, {0, 69, 20, 20}},
        {3.0f, 5.5f, 10.0f, 20.7f, {3, 74, 10, 20}},
        {-4.5f, -30.0f, 8.0f, 10.0f, {-4, 120, 8, 10}},
        {1e30f, 0.0f, 1e30f, 1e30f, {kMax, 100 - kMax, kMax, kMax}},
        // No whole pixel: nothing is drawn and the scissor box is not touched.
        {kNaN, kNaN, 5.0f, kNaN, {1, 2, 3, 4}},
        {0.0f, -1e30f, 7.0f, 0.0f, {1, 2, 3, 4}},
        {5.0f, 5.0f, -1.0f, 30.0f, {1, 2, 3, 4}},
        {5.0f, 5.0f, 30.0f, 0.9f, {1, 2, 3, 4}},
    };
    const StreamText text(u"clip");
    for (const Case& c : cases) {
        for (const StreamText* units : {&text, static_cast<const StreamText*>(nullptr)}) {
            glsurface::clearBatches();
            glsurface::ClippedTextRecord r{};
            r.clipX = c.clipX;
            r.clipY = c.clipY;
            r.clipWidth = c.clipWidth;
            r.clipHeight = c.clipHeight;
            r.textX = 2.0f;
            r.fontSize = 14.0f;
            if (units) r.text = units->run();
            glScissor(1, 2, 3, 4);
            glsurface::drawClippedText(s.surface, r);
            GLint box[4] = {0, 0, 0, 0};
            glGetIntegerv(GL_SCISSOR_BOX, box);
            EXPECT_EQ(std::vector<GLint>(box, box + 4), std::vector<GLint>(c.box, c.box + 4))
                << "clip " << c.clipX << ", " << c.clipY << ", " << c.clipWidth << ", " << c.clipHeight;
            EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
            EXPECT_TRUE(glyphBatch().positions.empty());
        }
    }
}

// Clipped texts drawn through a recording renderer: each sets its scissor box
// (top-down, whole pixels, as the seam passes it) around its one draw and
// clears it after; a clip rectangle with no whole pixel draws nothing. The
// boxes are those OpenGL holds in the test above, rows counted from the top
// of the 100-row frame (top = 100 - GL's y - height).
TEST(ClippedTextScissor, SeamBoxesAreTopDown) {
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    struct Case {
        float clipX, clipY, clipWidth, clipHeight;
        const char* box;  // "" when nothing is drawn
    } cases[] = {
        {0.9f, 10.7f, 20.9f, 20.6f, "scissor 0,11 20x20"},
        {3.0f, 5.5f, 10.0f, 20.7f, "scissor 3,6 10x20"},
        {-4.5f, -30.0f, 8.0f, 10.0f, "scissor -4,-30 8x10"},
        {1e30f, 0.0f, 1e30f, 1e30f, "scissor 2147483647,0 2147483647x2147483647"},
        {kNaN, kNaN, 5.0f, kNaN, ""},
        {0.0f, -1e30f, 7.0f, 0.0f, ""},
        {5.0f, 5.0f, -1.0f, 30.0f, ""},
        {5.0f, 5.0f, 30.0f, 0.9f, ""},
    };
    static_assert(kMax == 2147483647);
    glsurface::test::RecordingSurface s(256, 100);
    ASSERT_TRUE(s.ok());
    glsurface::beginFrame(s.surface, 0);
    const StreamText text(u"clip");
    for (const Case& c : cases) {
        glsurface::clearBatches();
        s.recorder().calls.clear();
        glsurface::ClippedTextRecord r{};
        r.clipX = c.clipX;
        r.clipY = c.clipY;
        r.clipWidth = c.clipWidth;
        r.clipHeight = c.clipHeight;
        r.textX = 2.0f;
        r.fontSize = 14.0f;
        r.text = text.run();
        glsurface::drawClippedText(s.surface, r);
        const std::vector<std::string> calls =
            s.recorder().described({glsurface::test::SeamOp::CreateAtlas, glsurface::test::SeamOp::UploadGlyph});
        const std::vector<std::string> expected =
            *c.box ? std::vector<std::string>{c.box, "drawBatches quads 0 glyphs 4", "clearScissor"}
                   : std::vector<std::string>{};
        EXPECT_EQ(calls, expected) << "clip " << c.clipX << ", " << c.clipY << ", " << c.clipWidth << ", "
                                   << c.clipHeight;
        EXPECT_TRUE(glyphBatch().positions.empty());
    }
}

GLSURFACE_ON_BOTH_RENDERERS(TextLayout);

}  // namespace
