// Text layout, read from the GlyphBatch after calling the layout directly on
// a headless surface: measuring, shortening with U+2026, insets and centring,
// vertical centring, scaling and snapping, and the clipped text's scissor box.
// Advances come from the library's own glyphs, never from hard-coded widths.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "support/fixed_metric_font.h"
#include "support/text_surface.h"
#include "platform/gl.h"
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

class TextLayout : public ::testing::Test {
protected:
    void SetUp() override { GLSURFACE_REQUIRE_SURFACE(s); }

    std::vector<Quad> drawBox(const TextBoxRecord& record) {
        glsurface::clearBatches();
        glsurface::drawTextBox(s.surface, record);
        return batchedQuads();
    }
    float advance(FontEntry& font, char16_t c) { return s.glyph(font, c).advance; }
    // Sums of advances over the first k units, added left to right as the layout does.
    std::vector<float> prefixSums(FontEntry& font, std::u16string_view text) {
        std::vector<float> sums{0.0f};
        for (char16_t c : text) sums.push_back(sums.back() + advance(font, c));
        return sums;
    }
    float baseline(const FontEntry& font, float scale, float boxHeight, float boxY) {
        return (static_cast<float>(font.ascent - font.descent) * scale + boxHeight) * 0.5f + boxY;
    }

    TextSurface s{256, 100};
};

TEST_F(TextLayout, EmptyTextAppendsNothing) {
    const StreamText empty(u"");
    for (float width : {-10.0f, 0.0f, 5.0f, 100.0f}) {
        for (std::uint8_t flags : {std::uint8_t{0}, kCentred, std::uint8_t(kCentred | kBold)}) {
            EXPECT_TRUE(drawBox(boxRecord(10, 10, width, 20, 13, flags, empty)).empty())
                << "width " << width << ", flags " << int(flags);
        }
    }
}

TEST_F(TextLayout, PlacesEachGlyphFromThePenAndTheCentredBaseline) {
    const std::u16string text = u"Hi, q";
    const StreamText units(text);
    // Font size 13 rasterises at 13, so the scale is 1 and quads are whole pixels.
    const std::vector<Quad> quads = drawBox(boxRecord(10, 20, 100, 30, 13, 0, units, 0x336699));
    FontEntry& font = s.font(13);
    ASSERT_EQ(font.rasterSize, 13);
    const float baselineY = baseline(font, 1.0f, 30, 20);

    float pen = 10 + 5;  // the left inset is 5/13 of the font size
    std::size_t q = 0;
    for (char16_t c : text) {
        const Glyph g = s.glyph(font, c);
        if (g.drawable) {
            ASSERT_LT(q, quads.size());
            const Quad& quad = quads[q++];
            EXPECT_EQ(quad.x0, std::floor(static_cast<float>(g.bearingX) + pen + 0.5f)) << "unit " << int(c);
            EXPECT_EQ(quad.y0, std::floor(baselineY - static_cast<float>(g.bearingY) + 0.5f)) << "unit " << int(c);
            EXPECT_EQ(quad.x1, quad.x0 + static_cast<float>(g.width));
            EXPECT_EQ(quad.y1, quad.y0 + static_cast<float>(g.height));
            EXPECT_TRUE(sameTexture(quad, g)) << "unit " << int(c);
            EXPECT_EQ(quad.r, 0x33 / 255.0f);
            EXPECT_EQ(quad.g, 0x66 / 255.0f);
            EXPECT_EQ(quad.b, 0x99 / 255.0f);
        }
        pen = pen + 13.0f * g.advance;
    }
    EXPECT_EQ(q, quads.size());
    EXPECT_EQ(quads[0].x0 - static_cast<float>(s.glyph(font, u'H').bearingX), 15.0f) << "pen starts 5 px in";
}

