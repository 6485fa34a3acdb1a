// The Linux font seam called directly on a headless surface, what only
// FreeType gives: metrics in the proportions of the sans face, glyph bitmaps
// exactly their ink box, the font file mapped once per weight, per-channel
// coverage, the default glyph, and huge sizes measured from outlines. What
// every OS's fonts do is in test_font_seam.cpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/fonts.h"
#include "platform/window.h"
#include "platform/x11/font_files.h"
#include "platform/x11/glyph_coverage.h"
#include "text/atlas_wipes.h"

namespace {

using glsurface::FontMetrics;
using glsurface::GlyphMetrics;
using glsurface::PlatformFont;
using glsurface::PlatformSurface;
namespace platform = glsurface::platform;

constexpr std::uint8_t kGarbage = 0xAB;

// One headless surface per test; every font made through it is released with
// it, in the surface's own release order (font context first, then fonts).
class Fonts : public ::testing::Test {
protected:
    void SetUp() override {
        surface_ = platform::createSurfaceWindow(0, 16, 16, false);
        ASSERT_NE(surface_, nullptr) << "no headless surface";
    }
    void TearDown() override { platform::releaseSurfaceObjects(surface_, fonts_.data(), fonts_.size()); }

    PlatformFont* font(std::int32_t rasterSize, bool bold, FontMetrics* metricsOut = nullptr) {
        FontMetrics metrics;
        PlatformFont* f = platform::createFont(*surface_, rasterSize, bold, metrics);
        EXPECT_NE(f, nullptr) << "size " << rasterSize << (bold ? " bold" : " regular");
        fonts_.push_back(f);
        if (metricsOut) *metricsOut = metrics;
        return f;
    }

    GlyphMetrics metricsOf(PlatformFont* f, std::uint32_t c) {
        GlyphMetrics m;
        EXPECT_TRUE(platform::glyphMetrics(*surface_, f, c, glsurface::kAtlasEdge, m)) << "U+" << std::hex << c;
        return m;
    }

    // Draws into a buffer of the ink box plus the margin, prefilled with
    // garbage so that untouched texels show.
    std::vector<std::uint8_t> draw(PlatformFont* f, std::uint32_t c, const GlyphMetrics& m, bool& ok) {
        const int w = static_cast<int>(m.inkWidth) + 2;
        const int h = static_cast<int>(m.inkHeight) + 2;
        std::vector<std::uint8_t> rgb(static_cast<std::size_t>(w) * h * 3, kGarbage);
        ok = platform::drawGlyph(*surface_, f, c, glsurface::kAtlasEdge, m, w, h, rgb.data());
        return rgb;
    }

