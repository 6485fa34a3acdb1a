// Glyph cache and atlas: shelf packing with one-texel gaps, the row break,
// the wipe when full, glyphs too large for the atlas at their own size, and
// advances measured independently of the raster size. Real glyphs from the platform's fonts; a
// few cases are set up by placing the atlas pen directly.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "render/batches.h"
#include "support/frame_test.h"
#include "render/opengl/opengl_renderer.h"
#include "support/text_surface.h"
#include "text/atlas_packing.h"
#include "text/atlas_wipes.h"
#include "text/glyph_creation.h"
#include "text/rasteriser.h"

namespace {

using glsurface::FontEntry;
using glsurface::Glyph;
using glsurface::test::TextSurface;

// Every test runs on both renderers: the text layer drives the atlas through
// the render seam alone. What only the OpenGL renderer can show (its texture
// names) is checked on it.
using GlyphAtlas = glsurface::test::RendererTest;
bool onOpenGl() { return glsurface::test::currentRenderer() == glsurface::SurfaceKind::OpenGl; }

constexpr int kAtlas = 1024;

// The surface's OpenGL renderer, for what only it knows (texture names).
const glsurface::OpenGlRenderer& gl(const TextSurface& s) {
    return static_cast<const glsurface::OpenGlRenderer&>(*s.surface.renderer);
}

float texel(int v) { return static_cast<float>(v) / static_cast<float>(kAtlas); }

::testing::AssertionResult placedAt(const Glyph& g, int x, int y) {
    if (!g.drawable) return ::testing::AssertionFailure() << "glyph is not drawable";
    const bool exact = g.texLeft == texel(x) && g.texTop == texel(y) && g.texRight == texel(x + g.width) &&
                       g.texBottom == texel(y + g.height);
    if (exact) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "glyph " << g.width << "x" << g.height << " at texels ("
                                         << g.texLeft * kAtlas << ", " << g.texTop * kAtlas << ")-("
                                         << g.texRight * kAtlas << ", " << g.texBottom * kAtlas
                                         << "), expected at (" << x << ", " << y << ")";
}

// The bitmap the rasteriser makes for a glyph, for comparison with the atlas.
std::vector<std::uint8_t> rasterised(TextSurface& s, const FontEntry& font, char16_t unit) {
    glsurface::RasterisedGlyph out;
    EXPECT_TRUE(glsurface::rasteriseGlyph(*s.surface.platform, font, glsurface::unitKey(unit), kAtlas, kAtlas - 1, out));
    return out.pixels;
}

// The atlas texels of [x, x + w) x [y, y + h), RGB, rows top first.
std::vector<std::uint8_t> atlasRegion(const std::vector<std::uint8_t>& atlas, int x, int y, int w, int h) {
    std::vector<std::uint8_t> out;
    for (int row = y; row < y + h; ++row) {
        const auto* p = &atlas[(static_cast<std::size_t>(row) * kAtlas + x) * 3];
        out.insert(out.end(), p, p + static_cast<std::size_t>(w) * 3);
    }
    return out;
}

// Every texel outside the given rectangles is zero.
::testing::AssertionResult zeroOutside(const std::vector<std::uint8_t>& atlas,
                                       const std::vector<std::array<int, 4>>& rects) {
    for (int y = 0; y < kAtlas; ++y) {
        for (int x = 0; x < kAtlas; ++x) {
            const bool covered = std::any_of(rects.begin(), rects.end(), [&](const std::array<int, 4>& r) {
                return x >= r[0] && x < r[0] + r[2] && y >= r[1] && y < r[1] + r[3];
            });
            const auto* p = &atlas[(static_cast<std::size_t>(y) * kAtlas + x) * 3];
            if (!covered && (p[0] | p[1] | p[2]) != 0) {
                return ::testing::AssertionFailure() << "texel (" << x << ", " << y << ") is not zero";
            }
        }
    }
    return ::testing::AssertionSuccess();
}

TEST_P(GlyphAtlas, FirstMissCreatesTheAtlasEvenForAGlyphThatIsNotDrawable) {
    // A blank has an empty black box with some font renderers (not with
    // all); a capital at raster size 2000 is taller than the atlas anywhere
    // and is drawn from a smaller raster size.
    struct Case {
        std::int32_t rasterSize;
        char16_t unit;
    } cases[] = {{20, u' '}, {2000, u'H'}};
    int notDrawable = 0;
    for (const Case& c : cases) {
        TextSurface s(GetParam());
        GLSURFACE_REQUIRE_SURFACE(s);
        if (onOpenGl()) {
            ASSERT_EQ(gl(s).atlasTexture(), 0u);
        }
        ASSERT_FALSE(s.surface.atlas.created);
        FontEntry& font = glsurface::findOrCreateFont(s.surface, c.rasterSize, false);
        const Glyph g = s.glyph(font, c.unit);
        EXPECT_TRUE(s.surface.atlas.created);
        EXPECT_EQ(s.surface.atlas.edge, kAtlas);
        if (onOpenGl()) {
            EXPECT_NE(gl(s).atlasTexture(), 0u);
            EXPECT_EQ(gl(s).boundTexture(), gl(s).atlasTexture());
        }
        EXPECT_GT(g.advance, 0.0f) << "it still moves the pen";
        if (g.drawable) {
            EXPECT_EQ(s.surface.stats.atlasUploads, 1u);
            continue;
        }
        ++notDrawable;
        EXPECT_EQ(g.texLeft, 0.0f);
        EXPECT_EQ(g.texBottom, 0.0f);
        EXPECT_EQ(s.surface.atlas.penX, 0);
        EXPECT_EQ(s.surface.atlas.penY, 0);
        EXPECT_EQ(s.surface.stats.atlasUploads, 0u);
        EXPECT_TRUE(zeroOutside(s.atlasTexels(), {}));
    }
    EXPECT_LE(notDrawable, 1);
}

TEST_P(GlyphAtlas, PacksARowLeftToRightWithOneTexelGaps) {
    TextSurface s(GetParam());
    GLSURFACE_REQUIRE_SURFACE(s);
    FontEntry& font = s.font(20.0f);
    const std::u16string text = u"H.gI";
    std::vector<Glyph> glyphs;
    for (char16_t c : text) glyphs.push_back(s.glyph(font, c));

    int x = 0;
    int tallest = 0;
    std::vector<std::array<int, 4>> rects;
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        const Glyph& g = glyphs[i];
        ASSERT_GE(g.width, 3) << i;
        ASSERT_GE(g.height, 3) << i;
        EXPECT_TRUE(placedAt(g, x, 0)) << "glyph " << i;
        rects.push_back({x, 0, g.width, g.height});
        x += g.width + 1;
        tallest = std::max(tallest, g.height);
    }
    EXPECT_EQ(s.surface.atlas.penX, x);
    EXPECT_EQ(s.surface.atlas.penY, 0);
    EXPECT_EQ(s.surface.atlas.rowHeight, tallest);
    EXPECT_EQ(s.surface.stats.atlasUploads, glyphs.size());

