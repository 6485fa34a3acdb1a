// The font half of the platform seam (platform/fonts.h), on every OS and on
// probe surfaces of either kind: font and glyph metrics, reference advances
// that depend on nothing but the character and the weight, glyph bitmaps
// inside their ink box, every call drawing with the font it names, and calls
// that return at any raster size. What only one OS's font renderer does is
// in test_x11_fonts.cpp / test_win32_fonts.cpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

#include "platform/fonts.h"
#include "platform/window.h"
#include "support/frame_test.h"
#include "text/atlas_wipes.h"

namespace {

using glsurface::FontMetrics;
using glsurface::GlyphMetrics;
using glsurface::kAtlasEdge;
using glsurface::PlatformFont;
using glsurface::PlatformSurface;
using glsurface::SurfaceKind;
namespace platform = glsurface::platform;

// A probe surface of the kind under test; every font made through it is
// released with it.
class FontSeam : public ::testing::TestWithParam<SurfaceKind> {
protected:
    void SetUp() override {
        surface_ = platform::createSurfaceWindow(0, 16, 16, false, GetParam());
        ASSERT_NE(surface_, nullptr) << platform::lastSurfaceFailure();
    }
    void TearDown() override { platform::releaseSurfaceObjects(surface_, fonts_.data(), fonts_.size()); }

    PlatformFont* font(std::int32_t rasterSize, bool bold = false, FontMetrics* metrics = nullptr) {
        FontMetrics m;
        PlatformFont* f = platform::createFont(*surface_, rasterSize, bold, m);
        fonts_.push_back(f);
        if (metrics) *metrics = m;
        return f;
    }

    GlyphMetrics metricsOf(PlatformFont* f, std::uint32_t c) {
        GlyphMetrics m;
        EXPECT_TRUE(platform::glyphMetrics(*surface_, f, c, kAtlasEdge, m)) << "U+" << std::hex << c;
        return m;
    }

    // Draws into a buffer of the ink box plus the margin, prefilled so that
    // untouched texels show.
    std::vector<std::uint8_t> draw(PlatformFont* f, std::uint32_t c, const GlyphMetrics& m, bool& ok) {
        const int w = static_cast<int>(m.inkWidth) + 2, h = static_cast<int>(m.inkHeight) + 2;
        std::vector<std::uint8_t> rgb(static_cast<std::size_t>(w) * h * 3, 0x77);
        ok = platform::drawGlyph(*surface_, f, c, kAtlasEdge, m, w, h, rgb.data());
        return rgb;
    }