    PlatformSurface* surface_ = nullptr;
    std::vector<PlatformFont*> fonts_;
};

std::string describe(std::uint32_t c, std::int32_t size, bool bold) {
    return "U+" + std::to_string(c) + " at " + std::to_string(size) + (bold ? " bold" : " regular");
}

// Sum of the three channels of texel (x, y) of a w-wide image.
int texelSum(const std::vector<std::uint8_t>& rgb, int w, int x, int y) {
    const std::size_t o = (static_cast<std::size_t>(y) * w + x) * 3;
    return rgb[o] + rgb[o + 1] + rgb[o + 2];
}

TEST_F(Fonts, AscentAndDescentArePlausibleAndGrowWithSize) {
    for (bool bold : {false, true}) {
        FontMetrics previous;
        for (std::int32_t r : {1, 8, 16, 33, 128, 1000}) {
            FontMetrics m;
            font(r, bold, &m);
            SCOPED_TRACE(describe(0, r, bold));
            EXPECT_GE(m.ascent, r * 6 / 10);
            EXPECT_LE(m.ascent, r * 12 / 10 + 1);
            EXPECT_GE(m.descent, r / 10);
            EXPECT_LE(m.descent, r * 45 / 100 + 1);
            EXPECT_GE(m.ascent, previous.ascent);
            EXPECT_GE(m.descent, previous.descent);
            previous = m;
        }
    }
}

// The drawn bitmap is exactly the ink box: with the buffer sized from the
// metrics it is drawn, the margin stays empty, every edge row and column of
// the box has coverage, and any other buffer size is refused.
TEST_F(Fonts, GlyphBitmapFillsItsInkBoxExactly) {
    const std::uint32_t chars[] = {'A', 'g', 'W', 'j', '.', '|', 'T', 0xC5 /* A ring */, 0x2026 /* ellipsis */};
    for (bool bold : {false, true}) {
        for (std::int32_t r : {1, 7, 16, 48, 300}) {
            PlatformFont* f = font(r, bold);
            for (std::uint32_t c : chars) {
                SCOPED_TRACE(describe(c, r, bold));
                const GlyphMetrics m = metricsOf(f, c);
                ASSERT_GT(m.inkWidth, 0u);
                ASSERT_GT(m.inkHeight, 0u);
                // A reference advance in between must not disturb the glyph drawn.
                std::int32_t unused = 0;
                platform::referenceAdvance(*surface_, bold, 'x', unused);
                bool ok = false;
                const std::vector<std::uint8_t> rgb = draw(f, c, m, ok);
                ASSERT_TRUE(ok);
                const int w = static_cast<int>(m.inkWidth) + 2;
                const int h = static_cast<int>(m.inkHeight) + 2;
                int top = 0, bottom = 0, left = 0, right = 0;
                for (int y = 0; y < h; ++y) {
                    for (int x = 0; x < w; ++x) {
                        const int s = texelSum(rgb, w, x, y);
                        if (x == 0 || y == 0 || x == w - 1 || y == h - 1) {
                            ASSERT_EQ(s, 0) << "margin texel (" << x << ", " << y << ")";
                            continue;
                        }
                        top += y == 1 ? s : 0;
                        bottom += y == h - 2 ? s : 0;
                        left += x == 1 ? s : 0;
                        right += x == w - 2 ? s : 0;
                    }
                }
                EXPECT_GT(top, 0);
                EXPECT_GT(bottom, 0);
                EXPECT_GT(left, 0);
                EXPECT_GT(right, 0);

                std::vector<std::uint8_t> wider(static_cast<std::size_t>(w + 1) * h * 3);
                EXPECT_FALSE(platform::drawGlyph(*surface_, f, c, glsurface::kAtlasEdge, m, w + 1, h, wider.data()));
            }
        }
    }
}

// The box sits where the character is drawn: on the baseline, below it for
// descenders, inside the advance.
TEST_F(Fonts, GlyphOriginPlacesTheBoxAroundTheBaseline) {
    const std::int32_t r = 48;
    PlatformFont* f = font(r, false);
    const GlyphMetrics t = metricsOf(f, 'T');
    EXPECT_NEAR(t.inkTop - static_cast<std::int32_t>(t.inkHeight), 0, 1);  // stands on the baseline
    EXPECT_GE(t.inkTop, r * 65 / 100);                                     // cap height
    EXPECT_LE(t.inkTop, r * 80 / 100);
    const GlyphMetrics g = metricsOf(f, 'g');
    EXPECT_LT(g.inkTop - static_cast<std::int32_t>(g.inkHeight), -r * 15 / 100);
    EXPECT_LT(g.inkTop, t.inkTop);
    const GlyphMetrics dot = metricsOf(f, '.');
    EXPECT_GT(dot.inkLeft, 0);
    EXPECT_LE(dot.inkLeft + static_cast<std::int32_t>(dot.inkWidth), dot.rasterAdvance);
    EXPECT_NEAR(dot.inkTop, static_cast<std::int32_t>(dot.inkHeight), 1);

    // Letters with even side bearings keep them even: the box is not shifted
    // against the pen (by the renderer's padding, say).
    for (bool bold : {false, true}) {
        for (std::int32_t size : {16, 24, 48, 100}) {
            PlatformFont* sized = font(size, bold);
            for (std::uint32_t c : {'H', 'O', 'n', 'l', 'W', 'V', 'A', 'o'}) {
                SCOPED_TRACE(describe(c, size, bold));
                const GlyphMetrics m = metricsOf(sized, c);
                const std::int32_t right = m.rasterAdvance - m.inkLeft - static_cast<std::int32_t>(m.inkWidth);
                EXPECT_NEAR(m.inkLeft, right, 1);
            }
        }
    }
}

// Mappings of `path` in this process.
int mappingsOf(const std::string& path) {
    std::FILE* maps = std::fopen("/proc/self/maps", "r");
    if (!maps) return -1;
    int n = 0;
    char line[4096];
    while (std::fgets(line, sizeof line, maps)) {
        const std::string text(line);
        if (text.find(path) != std::string::npos) ++n;
    }
    std::fclose(maps);
    return n;
}

// However many sizes a surface makes, the font file of each weight is opened
// (mapped) once; a released font leaves the others working.
TEST_F(Fonts, ManySizesOpenTheFontFileOncePerWeight) {
    const std::string regular = glsurface::x11::segoeUiFile(false).path;
    const std::string bold = glsurface::x11::segoeUiFile(true).path;
    ASSERT_FALSE(regular.empty());
    PlatformFont* first = font(13, false);
    font(13, true);
    const int before = mappingsOf(regular) + (bold == regular ? 0 : mappingsOf(bold));
    ASSERT_GT(before, 0) << "the font file should be mapped";
    for (int size = 14; size < 14 + 400; ++size) {
        PlatformFont* f = font(size, size % 2 == 0);
        if (size % 3 == 0) {
            platform::releaseFont(*surface_, f);
            fonts_.pop_back();
        }
    }
    EXPECT_EQ(mappingsOf(regular) + (bold == regular ? 0 : mappingsOf(bold)), before);
    const GlyphMetrics m = metricsOf(first, 'H');
    EXPECT_GT(m.inkHeight, 5u);
    EXPECT_LT(m.inkHeight, 14u);
}

TEST_F(Fonts, WhitespaceHasMetricsButNothingToDraw) {
    PlatformFont* f = font(20, false);
    for (std::uint32_t c : {0x20u, 0xA0u /* no-break space */}) {
        SCOPED_TRACE(describe(c, 20, false));
        const GlyphMetrics m = metricsOf(f, c);
        EXPECT_EQ(m.inkWidth, 0u);
        EXPECT_EQ(m.inkHeight, 0u);
        EXPECT_GT(m.rasterAdvance, 0);
        std::uint8_t rgb[2 * 2 * 3];
        EXPECT_FALSE(platform::drawGlyph(*surface_, f, c, glsurface::kAtlasEdge, m, 2, 2, rgb));
    }
}

TEST_F(Fonts, CoverageDiffersPerChannel) {
    PlatformFont* f = font(16, false);
    const GlyphMetrics m = metricsOf(f, 'W');
    bool ok = false;
    const std::vector<std::uint8_t> rgb = draw(f, 'W', m, ok);
    ASSERT_TRUE(ok);
    bool differs = false;
    for (std::size_t o = 0; o < rgb.size(); o += 3) differs |= rgb[o] != rgb[o + 1] || rgb[o + 1] != rgb[o + 2];
    EXPECT_TRUE(differs);
}

// Characters the face does not map (a lone surrogate half among them) are
// measured and drawn as the face's default glyph, as on Windows.
TEST_F(Fonts, UnmappedCharactersUseTheDefaultGlyph) {
    PlatformFont* f = font(24, false);
    const GlyphMetrics expected = metricsOf(f, 0xD800);
    EXPECT_GT(expected.inkWidth, 0u);
    EXPECT_GT(expected.rasterAdvance, 0);
    for (std::uint32_t c : {0xD800u, 0xDFFFu, 0xFFFFu}) {
        SCOPED_TRACE(describe(c, 24, false));
        const GlyphMetrics m = metricsOf(f, c);
        EXPECT_EQ(m.inkWidth, expected.inkWidth);
        EXPECT_EQ(m.inkHeight, expected.inkHeight);
        EXPECT_EQ(m.rasterAdvance, expected.rasterAdvance);
        bool ok = false;
        draw(f, c, m, ok);
        EXPECT_TRUE(ok);
        std::int32_t width = 0;
        EXPECT_TRUE(platform::referenceAdvance(*surface_, false, c, width));
        EXPECT_GT(width, 0);
    }
}

// Huge raster sizes are measured without rendering: the calls return (the
// test would time out otherwise), the box is one the atlas never takes, and
// drawing is refused. Small glyphs at large sizes that still fit are drawn.
TEST_F(Fonts, HugeSizesAreMeasuredNotRendered) {
    struct Case {
        std::int32_t size;
        std::uint32_t c;
        bool fits;
    };
    const Case cases[] = {
        {3000, '.', true},  {3000, 'W', false},        {65535, 'W', false},
        {65536, 'M', false}, {1 << 20, 'W', false},    {1 << 20, '.', false},
        {INT32_MAX, 'W', false}, {INT32_MAX, 0xD800, false}, {INT32_MAX, '.', false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(describe(k.c, k.size, false));
        FontMetrics fm;
        PlatformFont* f = font(k.size, false, &fm);
        EXPECT_GT(fm.ascent, 0);
        EXPECT_GT(fm.descent, 0);
        GlyphMetrics m;
        ASSERT_TRUE(platform::glyphMetrics(*surface_, f, k.c, glsurface::kAtlasEdge, m));
        EXPECT_GT(m.rasterAdvance, 0);
        if (k.fits) {
            ASSERT_LE(std::max(m.inkWidth, m.inkHeight), 1021u);
            bool ok = false;
            draw(f, k.c, m, ok);
            EXPECT_TRUE(ok);
            continue;
        }
        EXPECT_GT(std::max(m.inkWidth, m.inkHeight), 1021u);
        std::uint8_t small[16 * 16 * 3];
        EXPECT_FALSE(platform::drawGlyph(*surface_, f, k.c, glsurface::kAtlasEdge, m, 16, 16, small));
    }

    FontMetrics fm;
    font(INT32_MAX, true, &fm);
    EXPECT_GT(fm.ascent, INT32_MAX / 2);  // scaled in double, not wrapped
    EXPECT_GT(fm.descent, INT32_MAX / 10);
}

TEST_F(Fonts, SizeOneGlyphsAreTiny) {
    PlatformFont* f = font(1, false);
    for (std::uint32_t c : {std::uint32_t{'W'}, std::uint32_t{'g'}, 0xD800u}) {
        SCOPED_TRACE(describe(c, 1, false));
        const GlyphMetrics m = metricsOf(f, c);
        EXPECT_LE(m.inkWidth, 4u);
        EXPECT_LE(m.inkHeight, 3u);
        EXPECT_LE(m.rasterAdvance, 2);
    }
}

// The copy into the padded RGB image, for each pixel layout FreeType may
// hand over: a 2 by 2 bitmap whose pixels are distinguishable.
TEST(GlyphCoverage, CopiesEachPixelModeRowsTopToBottom) {
    // Expected RGB of the four pixels, row-major from the top.
    const std::uint8_t want[4][3] = {{10, 20, 30}, {40, 50, 60}, {70, 80, 90}, {100, 110, 120}};
    struct Case {
        const char* name;
        unsigned char mode;
        unsigned width;  // in bytes for LCD, pixels otherwise
        int pitch;
        std::vector<std::uint8_t> bytes;
        bool grey;  // expect each texel's channels equal (single coverage)
    };
    const Case cases[] = {
        {"lcd, padded rows", FT_PIXEL_MODE_LCD, 6, 8,
         {10, 20, 30, 40, 50, 60, 0, 0, 70, 80, 90, 100, 110, 120, 0, 0}, false},
        {"lcd, bottom row first", FT_PIXEL_MODE_LCD, 6, -6,
         {70, 80, 90, 100, 110, 120, 10, 20, 30, 40, 50, 60}, false},
        {"bgra", FT_PIXEL_MODE_BGRA, 2, 8,
         {30, 20, 10, 255, 60, 50, 40, 255, 90, 80, 70, 255, 120, 110, 100, 255}, false},
        {"gray, bottom row first", FT_PIXEL_MODE_GRAY, 2, -2, {70, 100, 10, 40}, true},
        {"mono", FT_PIXEL_MODE_MONO, 2, 1, {0x80, 0x40}, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        std::vector<std::uint8_t> bytes = k.bytes;
        FT_Bitmap bitmap{};
        bitmap.rows = 2;
        bitmap.width = k.width;
        bitmap.pitch = k.pitch;
        bitmap.buffer = bytes.data();
        bitmap.num_grays = 256;
        bitmap.pixel_mode = k.mode;
        ASSERT_EQ(glsurface::x11::bitmapPixelWidth(bitmap), 2u);
        const glsurface::x11::InkBox ink = glsurface::x11::inkExtent(bitmap);
        ASSERT_EQ(ink.left, 0u);
        ASSERT_EQ(ink.top, 0u);
        ASSERT_EQ(ink.width, 2u);
        ASSERT_EQ(ink.rows, 2u);
        std::vector<std::uint8_t> rgb(4 * 4 * 3, 0);
        ASSERT_TRUE(glsurface::x11::copyCoverage(bitmap, ink, 4, 4, rgb.data()));
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 4; ++x) {
                const std::uint8_t* t = &rgb[(y * 4 + x) * 3];
                const bool inside = x >= 1 && x <= 2 && y >= 1 && y <= 2;
                if (!inside) {
                    EXPECT_EQ(t[0] | t[1] | t[2], 0) << "margin (" << x << ", " << y << ")";
                    continue;
                }
                const int i = (y - 1) * 2 + (x - 1);
                if (k.mode == FT_PIXEL_MODE_MONO) {
                    const int on = (i == 0 || i == 3) ? 255 : 0;  // 0x80: first pixel; 0x40: second
                    EXPECT_EQ(t[0], on) << "texel (" << x << ", " << y << ")";
                } else if (k.grey) {
                    EXPECT_EQ(t[0], want[i][0]) << "texel (" << x << ", " << y << ")";
                } else {
                    EXPECT_EQ(t[0], want[i][0]);
                    EXPECT_EQ(t[2], want[i][2]) << "texel (" << x << ", " << y << ")";
                }
                if (k.grey) {
                    EXPECT_EQ(t[0], t[1]);
                    EXPECT_EQ(t[1], t[2]);
                } else {
                    EXPECT_EQ(t[1], want[i][1]);
                }
            }
        }
    }
}

}  // namespace