    // Each rectangle holds exactly the rasterised bitmap, whose outer texels
    // are the empty margin; everything else, the gaps included, is zero.
    const std::vector<std::uint8_t> atlas = s.atlasTexels();
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        const auto& r = rects[i];
        EXPECT_EQ(atlasRegion(atlas, r[0], r[1], r[2], r[3]), rasterised(s, font, text[i])) << "glyph " << i;
    }
    std::vector<std::array<int, 4>> inner;
    for (const auto& r : rects) inner.push_back({r[0] + 1, r[1] + 1, r[2] - 2, r[3] - 2});
    EXPECT_TRUE(zeroOutside(atlas, inner)) << "margins and gaps are empty";
    const auto region = atlasRegion(atlas, rects[0][0], 0, rects[0][2], rects[0][3]);
    EXPECT_TRUE(std::any_of(region.begin(), region.end(), [](std::uint8_t v) { return v != 0; }))
        << "the first glyph has coverage";
}

TEST_P(GlyphAtlas, StartsANewRowOnlyPastTheRightEdge) {
    TextSurface s(GetParam());
    GLSURFACE_REQUIRE_SURFACE(s);
    FontEntry& font = s.font(24.0f);
    const Glyph first = s.glyph(font, u'M');
    ASSERT_TRUE(first.drawable);
    const int w = first.width;
    const int h = first.height;

    struct Case {
        int penX;          // pen before the glyph
        int rowHeight;     // tallest bitmap of the row so far
        int expectX, expectY;
    } cases[] = {
        {kAtlas - 1 - w, 40, kAtlas - 1 - w, 0},  // pen + 1 + width == 1024: stays
        {kAtlas - w, 40, 0, 41},                  // one texel more: below the tallest
        {kAtlas - w, 3, 0, 4},
        {kAtlas + 500, 40, 0, 41},                // pen past the edge
    };
    for (const Case& c : cases) {
        glsurface::resetAtlas(s.surface);  // empties the cache, pen to (0, 0)
        s.surface.atlas.penX = c.penX;
        s.surface.atlas.rowHeight = c.rowHeight;
        const Glyph g = s.glyph(font, u'M');
        EXPECT_EQ(g.width, w);
        EXPECT_TRUE(placedAt(g, c.expectX, c.expectY)) << "pen " << c.penX;
        EXPECT_EQ(s.surface.atlas.penX, c.expectX + w + 1);
        EXPECT_EQ(s.surface.atlas.penY, c.expectY);
        EXPECT_EQ(s.surface.atlas.rowHeight, c.expectY == 0 ? std::max(c.rowHeight, h) : h);
    }
}