    PlatformSurface* surface_ = nullptr;
    std::vector<PlatformFont*> fonts_;
};

GLSURFACE_ON_BOTH_RENDERERS(FontSeam);

TEST_P(FontSeam, MetricsArePlausibleAndGrowWithTheRasterSize) {
    std::int32_t previousAscent = 0;
    for (std::int32_t r : {8, 12, 16, 32, 64, 128}) {
        FontMetrics m;
        PlatformFont* f = font(r, false, &m);
        ASSERT_NE(f, nullptr) << r;
        EXPECT_GT(m.ascent, m.descent) << r;
        EXPECT_GT(m.descent, 0) << r;
        EXPECT_GE(m.ascent + m.descent, r) << r;
        EXPECT_LE(m.ascent + m.descent, 2 * r) << r;
        EXPECT_GT(m.ascent, previousAscent) << r;
        previousAscent = m.ascent;
    }
}

TEST_P(FontSeam, GlyphMetricsOfALetter) {
    FontMetrics fm;
    PlatformFont* f = font(32, false, &fm);
    const GlyphMetrics m = metricsOf(f, 'H');
    EXPECT_GT(m.inkWidth, 4u);
    EXPECT_GT(m.inkHeight, 10u);
    EXPECT_LE(m.inkHeight, static_cast<std::uint32_t>(fm.ascent));
    // 'H' stands on the baseline: its top is inkHeight above it.
    EXPECT_EQ(m.inkTop, static_cast<std::int32_t>(m.inkHeight));
    EXPECT_GE(m.inkLeft, 0);
    EXPECT_GT(m.rasterAdvance, static_cast<std::int16_t>(m.inkWidth));
}

// What drawing a space gives differs per OS (test_x11_fonts.cpp,
// test_win32_fonts.cpp); that it advances and has no ink to speak of does not.
TEST_P(FontSeam, SpaceAdvancesWithAnEmptyInkBox) {
    PlatformFont* f = font(32);
    const GlyphMetrics m = metricsOf(f, ' ');
    EXPECT_GT(m.rasterAdvance, 0);
    EXPECT_LE(m.inkWidth, 1u);
    EXPECT_LE(m.inkHeight, 1u);
}

TEST_P(FontSeam, BoldIsWiderThanRegular) {
    PlatformFont* regular = font(32, false);
    PlatformFont* bold = font(32, true);
    const GlyphMetrics r = metricsOf(regular, 'W');
    const GlyphMetrics b = metricsOf(bold, 'W');
    EXPECT_GT(b.rasterAdvance, r.rasterAdvance);
    EXPECT_GT(b.inkWidth, r.inkWidth);

    std::int32_t refRegular = 0, refBold = 0;
    ASSERT_TRUE(platform::referenceAdvance(*surface_, false, 'W', refRegular));
    ASSERT_TRUE(platform::referenceAdvance(*surface_, true, 'W', refBold));
    EXPECT_GT(refBold, refRegular);
}

// The reference advance depends only on the character and the weight:
// whatever font the calls before it used, on this surface or another one.
TEST_P(FontSeam, ReferenceAdvanceDependsOnlyOnCharacterAndWeight) {
    std::int32_t expected = 0;
    ASSERT_TRUE(platform::referenceAdvance(*surface_, false, 'M', expected));
    // An 'M' is somewhat narrower than its em height of 512.
    EXPECT_GE(expected, 512 * 7 / 10);
    EXPECT_LE(expected, 512 * 95 / 100);

    PlatformSurface* other = platform::createSurfaceWindow(0, 8, 8, false, GetParam());
    ASSERT_NE(other, nullptr);
    FontMetrics unused;
    PlatformFont* otherFont = platform::createFont(*other, 64, true, unused);
    for (PlatformFont* before : {font(10), font(90), font(12, false), font(200, true)}) {
        metricsOf(before, 'M');
        std::int32_t width = -1;
        ASSERT_TRUE(platform::referenceAdvance(*surface_, false, 'M', width));
        EXPECT_EQ(width, expected);
    }
    GlyphMetrics otherMetrics;
    ASSERT_TRUE(platform::glyphMetrics(*other, otherFont, 'M', kAtlasEdge, otherMetrics));
    std::int32_t width = -1;
    ASSERT_TRUE(platform::referenceAdvance(*other, false, 'M', width));
    EXPECT_EQ(width, expected);
    platform::releaseSurfaceObjects(other, &otherFont, 1);

    std::int32_t bold = 0;
    ASSERT_TRUE(platform::referenceAdvance(*surface_, true, 'M', bold));
    EXPECT_GE(bold, expected);

    // And it agrees with the raster font's advance at the same em height.
    const GlyphMetrics at512 = metricsOf(font(512), 'M');
    EXPECT_NEAR(at512.rasterAdvance, expected, 2);
}

TEST_P(FontSeam, ReferenceFontsOutliveTheSurface) {
    std::int32_t first = 0, again = 0;
    ASSERT_TRUE(platform::referenceAdvance(*surface_, false, 'W', first));
    PlatformSurface* other = platform::createSurfaceWindow(0, 4, 4, false, GetParam());
    ASSERT_NE(other, nullptr);
    platform::releaseSurfaceObjects(surface_, fonts_.data(), fonts_.size());
    fonts_.clear();
    surface_ = other;
    ASSERT_TRUE(platform::referenceAdvance(*surface_, false, 'W', again));
    EXPECT_EQ(first, again);
}

// The coverage lies inside the ink box, which starts at texel (1, 1), and
// the one-texel margin around it stays zero.
#if defined(_WIN32)
constexpr int kThinStemPeak = 128;  // GDI covers each channel of a one-pixel stem fully
#else
constexpr int kThinStemPeak = 100;  // FreeType's LCD filter spreads it over the neighbours (124 measured)
#endif

TEST_P(FontSeam, DrawnGlyphFillsItsInkBoxAndLeavesTheMarginEmpty) {
    struct Case {
        int rasterSize;
        char unit;
        int peak;  // every channel's coverage somewhere exceeds this
    } cases[] = {{32, 'H', 128}, {13, 'g', 128}, {48, 'W', 128}, {9, 'i', kThinStemPeak}, {24, 'j', 128}};
    for (const auto& [rasterSize, unit, peak] : cases) {
        PlatformFont* f = font(rasterSize);
        const auto c = static_cast<std::uint32_t>(unit);
        const GlyphMetrics m = metricsOf(f, c);
        std::int32_t advance = 0;
        platform::referenceAdvance(*surface_, false, c, advance);  // as the rasteriser calls it
        bool ok = false;
        const std::vector<std::uint8_t> rgb = draw(f, c, m, ok);
        ASSERT_TRUE(ok);
        const int w = static_cast<int>(m.inkWidth) + 2, h = static_cast<int>(m.inkHeight) + 2;

        int minX = w, minY = h, maxX = -1, maxY = -1;
        std::uint8_t channelMax[3] = {0, 0, 0};
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const std::uint8_t* t = &rgb[(static_cast<std::size_t>(y) * w + x) * 3];
                for (int c = 0; c < 3; ++c) channelMax[c] = std::max(channelMax[c], t[c]);
                if (t[0] | t[1] | t[2]) {
                    minX = std::min(minX, x), maxX = std::max(maxX, x);
                    minY = std::min(minY, y), maxY = std::max(maxY, y);
                }
            }
        }
        SCOPED_TRACE(::testing::Message() << "'" << unit << "' at " << rasterSize << ": box " << m.inkWidth << "x"
                                          << m.inkHeight << ", coverage x " << minX << ".." << maxX << " y "
                                          << minY << ".." << maxY);
        ASSERT_GE(maxX, 0) << "no coverage at all";
        // White text: every channel carries coverage, grey or per channel.
        EXPECT_GT(channelMax[0], peak);
        EXPECT_GT(channelMax[1], peak);
        EXPECT_GT(channelMax[2], peak);
        EXPECT_GE(minX, 1);
        EXPECT_GE(minY, 1);
        EXPECT_LE(maxX, w - 2);
        EXPECT_LE(maxY, h - 2);
        // The coverage reaches the ink box's edges (give or take one texel of anti-aliasing).
        EXPECT_LE(minX, 2);
        EXPECT_LE(minY, 2);
        EXPECT_GE(maxX, w - 3);
        EXPECT_GE(maxY, h - 3);
    }
}

