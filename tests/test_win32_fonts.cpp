// GDI fonts and glyph images on a probe surface's memory device context.
// The font renderer may give per-channel or grey coverage; nothing here
// depends on which.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "platform/fonts.h"
#include "platform/win32/platform_surface.h"
#include "text/atlas_wipes.h"

namespace {

using namespace glsurface;

// A probe surface with the fonts made on it, all released at the end.
class FontFixture : public ::testing::Test {
protected:
    void SetUp() override {
        surface_ = platform::createSurfaceWindow(0, 8, 8, false);
        ASSERT_NE(surface_, nullptr);
    }
    void TearDown() override { platform::releaseSurfaceObjects(surface_, fonts_.data(), fonts_.size()); }

    PlatformFont* font(std::int32_t rasterSize, bool bold = false, FontMetrics* metrics = nullptr) {
        FontMetrics m;
        PlatformFont* f = platform::createFont(*surface_, rasterSize, bold, m);
        fonts_.push_back(f);
        if (metrics) *metrics = m;
        return f;
    }

    PlatformSurface* surface_ = nullptr;
    std::vector<PlatformFont*> fonts_;
};

TEST_F(FontFixture, MetricsArePlausibleAndGrowWithTheRasterSize) {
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
        // The new font is the current font of the memory device context.
        EXPECT_EQ(GetCurrentObject(surface_->memoryDC, OBJ_FONT), win32::toHfont(f)) << r;
    }
}

TEST_F(FontFixture, BoldIsADifferentFontOfTheSameSize) {
    FontMetrics regular, bold;
    PlatformFont* a = font(24, false, &regular);
    PlatformFont* b = font(24, true, &bold);
    EXPECT_NE(a, b);
    LOGFONTW la{}, lb{};
    GetObjectW(win32::toHfont(a), sizeof la, &la);
    GetObjectW(win32::toHfont(b), sizeof lb, &lb);
    EXPECT_EQ(la.lfHeight, -24);
    EXPECT_EQ(la.lfWeight, FW_NORMAL);
    EXPECT_EQ(lb.lfWeight, FW_BOLD);
    EXPECT_EQ(la.lfQuality, CLEARTYPE_QUALITY);
    EXPECT_EQ(std::wstring(la.lfFaceName), L"Segoe UI");
}

TEST_F(FontFixture, GlyphMetricsOfALetter) {
    FontMetrics fm;
    PlatformFont* f = font(32, false, &fm);
    GlyphMetrics m;
    ASSERT_TRUE(platform::glyphMetrics(*surface_, f, 'H', kAtlasEdge, m));
    EXPECT_GT(m.inkWidth, 4u);
    EXPECT_GT(m.inkHeight, 10u);
    EXPECT_LE(m.inkHeight, static_cast<std::uint32_t>(fm.ascent));
    // 'H' stands on the baseline: its top is inkHeight above it.
    EXPECT_EQ(m.inkTop, static_cast<std::int32_t>(m.inkHeight));
    EXPECT_GE(m.inkLeft, 0);
    EXPECT_GT(m.rasterAdvance, static_cast<std::int16_t>(m.inkWidth));
}

TEST_F(FontFixture, SpaceAdvancesButDrawsNothing) {
    PlatformFont* f = font(32);
    GlyphMetrics reported;
    ASSERT_TRUE(platform::glyphMetrics(*surface_, f, ' ', kAtlasEdge, reported));
    EXPECT_GT(reported.rasterAdvance, 0);
    // GDI reports an empty box either as 0 by 0 or as 1 by 1 (which one
    // depends on the GDI); drawn with either box and its one-texel margin,
    // the space leaves every texel empty.
    EXPECT_LE(reported.inkWidth, 1u);
    EXPECT_LE(reported.inkHeight, 1u);
    for (std::uint32_t box : {0u, 1u}) {
        GlyphMetrics m = reported;
        m.inkWidth = m.inkHeight = box;
        const int edge = static_cast<int>(box) + 2;
        std::vector<std::uint8_t> rgb(static_cast<std::size_t>(edge) * edge * 3, 0x77);
        ASSERT_TRUE(platform::drawGlyph(*surface_, f, ' ', kAtlasEdge, m, edge, edge, rgb.data())) << "box " << box;
        for (std::uint8_t v : rgb) EXPECT_EQ(v, 0) << "box " << box;
    }
}

// The reference advance is the same whichever font the calls before it used.
TEST_F(FontFixture, ReferenceAdvanceDoesNotDependOnTheFontUsedBefore) {
    PlatformFont* small = font(10);
    PlatformFont* large = font(90);
    std::int32_t widthSmall = 0, widthLarge = 0, widthBold = 0;
    GlyphMetrics m;
    ASSERT_TRUE(platform::glyphMetrics(*surface_, small, 'M', kAtlasEdge, m));
    ASSERT_TRUE(platform::referenceAdvance(*surface_, false, 'M', widthSmall));
    ASSERT_TRUE(platform::glyphMetrics(*surface_, large, 'M', kAtlasEdge, m));
    ASSERT_TRUE(platform::referenceAdvance(*surface_, false, 'M', widthLarge));
    EXPECT_EQ(widthSmall, widthLarge);
    // An 'M' is somewhat narrower than to somewhat wider than its em height of 512.
    EXPECT_GT(widthSmall, 256);
    EXPECT_LT(widthSmall, 768);
    ASSERT_TRUE(platform::referenceAdvance(*surface_, true, 'M', widthBold));
    EXPECT_GE(widthBold, widthSmall);
}