TEST_P(GlyphAtlas, NewRowStartsBelowTheTallestBitmap) {
    TextSurface s(GetParam());
    GLSURFACE_REQUIRE_SURFACE(s);
    FontEntry& small = s.font(12.0f);
    FontEntry& large = s.font(40.0f, true);
    const int heights[] = {s.glyph(small, u'.').height, s.glyph(large, u'|').height, s.glyph(small, u'x').height};
    const int tallest = *std::max_element(std::begin(heights), std::end(heights));
    EXPECT_EQ(s.surface.atlas.rowHeight, tallest);

    s.surface.atlas.penX = kAtlas;  // the next bitmap cannot stay in this row
    const Glyph g = s.glyph(small, u'A');
    EXPECT_TRUE(placedAt(g, 0, tallest + 1)) << "glyphs of all fonts share the rows";
    EXPECT_EQ(s.surface.atlas.rowHeight, g.height);
}

TEST_P(GlyphAtlas, WipeEmptiesEveryCacheAndRestartsAtTheTopLeft) {
    TextSurface s(GetParam());
    GLSURFACE_REQUIRE_SURFACE(s);
    FontEntry& a = s.font(20.0f);
    FontEntry& b = s.font(30.0f, true);
    for (char16_t c : std::u16string(u"abc")) s.glyph(a, c);
    for (char16_t c : std::u16string(u"xyz ")) s.glyph(b, c);
    const GLuint name = onOpenGl() ? gl(s).atlasTexture() : 0;
    ASSERT_EQ(s.surface.stats.atlasResets, 0u);

    // No room below the current row for anything taller than one texel.
    s.surface.atlas.penY = kAtlas - 2;
    const Glyph g = s.glyph(a, u'W');
    EXPECT_EQ(s.surface.stats.atlasResets, 1u);
    if (onOpenGl()) {
        EXPECT_EQ(gl(s).atlasTexture(), name) << "wiped in place";
    }
    EXPECT_TRUE(placedAt(g, 0, 0));
    EXPECT_EQ(a.glyphs.size(), 1u) << "only the glyph that caused the wipe";
    EXPECT_NE(a.glyphs.find(u'W'), nullptr);
    EXPECT_EQ(b.glyphs.size(), 0u);
    EXPECT_EQ(s.surface.atlas.penX, g.width + 1);
    EXPECT_EQ(s.surface.atlas.penY, 0);

    const std::vector<std::uint8_t> atlas = s.atlasTexels();
    EXPECT_EQ(atlasRegion(atlas, 0, 0, g.width, g.height), rasterised(s, a, u'W'));
    EXPECT_TRUE(zeroOutside(atlas, {{0, 0, g.width, g.height}})) << "every other texel is wiped";

    // Glyphs come back as they are asked for again.
    const Glyph again = s.glyph(b, u'x');
    EXPECT_TRUE(placedAt(again, g.width + 1, 0));
}