// Every call names its font: a glyph drawn after calls on other fonts (a
// reference advance, another size's metrics and drawing) is the glyph of the
// font named, bit for bit the one drawn right after its own metrics.
TEST_P(FontSeam, DrawingUsesTheFontItNamesWhateverCameBefore) {
    PlatformFont* named = font(20);
    PlatformFont* other = font(41, true);
    const GlyphMetrics m = metricsOf(named, 'A');
    bool ok = false;
    const std::vector<std::uint8_t> alone = draw(named, 'A', m, ok);
    ASSERT_TRUE(ok);

    GlyphMetrics otherMetrics;
    const std::vector<void (*)(PlatformSurface&, PlatformFont*, GlyphMetrics&)> before = {
        [](PlatformSurface& s, PlatformFont* o, GlyphMetrics& om) {
            ASSERT_TRUE(platform::glyphMetrics(s, o, 'A', kAtlasEdge, om));
        },
        [](PlatformSurface& s, PlatformFont*, GlyphMetrics&) {
            std::int32_t width = 0;
            ASSERT_TRUE(platform::referenceAdvance(s, true, 'A', width));
        },
        [](PlatformSurface& s, PlatformFont* o, GlyphMetrics& om) {
            ASSERT_TRUE(platform::glyphMetrics(s, o, 'W', kAtlasEdge, om));
            const int ow = static_cast<int>(om.inkWidth) + 2, oh = static_cast<int>(om.inkHeight) + 2;
            std::vector<std::uint8_t> rgb(static_cast<std::size_t>(ow) * oh * 3);
            ASSERT_TRUE(platform::drawGlyph(s, o, 'W', kAtlasEdge, om, ow, oh, rgb.data()));
        },
    };
    for (std::size_t i = 0; i < before.size(); ++i) {
        SCOPED_TRACE(::testing::Message() << "call before: " << i);
        before[i](*surface_, other, otherMetrics);
        EXPECT_EQ(draw(named, 'A', m, ok), alone);
        EXPECT_TRUE(ok);
    }
}