TEST_F(FontFixture, ReferenceFontsOutliveTheSurface) {
    std::int32_t first = 0, again = 0;
    ASSERT_TRUE(platform::referenceAdvance(*surface_, false, 'W', first));
    PlatformSurface* other = platform::createSurfaceWindow(0, 4, 4, false);
    ASSERT_NE(other, nullptr);
    platform::releaseSurfaceObjects(surface_, fonts_.data(), fonts_.size());
    fonts_.clear();
    surface_ = other;
    ASSERT_TRUE(platform::referenceAdvance(*surface_, false, 'W', again));
    EXPECT_EQ(first, again);
}

// The coverage lies inside the ink box, which starts at texel (1, 1), and
// the one-texel margin around it stays zero.
TEST_F(FontFixture, DrawnGlyphFillsItsInkBoxAndLeavesTheMarginEmpty) {
    for (const auto& [rasterSize, unit] : std::vector<std::pair<int, wchar_t>>{
             {32, L'H'}, {13, L'g'}, {48, L'W'}, {9, L'i'}, {24, L'j'}}) {
        PlatformFont* f = font(rasterSize);
        GlyphMetrics m;
        ASSERT_TRUE(platform::glyphMetrics(*surface_, f, unit, kAtlasEdge, m));
        std::int32_t advance = 0;
        platform::referenceAdvance(*surface_, false, unit, advance);  // as the rasteriser calls it
        const int w = static_cast<int>(m.inkWidth) + 2, h = static_cast<int>(m.inkHeight) + 2;
        std::vector<std::uint8_t> rgb(static_cast<std::size_t>(w) * h * 3, 0x77);
        ASSERT_TRUE(platform::drawGlyph(*surface_, f, unit, kAtlasEdge, m, w, h, rgb.data()));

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
        SCOPED_TRACE(::testing::Message() << "'" << static_cast<char>(unit) << "' at " << rasterSize << ": box "
                                          << m.inkWidth << "x" << m.inkHeight << ", coverage x " << minX << ".."
                                          << maxX << " y " << minY << ".." << maxY);
        ASSERT_GE(maxX, 0) << "no coverage at all";
        // White text: every channel carries coverage, grey or per channel.
        EXPECT_GT(channelMax[0], 128);
        EXPECT_GT(channelMax[1], 128);
        EXPECT_GT(channelMax[2], 128);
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
TEST_F(FontFixture, DrawingUsesTheFontItNamesWhateverCameBefore) {
    PlatformFont* named = font(20);
    PlatformFont* other = font(41, true);
    GlyphMetrics m, otherMetrics;
    ASSERT_TRUE(platform::glyphMetrics(*surface_, named, 'A', kAtlasEdge, m));
    const int w = static_cast<int>(m.inkWidth) + 2, h = static_cast<int>(m.inkHeight) + 2;
    std::vector<std::uint8_t> alone(static_cast<std::size_t>(w) * h * 3);
    ASSERT_TRUE(platform::drawGlyph(*surface_, named, 'A', kAtlasEdge, m, w, h, alone.data()));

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
        std::vector<std::uint8_t> after(alone.size(), 0x77);
        ASSERT_TRUE(platform::drawGlyph(*surface_, named, 'A', kAtlasEdge, m, w, h, after.data()));
        EXPECT_EQ(after, alone);
    }
}

TEST_F(FontFixture, DrawingLeavesTheFontSelectedAndNoBitmapBehind) {
    PlatformFont* f = font(20);
    GlyphMetrics m;
    ASSERT_TRUE(platform::glyphMetrics(*surface_, f, 'A', kAtlasEdge, m));
    const HGDIOBJ bitmapBefore = GetCurrentObject(surface_->memoryDC, OBJ_BITMAP);
    const DWORD gdiObjectsBefore = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    std::vector<std::uint8_t> rgb((m.inkWidth + 2) * (m.inkHeight + 2) * 3);
    for (int i = 0; i < 50; ++i) {
        ASSERT_TRUE(platform::drawGlyph(*surface_, f, 'A', kAtlasEdge, m, static_cast<int>(m.inkWidth) + 2,
                                        static_cast<int>(m.inkHeight) + 2, rgb.data()));
    }
    EXPECT_EQ(GetCurrentObject(surface_->memoryDC, OBJ_BITMAP), bitmapBefore);
    EXPECT_EQ(GetCurrentObject(surface_->memoryDC, OBJ_FONT), win32::toHfont(f));
    // Windows counts the process's GDI objects: as many as before. Wine does
    // not count them and reports 0 both times.
    const DWORD gdiObjectsAfter = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    EXPECT_EQ(gdiObjectsAfter, gdiObjectsBefore) << (gdiObjectsBefore != 0 ? "counted" : "not counted");
}

// Absurd raster sizes must neither hang nor crash: GDI may fail or report a
// huge box, and a huge box is not drawn.
TEST_F(FontFixture, HugeRasterSizesReturn) {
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

TEST_F(FontFixture, InvalidSizesForDrawingAreRefused) {
    PlatformFont* f = font(16);
    GlyphMetrics m;
    ASSERT_TRUE(platform::glyphMetrics(*surface_, f, 'x', kAtlasEdge, m));
    std::uint8_t rgb[3] = {};
    EXPECT_FALSE(platform::drawGlyph(*surface_, f, 'x', kAtlasEdge, m, 0, 5, rgb));
    EXPECT_FALSE(platform::drawGlyph(*surface_, f, 'x', kAtlasEdge, m, 5, -1, rgb));
}

}  // namespace