// The pre-pass never wipes glyphs its frame placed: where the next glyph
// needs a wipe it gets none back and nothing changes (the drawing walk makes
// it later). The drawing walk wipes, and so does the pre-pass when the atlas
// holds only glyphs of earlier frames.
TEST_P(GlyphAtlas, ThePrePassDoesNotWipeGlyphsOfItsFrame) {
    using glsurface::GlyphPass;
    struct Case {
        GlyphPass pass;
        bool placedThisFrame;
        bool wipes;
    } cases[] = {
        {GlyphPass::PrePass, true, false},
        {GlyphPass::PrePass, false, true},
        {GlyphPass::Drawing, true, true},
    };
    for (const Case& c : cases) {
        const char* name = c.pass == GlyphPass::PrePass ? "pre-pass" : "drawing";
        TextSurface s(GetParam());
        GLSURFACE_REQUIRE_SURFACE(s);
        FontEntry& font = s.font(20.0f);
        s.glyph(font, u'a');
        if (!c.placedThisFrame) glsurface::startAtlasFrame(s.surface);  // 'a' is of the frame before
        s.surface.atlas.penY = kAtlas - 2;  // no room below the current row
        const int penX = s.surface.atlas.penX;
        const std::uint32_t resets = s.surface.stats.atlasResets;
        const Glyph* g = glsurface::addGlyph(s.surface, font, glsurface::unitKey(u'W'), c.pass);
        if (c.wipes) {
            ASSERT_NE(g, nullptr) << name;
            EXPECT_TRUE(placedAt(*g, 0, 0)) << name;
            EXPECT_EQ(s.surface.stats.atlasResets, resets + 1) << name;
            EXPECT_EQ(font.glyphs.find(u'a'), nullptr) << name;
        } else {
            EXPECT_EQ(g, nullptr) << name;
            EXPECT_EQ(s.surface.stats.atlasResets, resets) << name;
            EXPECT_EQ(font.glyphs.find(u'W'), nullptr) << name << ": not cached, so the walk makes it";
            EXPECT_NE(font.glyphs.find(u'a'), nullptr) << name;
            EXPECT_EQ(s.surface.atlas.penX, penX) << name;
            EXPECT_EQ(s.surface.atlas.penY, kAtlas - 2) << name;
        }
    }
}

// Raster sizes at which one glyph's padded bitmap crosses half the atlas:
// up to it the bitmap is placed as made; beyond it the glyph is made again
// from a power-of-two raster size small enough and its quad scaled up, so it
// comes out about as wide as the large bitmap would be.
TEST_P(GlyphAtlas, ABitmapLargerThanHalfTheAtlasIsMadeFromASmallerRasterSize) {
    TextSurface s(GetParam());
    GLSURFACE_REQUIRE_SURFACE(s);
    ASSERT_EQ(glsurface::kLargestGlyphExtent, 512);
    // U+2014, a wide and flat dash: find the raster sizes around the limit.
    const char16_t dash = u'\u2014';
    FontEntry& probe = s.font(400.0f);
    const int widthAt400 = s.glyph(probe, dash).width;
    ASSERT_GT(widthAt400, 200);
    ASSERT_LE(widthAt400, 512);
    const int around = static_cast<int>(400.0 * 512.0 / widthAt400);
    bool sawFit = false;
    bool sawReduced = false;
    for (int r = around - 4; r <= around + 4; ++r) {
        glsurface::resetAtlas(s.surface);
        FontEntry& font = glsurface::findOrCreateFont(s.surface, r, false);
        const std::uint32_t uploads = s.surface.stats.atlasUploads;
        const Glyph g = s.glyph(font, dash);
        EXPECT_TRUE(g.drawable) << "raster size " << r;
        EXPECT_LE(g.width, 512) << "raster size " << r;
        EXPECT_EQ(s.surface.stats.atlasUploads, uploads + 1) << "raster size " << r;
        EXPECT_TRUE(placedAt(g, 0, 0)) << "raster size " << r;
        const float expectedWidth = static_cast<float>(widthAt400) * static_cast<float>(r) / 400.0f;
        EXPECT_NEAR(g.quadWidth, expectedWidth, expectedWidth * 0.03f) << "raster size " << r;
        if (g.quadWidth == static_cast<float>(g.width)) {
            sawFit = true;
            EXPECT_EQ(font.glyphs.size(), 1u);
        } else {
            sawReduced = true;
            EXPECT_LT(static_cast<float>(g.width), g.quadWidth) << "raster size " << r;
            // Made at a power of two below the raster size.
            bool smallerFont = false;
            for (const auto& [key, entry] : s.surface.fonts.table) {
                const std::int32_t size = entry.rasterSize;
                smallerFont |= size < r && (size & (size - 1)) == 0;
            }
            EXPECT_TRUE(smallerFont) << "raster size " << r;
        }
        EXPECT_GT(g.advance, 0.0f);
    }
    EXPECT_TRUE(sawFit && sawReduced) << "the sizes tried should straddle the limit";
}