// Drawing a character other than the one measured last renders it again,
// to the same image.
TEST_P(FontSeam, DrawingAnEarlierCharacterRendersItAgain) {
    PlatformFont* f = font(30, true);
    const GlyphMetrics a = metricsOf(f, 'A');
    bool ok = false;
    const std::vector<std::uint8_t> direct = draw(f, 'A', a, ok);
    ASSERT_TRUE(ok);
    metricsOf(f, 'W');
    const std::vector<std::uint8_t> again = draw(f, 'A', a, ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(again, direct);
}

// Sizes of one weight do not disturb each other: after another size of the
// weight was used, a character is measured and drawn at its own size again.
TEST_P(FontSeam, SizesOfAWeightDoNotDisturbEachOther) {
    PlatformFont* small = font(20, false);
    PlatformFont* large = font(41, false);
    const GlyphMetrics h = metricsOf(small, 'H');
    bool ok = false;
    const std::vector<std::uint8_t> direct = draw(small, 'H', h, ok);
    ASSERT_TRUE(ok);
    const GlyphMetrics largeH = metricsOf(large, 'H');
    EXPECT_GT(largeH.inkHeight, h.inkHeight * 3 / 2);
    const GlyphMetrics again = metricsOf(small, 'H');
    EXPECT_EQ(again.inkWidth, h.inkWidth);
    EXPECT_EQ(again.inkHeight, h.inkHeight);
    EXPECT_EQ(again.inkTop, h.inkTop);
    metricsOf(large, 'H');
    EXPECT_EQ(draw(small, 'H', h, ok), direct);
    EXPECT_TRUE(ok);
}

// Absurd raster sizes neither hang nor crash, and the reference advance is
// unaffected by them. (How each OS measures such a glyph is in its own file.)
TEST_P(FontSeam, HugeRasterSizesReturn) {
    for (std::int32_t r : {1 << 20, INT32_MAX}) {
        FontMetrics fm;
        PlatformFont* f = font(r, false, &fm);
        GlyphMetrics m;
        const bool ok = platform::glyphMetrics(*surface_, f, 'H', kAtlasEdge, m);
        SCOPED_TRACE(::testing::Message() << "raster size " << r << ": ascent " << fm.ascent << ", metrics "
                                          << (ok ? "ok" : "failed") << ", box " << m.inkWidth << "x"
                                          << m.inkHeight);
        std::int32_t advance = 0;
        EXPECT_TRUE(platform::referenceAdvance(*surface_, false, 'H', advance));
        EXPECT_GT(advance, 0);
    }
}

TEST_P(FontSeam, InvalidSizesForDrawingAreRefused) {
    PlatformFont* f = font(16);
    const GlyphMetrics m = metricsOf(f, 'x');
    std::uint8_t rgb[3] = {};
    EXPECT_FALSE(platform::drawGlyph(*surface_, f, 'x', kAtlasEdge, m, 0, 5, rgb));
    EXPECT_FALSE(platform::drawGlyph(*surface_, f, 'x', kAtlasEdge, m, 5, -1, rgb));
}

}  // namespace
