// Font table: quantisation of font sizes to raster sizes in both modes, and
// one entry (with its font and metrics) per raster size and weight.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "api/offscreen.h"
#include "glsurface/stream_writer.hpp"
#include "support/text_surface.h"

namespace {

using glsurface::FontEntry;
using glsurface::fontKey;
using glsurface::fontRasterSize;
using glsurface::Surface;
using glsurface::test::TextSurface;

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

struct RasterCase {
    float size;
    std::int32_t powerOfTwo;  // raster size with power-of-two text
    std::int32_t rounded;     // raster size otherwise
};

TEST(FontRasterSize, QuantisesInBothModes) {
    const RasterCase cases[] = {
        {12.0f, 16, 12},
        {11.0f, 8, 11},
        {12.4f, 16, 12},
        {12.5f, 16, 13},
        {5.6f, 4, 6},
        {5.7f, 8, 6},
        {100.0f, 128, 100},
        {1000.0f, 128, 1000},
        {300.0f, 128, 300},
        {0.0f, 4, 1},
        {0.4f, 4, 1},
        {0.5f, 4, 1},
        {1.0f, 4, 1},
        {-3.0f, 4, 1},
        {-20.0f, 4, 1},
        // The switch to the next power of two lies at 2^k * sqrt(2).
        {5.6568f, 4, 6},
        {5.6570f, 8, 6},
        {11.3136f, 8, 11},
        {11.3139f, 16, 11},
        {22.6272f, 16, 23},
        {22.6276f, 32, 23},
        {45.2544f, 32, 45},
        {45.2552f, 64, 45},
        {90.509f, 64, 91},
        {90.511f, 128, 91},
        // Hostile sizes: defined results, never an undefined conversion.
        {kNaN, 4, 1},
        {kInf, 128, 1},
        {-kInf, 4, 1},
        {std::numeric_limits<float>::max(), 128, 1},
        {-std::numeric_limits<float>::max(), 4, 1},
        {std::numeric_limits<float>::denorm_min(), 4, 1},
        {1e9f, 128, 1000000000},
        {2147483520.0f, 128, 2147483520},  // the largest float below 2^31
        {2147483648.0f, 128, 1},           // 2^31 no longer converts
        {3e9f, 128, 1},
    };
    Surface powerOfTwo;
    powerOfTwo.powerOfTwoText = true;
    Surface rounded;
    for (const RasterCase& c : cases) {
        EXPECT_EQ(fontRasterSize(powerOfTwo, c.size), c.powerOfTwo) << "power of two, size " << c.size;
        EXPECT_EQ(fontRasterSize(rounded, c.size), c.rounded) << "rounded, size " << c.size;
    }
}

TEST(FontTable, OneEntryPerRasterSizeAndWeight) {
    TextSurface s;
    GLSURFACE_REQUIRE_SURFACE(s);
    FontEntry& regular = s.font(12.0f);
    FontEntry& bold = s.font(12.0f, true);
    ASSERT_NE(&regular, &bold);
    EXPECT_EQ(s.surface.fonts.table.size(), 2u);

    struct Expect {
        const FontEntry* entry;
        glsurface::FontKey key;
        bool bold;
    } expected[] = {{&regular, 48, false}, {&bold, 49, true}};
    for (const Expect& e : expected) {
        auto it = s.surface.fonts.table.find(e.key);
        ASSERT_NE(it, s.surface.fonts.table.end()) << "key " << e.key;
        EXPECT_EQ(&it->second, e.entry);
        EXPECT_EQ(it->second.rasterSize, 12);
        EXPECT_EQ(it->second.bold, e.bold);
        EXPECT_NE(it->second.font, nullptr);
        EXPECT_GT(it->second.ascent, 0);
        EXPECT_GE(it->second.descent, 0);
        EXPECT_LE(it->second.ascent + it->second.descent, 2 * 12) << "metrics at the raster size";
    }
    EXPECT_EQ(fontKey(12, false), 48u);
    EXPECT_EQ(fontKey(12, true), 49u);
}

TEST(FontTable, SizesThatQuantiseAlikeShareTheirEntry) {
    TextSurface s;
    GLSURFACE_REQUIRE_SURFACE(s);
    FontEntry& a = s.font(12.0f);
    const std::int32_t ascent = a.ascent;
    glsurface::PlatformFont* font = a.font;
    EXPECT_EQ(&s.font(12.4f), &a);
    EXPECT_EQ(a.ascent, ascent);
    EXPECT_EQ(a.font, font) << "the font is made once per key";

    // Power-of-two mode: 12 and 20 both rasterise at 16, which the rounding
    // mode reaches from 16 as well: the key does not hold the mode.
    s.surface.powerOfTwoText = true;
    FontEntry& p = s.font(12.0f);
    EXPECT_EQ(p.rasterSize, 16);
    EXPECT_EQ(&s.font(20.0f), &p);
    s.surface.powerOfTwoText = false;
    EXPECT_EQ(&s.font(16.0f), &p);
    EXPECT_EQ(s.surface.fonts.table.size(), 2u);
}

TEST(FontTable, IsOrderedBySizeThenWeight) {
    TextSurface s;
    GLSURFACE_REQUIRE_SURFACE(s);
    const float sizes[] = {40.0f, 9.0f, 300.0f, 13.0f};
    for (float size : sizes) {
        s.font(size, true);
        s.font(size, false);
    }
    std::vector<std::pair<std::int32_t, bool>> order;
    for (const auto& [key, entry] : s.surface.fonts.table) {
        EXPECT_EQ(key, fontKey(entry.rasterSize, entry.bold));
        order.emplace_back(entry.rasterSize, entry.bold);
    }
    const std::vector<std::pair<std::int32_t, bool>> expected = {{9, false},  {9, true},   {13, false}, {13, true},
                                                                 {40, false}, {40, true},  {300, false}, {300, true}};
    EXPECT_EQ(order, expected);
}

TEST(FontTable, AscentGrowsWithTheRasterSize) {
    TextSurface s;
    GLSURFACE_REQUIRE_SURFACE(s);
    const FontEntry& small = s.font(10.0f);
    const FontEntry& large = s.font(100.0f);
    EXPECT_GT(large.ascent, small.ascent * 5);
    EXPECT_GT(large.ascent - large.descent, small.ascent - small.descent);
}

TEST(FontTable, AnEntryOutlivesTheWipeOfItsGlyphs) {
    TextSurface s;
    GLSURFACE_REQUIRE_SURFACE(s);
    FontEntry& entry = s.font(14.0f);
    s.glyph(entry, u'A');
    ASSERT_EQ(entry.glyphs.size(), 1u);
    glsurface::resetAtlas(s.surface);
    EXPECT_EQ(entry.glyphs.size(), 0u);
    EXPECT_EQ(&s.font(14.0f), &entry);
    EXPECT_NE(entry.font, nullptr);
}

// A stream may ask for a new size in every record: the table keeps at most
// kMaxFonts entries, dropping the least recently used, and never the font the
// last text record resolved to.
TEST(FontTable, HoldsAtMostAFixedNumberOfEntriesLeastRecentlyUsedGoingFirst) {
    TextSurface s;
    GLSURFACE_REQUIRE_SURFACE(s);
    std::int32_t rasterSize = 0;
    FontEntry& recent = glsurface::resolveTextFont(s.surface, 13.0f, false, rasterSize);
    s.glyph(recent, u'A');
    FontEntry& touched = s.font(5.0f, true);
    const std::size_t bound = glsurface::kMaxFonts;
    for (int size = 100; size < 100 + 3 * static_cast<int>(bound); ++size) {
        s.font(static_cast<float>(size), size % 2 == 0);
        EXPECT_EQ(&s.font(5.0f, true), &touched) << "used after every new size";
        ASSERT_LE(s.surface.fonts.table.size(), bound) << "after size " << size;
    }
    EXPECT_EQ(s.surface.fonts.table.size(), bound);
    EXPECT_EQ(s.surface.fonts.recent, &recent);
    EXPECT_EQ(recent.rasterSize, 13);
    EXPECT_EQ(recent.glyphs.size(), 1u) << "the recent font keeps its glyphs";
    EXPECT_NE(recent.font, nullptr);
    // The newest sizes are there; the oldest went.
    const int newest = 100 + 3 * static_cast<int>(bound) - 1;
    EXPECT_NE(s.surface.fonts.table.find(fontKey(newest, newest % 2 == 0)), s.surface.fonts.table.end());
    EXPECT_EQ(s.surface.fonts.table.find(fontKey(100, true)), s.surface.fonts.table.end());
}

// One frame asks for many more sizes than the table holds, so the fonts of
// its first records are evicted before the drawing walk reaches them: the
// texts still come out as they do alone.
TEST(FontTable, TextsDrawAlikeWhateverSizesCameBetween) {
    glsurface::StreamWriter alone;
    alone.textBox(0, 0, 200, 40, 0xFFFFFF, 20.0f, 0, "Hello");
    alone.clippedText(0, 40, 200, 40, 4, 0xFFFFFF, 24.0f, glsurface::kTextBold, "World");
    glsurface::StreamWriter crowded;
    crowded.textBox(0, 0, 200, 40, 0xFFFFFF, 20.0f, 0, "Hello");
    for (int i = 0; i < 3 * static_cast<int>(glsurface::kMaxFonts); ++i) {
        const float size = 30.0f + static_cast<float>(i);
        crowded.textBox(0, 100, 200, 40, 0xFFFFFF, size, i % 2 ? glsurface::kTextBold : 0, "");  // below the frame
        crowded.clippedText(0, 100, 200, 40, 0, 0xFFFFFF, size + 0.5f, 0, "x");
    }
    crowded.clippedText(0, 40, 200, 40, 4, 0xFFFFFF, 24.0f, glsurface::kTextBold, "World");
    glsurface::OffscreenOptions options;
    glsurface::FrameImage expected, actual;
    ASSERT_TRUE(glsurface::renderOffscreen(alone.data(), alone.size(), 200, 80, options, expected));
    ASSERT_TRUE(glsurface::renderOffscreen(crowded.data(), crowded.size(), 200, 80, options, actual));
    ASSERT_EQ(actual.rgba.size(), expected.rgba.size());
    EXPECT_TRUE(actual.rgba == expected.rgba);
    std::size_t lit = 0;
    for (std::size_t i = 0; i < expected.rgba.size(); i += 4) lit += expected.rgba[i] != 0;
    EXPECT_GT(lit, 100u) << "both texts draw";
}

}  // namespace