// A bitmap too large for even an empty atlas neither ends the row nor wipes:
// the glyphs already placed stay, and packing goes on where it was.
TEST_P(GlyphAtlas, AnUnplaceableBitmapNeitherStartsARowNorWipes) {
    TextSurface s(GetParam());
    GLSURFACE_REQUIRE_SURFACE(s);
    FontEntry& small = s.font(20.0f);
    s.glyph(small, u'H');
    s.glyph(small, u'i');
    const int penX = s.surface.atlas.penX;
    const int rowHeight = s.surface.atlas.rowHeight;
    const std::uint32_t uploads = s.surface.stats.atlasUploads;

    struct Case {
        int width, height;
    } cases[] = {{1100, 20}, {20, 1024}, {std::numeric_limits<std::int32_t>::max(), 3}};
    for (const Case& c : cases) {
        glsurface::RasterisedGlyph bitmap;
        bitmap.width = c.width;
        bitmap.height = c.height;
        Glyph g;
        EXPECT_TRUE(glsurface::placeBitmap(s.surface, bitmap, g, glsurface::GlyphPass::Drawing))
            << c.width << "x" << c.height;
        EXPECT_FALSE(g.drawable);
        EXPECT_EQ(s.surface.atlas.penX, penX);
        EXPECT_EQ(s.surface.atlas.penY, 0);
        EXPECT_EQ(s.surface.atlas.rowHeight, rowHeight);
        EXPECT_EQ(s.surface.stats.atlasResets, 0u);
        EXPECT_EQ(s.surface.stats.atlasUploads, uploads);
        EXPECT_EQ(small.glyphs.size(), 2u);
    }
    const Glyph next = s.glyph(small, u'x');
    EXPECT_TRUE(placedAt(next, penX, 0)) << "packing goes on in the same row";
}

// Glyphs far too large for the atlas at their own raster size are drawn
// from a smaller one, beside the glyphs already there: no wipe.
TEST_P(GlyphAtlas, AGlyphTooLargeForTheAtlasIsDrawnSmallerWithoutAWipe) {
    TextSurface s(GetParam());
    GLSURFACE_REQUIRE_SURFACE(s);
    FontEntry& small = s.font(20.0f);
    s.glyph(small, u'H');
    s.glyph(small, u'i');
    struct Case {
        std::int32_t rasterSize;
        char16_t unit;
        const char* what;
    } cases[] = {{1400, u'\u2014', "wide and flat"}, {2000, u'H', "taller than the atlas"},
                 {1 << 20, u'W', "beyond what some font renderers scale to"}};
    for (const Case& c : cases) {
        FontEntry& font = glsurface::findOrCreateFont(s.surface, c.rasterSize, false);
        const Glyph g = s.glyph(font, c.unit);
        EXPECT_TRUE(g.drawable) << c.what;
        EXPECT_LE(std::max(g.width, g.height), 512) << c.what;
        // (GDI reports a tiny box at the largest size: it is drawn as such.)
        if (c.rasterSize < (1 << 20)) {
            EXPECT_GT(std::max(g.quadWidth, g.quadHeight), 1023.0f) << c.what << ": drawn at its own size";
        }
        EXPECT_EQ(s.surface.stats.atlasResets, 0u) << c.what;
        EXPECT_EQ(small.glyphs.size(), 2u) << c.what;
    }
}

