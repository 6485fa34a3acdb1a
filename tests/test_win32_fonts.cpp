// GDI fonts and glyph images on a probe surface's memory device context,
// what only GDI has: the font it selects, the LOGFONT it asks for, what
// drawing a space gives, and no bitmap left behind. What every OS's fonts do
// is in test_font_seam.cpp.
#include <gtest/gtest.h>

#include <string>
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

// Every new font is the current font of the memory device context.
TEST_F(FontFixture, ANewFontIsSelectedIntoTheMemoryDc) {
    for (std::int32_t r : {8, 12, 16, 32, 64, 128}) {
        PlatformFont* f = font(r);
        ASSERT_NE(f, nullptr) << r;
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

}  // namespace