TEST_F(TextLayout, AGlyphThatIsNotDrawableMovesThePenByItsAdvance) {
    // Whether a real blank is drawable depends on the font renderer, so the
    // cache is given a glyph that is not drawable, as the atlas would store it.
    FontEntry& font = s.font(20);
    Glyph blank;
    blank.advance = 0.5f;
    font.glyphs.insert(u'#', blank);
    const std::vector<Quad> tight = drawBox(boxRecord(0, 0, 200, 40, 20, 0, StreamText(u"ab")));
    const std::vector<Quad> spaced = drawBox(boxRecord(0, 0, 200, 40, 20, 0, StreamText(u"a#b")));
    ASSERT_EQ(tight.size(), 2u);
    ASSERT_EQ(spaced.size(), 2u) << "no quad for the glyph that is not drawable";
    const float inset = 20 * 0.3846154f;
    const float penB = (inset + 20 * advance(font, u'a')) + 20 * 0.5f;
    EXPECT_EQ(spaced[1].x0, std::floor(static_cast<float>(s.glyph(font, u'b').bearingX) + penB + 0.5f));
    EXPECT_NEAR(spaced[1].x0, tight[1].x0 + 10.0f, 1.0f);
    EXPECT_EQ(spaced[0].x0, tight[0].x0);
    EXPECT_TRUE(sameTexture(spaced[1], s.glyph(font, u'b')));
}

TEST_F(TextLayout, TextOfExactlyTheAvailableWidthIsNotShortened) {
    const std::u16string text = u"ab";
    FontEntry& font = s.font(13);
    const float width = prefixSums(font, text).back() * 13.0f;
    ASSERT_EQ(width + 9.0f - 9.0f, width) << "the test needs a width that adds exactly";
    struct Case {
        std::uint8_t flags;
        float boxWidth;  // inset: 5 + 4 pixels at font size 13 come off the box
        bool shortened;
    } cases[] = {
        {kCentred, width, false},
        {kCentred, std::nextafter(width, 0.0f), true},
        {0, width + 9.0f, false},
        {0, std::nextafter(width + 9.0f, 0.0f), true},
    };
    for (const Case& c : cases) {
        const std::vector<Quad> quads = drawBox(boxRecord(0, 0, c.boxWidth, 20, 13, c.flags, StreamText(text)));
        ASSERT_FALSE(quads.empty());
        EXPECT_EQ(sameTexture(quads.back(), s.glyph(font, kEllipsis)), c.shortened)
            << "box width " << c.boxWidth << ", flags " << int(c.flags);
        if (!c.shortened) {
            EXPECT_EQ(quads.size(), text.size());
        }
    }
}

TEST_F(TextLayout, AtSize13ABoxOf100LeavesExactly91) {
    // Every prefix of a long text: those measuring 91 or less are drawn whole.
    const std::u16string text = u"illuminating little lines";
    FontEntry& font = s.font(13);
    const std::vector<float> sums = prefixSums(font, text);
    const Glyph ellipsis = s.glyph(font, kEllipsis);
    int whole = 0;
    int cut = 0;
    for (std::size_t k = 1; k <= text.size(); ++k) {
        const std::u16string prefix = text.substr(0, k);
        const std::vector<Quad> quads = drawBox(boxRecord(0, 0, 100, 20, 13, 0, StreamText(prefix)));
        const bool fits = sums[k] * 13.0f <= 91.0f;
        (fits ? whole : cut)++;
        ASSERT_FALSE(quads.empty());
        EXPECT_EQ(sameTexture(quads.back(), ellipsis), !fits) << "prefix of " << k << " units";
    }
    EXPECT_GT(whole, 3);
    EXPECT_GT(cut, 3);
}

TEST_F(TextLayout, ShorteningKeepsTheLongestPrefixThatFitsWithTheEllipsis) {
    const std::u16string text = u"abcdefghijklmnop";
    const float size = 20.0f;  // scale 1
    FontEntry& font = s.font(size);
    const std::vector<float> sums = prefixSums(font, text);
    const float ellipsisAdvance = advance(font, kEllipsis);
    const float e = size * ellipsisAdvance;
    int tried = 0;
    for (std::size_t k = 0; k < text.size(); ++k) {
        // Centred: the whole box width is available. Midway between prefix k
        // and prefix k + 1 with the ellipsis beside them.
        const float lo = sums[k] * size + e;
        const float hi = sums[k + 1] * size + e;
        const float boxWidth = (lo + hi) * 0.5f;
        if (!(boxWidth < sums.back() * size)) continue;  // would not be shortened at all
        ++tried;
        const float boxX = 30.0f;
        const std::vector<Quad> quads = drawBox(boxRecord(boxX, 0, boxWidth, 40, size, kCentred, StreamText(text)));
        ASSERT_EQ(quads.size(), k + 1) << k << " units and the ellipsis";
        for (std::size_t i = 0; i < k; ++i) EXPECT_TRUE(sameTexture(quads[i], s.glyph(font, text[i]))) << i;
        EXPECT_TRUE(sameTexture(quads[k], s.glyph(font, kEllipsis)));
        // Centred on the measure of what is drawn, the ellipsis included.
        const float total = sums[k] + ellipsisAdvance;
        const float pen = (boxWidth - total * size) * 0.5f + boxX;
        const Glyph first = s.glyph(font, k > 0 ? text[0] : kEllipsis);
        EXPECT_EQ(quads[0].x0, std::floor(static_cast<float>(first.bearingX) + pen + 0.5f)) << "k = " << k;
    }
    EXPECT_GT(tried, 8);
}