// A second lookup of any glyph, drawable or not, made at its own raster size
// or a smaller one, is a hit: nothing is rasterised, uploaded or wiped.
TEST_P(GlyphAtlas, AGlyphIsRasterisedOnce) {
    TextSurface s(GetParam());
    GLSURFACE_REQUIRE_SURFACE(s);
    struct Case {
        std::int32_t rasterSize;
        char16_t unit;
    } cases[] = {{20, u' '}, {20, u'A'}, {2000, u'H'}, {1400, u'\u2014'}, {std::numeric_limits<std::int32_t>::max(), u'W'}};
    for (const Case& c : cases) {
        FontEntry& font = glsurface::findOrCreateFont(s.surface, c.rasterSize, false);
        const Glyph* first = &s.glyph(font, c.unit);
        const std::size_t cached = font.glyphs.size();
        const glsurface::DrawStats before = s.surface.stats;
        const std::size_t fonts = s.surface.fonts.table.size();
        const Glyph* second = &s.glyph(font, c.unit);
        EXPECT_EQ(second, first) << "raster size " << c.rasterSize;
        EXPECT_EQ(font.glyphs.size(), cached);
        EXPECT_EQ(s.surface.fonts.table.size(), fonts);
        EXPECT_EQ(s.surface.stats.atlasResets, before.atlasResets);
        EXPECT_EQ(s.surface.stats.atlasUploads, before.atlasUploads);
    }
}

// Whatever raster size a font renderer copes with, a glyph with ink is drawn
// from a bitmap of at most half the atlas, made and uploaded at most once.
TEST_P(GlyphAtlas, HostileRasterSizesAreBounded) {
    TextSurface s(GetParam());
    GLSURFACE_REQUIRE_SURFACE(s);
    for (std::int32_t r : {1021, 1022, 4096, 1 << 20, 1000000000, std::numeric_limits<std::int32_t>::max()}) {
        FontEntry& font = glsurface::findOrCreateFont(s.surface, r, false);
        for (char16_t c : std::u16string(u"W\u2588g")) {
            const std::uint32_t uploads = s.surface.stats.atlasUploads;
            const Glyph g = s.glyph(font, c);
            EXPECT_TRUE(g.drawable) << "raster size " << r << ", unit " << int(c);
            EXPECT_LE(std::max(g.width, g.height), 512) << "raster size " << r << ", unit " << int(c);
            EXPECT_LE(s.surface.stats.atlasUploads, uploads + 1u);
        }
    }
    EXPECT_EQ(s.surface.stats.atlasResets, 0u);
    EXPECT_LE(s.surface.fonts.table.size(), glsurface::kMaxFonts);
}

TEST_P(GlyphAtlas, AdvancesDoNotDependOnTheRasterSize) {
    TextSurface s(GetParam());
    GLSURFACE_REQUIRE_SURFACE(s);
    const std::u16string text = u"AWim. \u2026";
    for (bool bold : {false, true}) {
        FontEntry& reference = glsurface::findOrCreateFont(s.surface, 13, bold);
        for (std::int32_t r : {1, 4, 9, 40, 128, 333, 2000, std::numeric_limits<std::int32_t>::max()}) {
            FontEntry& font = glsurface::findOrCreateFont(s.surface, r, bold);
            for (char16_t c : text) {
                const float expected = s.glyph(reference, c).advance;
                EXPECT_GT(expected, 0.0f);
                EXPECT_EQ(s.glyph(font, c).advance, expected)
                    << "unit " << int(c) << " at raster size " << r << (bold ? " bold" : "");
            }
        }
    }
}

TEST_P(GlyphAtlas, TwoSurfacesKeepSeparateAtlasesAndCaches) {
    TextSurface one(GetParam());
    GLSURFACE_REQUIRE_SURFACE(one);
    TextSurface two(GetParam());
    GLSURFACE_REQUIRE_SURFACE(two);
    beginFrame(one.surface, 0);  // each surface works in its own context
    FontEntry& a = one.font(20.0f);
    one.glyph(a, u'A');
    beginFrame(two.surface, 0);
    FontEntry& b = two.font(20.0f);
    EXPECT_EQ(b.glyphs.size(), 0u);
    const Glyph g = two.glyph(b, u'B');
    EXPECT_TRUE(placedAt(g, 0, 0)) << "the second surface packs from its own top-left corner";
    EXPECT_EQ(a.glyphs.size(), 1u);
}

GLSURFACE_ON_BOTH_RENDERERS(GlyphAtlas);

}  // namespace