namespace {

// Padding around the ink is left out of the box, and only the inked part is
// copied: a 5 by 4 grey bitmap with ink in a 2 by 2 block off its centre.
TEST(GlyphCoverage, InkExtentLeavesOutEmptyPadding) {
    std::vector<std::uint8_t> bytes(5 * 4, 0);
    bytes[1 * 5 + 2] = 9;
    bytes[2 * 5 + 3] = 7;
    FT_Bitmap bitmap{};
    bitmap.rows = 4;
    bitmap.width = 5;
    bitmap.pitch = 5;
    bitmap.buffer = bytes.data();
    bitmap.num_grays = 256;
    bitmap.pixel_mode = FT_PIXEL_MODE_GRAY;
    const glsurface::x11::InkBox ink = glsurface::x11::inkExtent(bitmap);
    EXPECT_EQ(ink.left, 2u);
    EXPECT_EQ(ink.top, 1u);
    EXPECT_EQ(ink.width, 2u);
    EXPECT_EQ(ink.rows, 2u);
    std::vector<std::uint8_t> rgb(4 * 4 * 3, 0);
    ASSERT_TRUE(glsurface::x11::copyCoverage(bitmap, ink, 4, 4, rgb.data()));
    EXPECT_EQ(rgb[(1 * 4 + 1) * 3], 9);
    EXPECT_EQ(rgb[(2 * 4 + 2) * 3], 7);
    EXPECT_EQ(rgb[(1 * 4 + 2) * 3] | rgb[(2 * 4 + 1) * 3], 0);

    std::vector<std::uint8_t> blank(5 * 4, 0);
    bitmap.buffer = blank.data();
    EXPECT_EQ(glsurface::x11::inkExtent(bitmap).width, 0u);
}

}  // namespace