TEST_F(TextLayout, WhenNothingFitsTheEllipsisStandsAlone) {
    const float size = 20.0f;
    FontEntry& font = s.font(size);
    const Glyph ellipsis = s.glyph(font, kEllipsis);
    const float e = size * ellipsis.advance;
    struct Case {
        std::uint8_t flags;
        float boxWidth;
        float pen;  // where the ellipsis starts
    } cases[] = {
        {0, 3.0f, 50.0f + size * 0.3846154f},              // at the left inset
        {kCentred, 3.0f, (3.0f - e) * 0.5f + 50.0f},       // centred, left of the box
        {kCentred, 0.0f, (0.0f - e) * 0.5f + 50.0f},
    };
    for (const Case& c : cases) {
        const std::vector<Quad> quads = drawBox(boxRecord(50, 0, c.boxWidth, 40, size, c.flags, StreamText(u"Wide")));
        ASSERT_EQ(quads.size(), 1u);
        EXPECT_TRUE(sameTexture(quads[0], ellipsis));
        EXPECT_EQ(quads[0].x0, std::floor(static_cast<float>(ellipsis.bearingX) + c.pen + 0.5f));
        if (c.flags & kCentred) {
            EXPECT_LT(c.pen, 50.0f);
        }
    }
}

TEST_F(TextLayout, PowerOfTwoSizesScaleFromTheirRasterSize) {
    s.surface.powerOfTwoText = true;
    struct Case {
        float size;
        std::int32_t rasterSize;
        float scale;
    } cases[] = {{256, 128, 2.0f}, {3, 4, 0.75f}, {13, 16, 0.8125f}};
    for (const Case& c : cases) {
        const float boxX = 10.3f;
        const float boxY = 7.6f;
        const std::vector<Quad> quads = drawBox(boxRecord(boxX, boxY, 4000, 50, c.size, 0, StreamText(u"Tj")));
        FontEntry& font = s.font(c.size);
        ASSERT_EQ(font.rasterSize, c.rasterSize);
        ASSERT_EQ(quads.size(), 2u);
        const float baselineY = baseline(font, c.scale, 50, boxY);
        float pen = c.size * 0.3846154f + boxX;
        for (int i = 0; i < 2; ++i) {
            const Glyph g = s.glyph(font, u"Tj"[i]);
            const Quad& q = quads[i];
            // Only the top-left corner is snapped; the size is the scaled bitmap.
            EXPECT_EQ(q.x0, std::floor(static_cast<float>(g.bearingX) * c.scale + pen + 0.5f)) << c.size;
            EXPECT_EQ(q.y0, std::floor(baselineY - static_cast<float>(g.bearingY) * c.scale + 0.5f)) << c.size;
            EXPECT_EQ(q.x1, static_cast<float>(g.width) * c.scale + q.x0) << c.size;
            EXPECT_EQ(q.y1, static_cast<float>(g.height) * c.scale + q.y0) << c.size;
            EXPECT_TRUE(sameTexture(q, g));
            pen = pen + c.size * g.advance;  // the advance is per pixel of font size
        }
    }
    EXPECT_EQ(s.surface.fonts.table.count(glsurface::fontKey(256, false)), 0u) << "256 is drawn from 128";
}

TEST_F(TextLayout, ColoursComeFromTheLow24Bits) {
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

TEST_F(TextLayout, ClippedTextSetsItsScissorBoxAndLeavesNothingPending) {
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

}  // namespace
