// The Windows parts of shaped text below the engine: glyphs measured and drawn
// by index in a numbered face, the fallback faces of code points beyond
// U+FFFF, and the reading of a font's 32-bit character map, whose bytes come
// from whatever font file is installed.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/fonts.h"
#include "platform/shaping.h"
#include "platform/win32/fallback_fonts_gdi.h"
#include "platform/win32/font_cmap_gdi.h"
#include "platform/win32/platform_surface.h"
#include "text/atlas_wipes.h"

namespace {

using namespace glsurface;

constexpr int kEm = 23;

std::string describe(std::uint32_t c) {
    char s[16];
    std::snprintf(s, sizeof s, "U+%04X", c);
    return s;
}

class WinShaping : public ::testing::Test {
protected:
    void SetUp() override {
        surface_ = platform::createSurfaceWindow(0, 8, 8, false);
        ASSERT_NE(surface_, nullptr);
    }
    void TearDown() override { platform::releaseSurfaceObjects(surface_, fonts_.data(), fonts_.size()); }

    PlatformFont* font(bool bold) {
        FontMetrics unused;
        fonts_.push_back(platform::createFont(*surface_, kEm, bold, unused));
        return fonts_.back();
    }

    // The bitmap drawGlyph (by code unit) or drawGlyphIndex (by index in
    // `face`) makes, margin included; empty when the seam fails.
    std::vector<std::uint8_t> drawn(PlatformFont* f, bool byIndex, ShapedFaceId face, std::uint32_t glyph,
                                    GlyphMetrics& m) {
        const bool measured = byIndex ? platform::glyphIndexMetrics(*surface_, f, face, glyph, kAtlasEdge, m)
                                      : platform::glyphMetrics(*surface_, f, glyph, kAtlasEdge, m);
        if (!measured) return {};
        const int w = static_cast<int>(m.inkWidth) + 2, h = static_cast<int>(m.inkHeight) + 2;
        std::vector<std::uint8_t> rgb(static_cast<std::size_t>(w) * h * 3);
        const bool made = byIndex ? platform::drawGlyphIndex(*surface_, f, face, glyph, kAtlasEdge, m, w, h, rgb.data())
                                  : platform::drawGlyph(*surface_, f, glyph, kAtlasEdge, m, w, h, rgb.data());
        if (!made) rgb.clear();
        return rgb;
    }

    PlatformSurface* surface_ = nullptr;
    std::vector<PlatformFont*> fonts_;
};

// The glyph index GDI gives `c` in the face named `name` (the test's own
// device context and font); 0xFFFF when the face lacks it.
WORD indexIn(const wchar_t* name, wchar_t c, bool bold) {
    const HDC dc = CreateCompatibleDC(nullptr);
    const HFONT font = CreateFontW(-kEm, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                   OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                                   name);
    const HGDIOBJ previous = SelectObject(dc, font);
    WORD index = 0xFFFF;
    if (GetGlyphIndicesW(dc, &c, 1, &index, GGI_MARK_NONEXISTING_GLYPHS) == GDI_ERROR) index = 0xFFFF;
    SelectObject(dc, previous);
    DeleteObject(font);
    DeleteDC(dc);
    return index;
}

// A character's glyph, drawn by its index in the face the font seam draws the
// character with (the font's own, or a fallback face by its number), is the
// character as drawn by code unit: same metrics, same texels.
TEST_F(WinShaping, AGlyphByIndexIsTheCharacterItDraws) {
    const wchar_t characters[] = {L'g', L'A', 0x05D0, 0x0627, 0x6771, 0x0E01, 0x0915, 0xC11C};
    for (bool bold : {false, true}) {
        PlatformFont* f = font(bold);
        LOGFONTW named{};
        ASSERT_NE(GetObjectW(win32::toHfont(f), sizeof named, &named), 0);
        wchar_t ownName[LF_FACESIZE] = {};
        SelectObject(surface_->memoryDC, win32::toHfont(f));
        GetTextFaceW(surface_->memoryDC, LF_FACESIZE, ownName);
        for (wchar_t c : characters) {
            SCOPED_TRACE(describe(c) + (bold ? " bold" : " regular"));
            ShapedFaceId face = kOwnFace;
            WORD index = indexIn(ownName, c, bold);
            if (index == 0xFFFF) {
                face = win32::fallbackFaceNumber(c);
                ASSERT_NE(face, kOwnFace) << "no installed font has it (scripts/install-deps.sh installs them)";
                index = indexIn(win32::fallbackFaceNameOf(face), c, bold);
                ASSERT_NE(index, 0xFFFF);
            }
            GlyphMetrics byUnit, byIndex;
            const std::vector<std::uint8_t> unitTexels = drawn(f, false, 0, c, byUnit);
            const std::vector<std::uint8_t> indexTexels = drawn(f, true, face, index, byIndex);
            ASSERT_FALSE(indexTexels.empty());
            EXPECT_EQ(byIndex.inkWidth, byUnit.inkWidth);
            EXPECT_EQ(byIndex.inkHeight, byUnit.inkHeight);
            EXPECT_EQ(byIndex.inkLeft, byUnit.inkLeft);
            EXPECT_EQ(byIndex.inkTop, byUnit.inkTop);
            EXPECT_EQ(byIndex.rasterAdvance, byUnit.rasterAdvance);
            EXPECT_TRUE(indexTexels == unitTexels);
            // No fallback font stays selected.
            EXPECT_EQ(GetCurrentObject(surface_->memoryDC, OBJ_FONT), win32::toHfont(f));
        }
    }
}

TEST_F(WinShaping, AFaceNumberNeverGivenDrawsNothing) {
    PlatformFont* f = font(false);
    GlyphMetrics m;
    EXPECT_FALSE(platform::glyphIndexMetrics(*surface_, f, 0xFFFE, 1, kAtlasEdge, m));
    std::uint8_t rgb[3 * 16] = {};
    EXPECT_FALSE(platform::drawGlyphIndex(*surface_, f, 0xFFFE, 1, kAtlasEdge, m, 4, 4, rgb));
    EXPECT_FALSE(platform::glyphIndexMetrics(*surface_, f, kOwnFace, 0x10000, kAtlasEdge, m));
    EXPECT_EQ(win32::fallbackFaceNameOf(0), nullptr);
    EXPECT_EQ(win32::fallbackFaceNameOf(0xFFFE), nullptr);
}

// U+1D400 (a mathematical capital A, two units) is not in the font's own
// face here; shaped, it is one glyph of a fallback face that draws ink other
// than that face's missing glyph. An unassigned code point beyond U+FFFF has
// no fallback face.
TEST_F(WinShaping, ACodePointBeyond16BitsIsDrawnFromAFallbackFaceThatHasIt) {
    PlatformFont* f = font(false);
    const std::u16string pair = u"\U0001D400";
    ShapedLine line;
    ASSERT_TRUE(platform::shapeText(*surface_, false, reinterpret_cast<const std::uint16_t*>(pair.data()), 2, line));
    ASSERT_EQ(line.glyphs.size(), 1u);
    const ShapedGlyph g = line.glyphs[0];
    if (g.face == kOwnFace) GTEST_SKIP() << "the font's own face has U+1D400 here";
    EXPECT_EQ(g.face, win32::fallbackFaceNumber(0x1D400));
    EXPECT_NE(g.glyphIndex, 0u);
    GlyphMetrics m, missingMetrics;
    const std::vector<std::uint8_t> texels = drawn(f, true, g.face, g.glyphIndex, m);
    const std::vector<std::uint8_t> missing = drawn(f, true, g.face, 0, missingMetrics);
    bool inked = false;
    for (std::uint8_t v : texels) inked = inked || v != 0;
    EXPECT_TRUE(inked);
    EXPECT_TRUE(texels != missing);
    EXPECT_EQ(win32::fallbackFaceNumber(0xE0080), 0);  // unassigned
    EXPECT_EQ(win32::fallbackFaceNumber(0xD835), 0);   // half a pair
    EXPECT_EQ(win32::fallbackFaceNumber(0x110000), 0);
}

// ---- the character map's bytes ---------------------------------------------

void put16(std::vector<std::uint8_t>& b, std::uint32_t v) {
    b.push_back(static_cast<std::uint8_t>(v >> 8));
    b.push_back(static_cast<std::uint8_t>(v));
}
void put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
    put16(b, v >> 16);
    put16(b, v & 0xFFFF);
}

struct Group {
    std::uint32_t first, last, glyph;
};

// A 'cmap' table of one subtable of `format` for (platform, encoding), with
// `groups` (format 12) or nothing more (any other format); `claimed` groups
// in its header (the true count when negative).
std::vector<std::uint8_t> cmapTable(std::uint32_t platform, std::uint32_t encoding, std::uint32_t format,
                                    const std::vector<Group>& groups, long long claimed = -1) {
    std::vector<std::uint8_t> b;
    put16(b, 0);  // version
    put16(b, 1);  // one subtable
    put16(b, platform);
    put16(b, encoding);
    put32(b, 12);  // its offset
    put16(b, format);
    put16(b, 0);
    put32(b, 16 + 12 * static_cast<std::uint32_t>(groups.size()));
    put32(b, 0);  // language
    put32(b, claimed < 0 ? static_cast<std::uint32_t>(groups.size()) : static_cast<std::uint32_t>(claimed));
    for (const Group& g : groups) {
        put32(b, g.first);
        put32(b, g.last);
        put32(b, g.glyph);
    }
    return b;
}

TEST(WinCharacterMap, CodePointsBeyond16BitsComeFromThe32BitSubtableOnly) {
    using Ranges = std::vector<std::pair<std::uint32_t, std::uint32_t>>;  // first, count
    struct Case {
        const char* what;
        std::vector<std::uint8_t> table;
        Ranges expected;
    };
    const std::vector<Group> sample = {{0x41, 0x5A, 3}, {0xFFF0, 0x10005, 40}, {0x1D400, 0x1D433, 100}};
    std::vector<std::uint8_t> truncated = cmapTable(3, 10, 12, sample);
    truncated.resize(truncated.size() - 5);  // the last group cut short
    std::vector<std::uint8_t> farOffset = cmapTable(3, 10, 12, sample);
    farOffset[8] = 0x7F;  // the subtable's offset far past the end
    const Case cases[] = {
        {"groups below U+10000 left out, one across it cut there", cmapTable(3, 10, 12, sample),
         {{0x10000, 6}, {0x1D400, 0x34}}},
        {"the Unicode platform's full repertoire", cmapTable(0, 4, 12, sample), {{0x10000, 6}, {0x1D400, 0x34}}},
        {"a 16-bit subtable has none", cmapTable(3, 1, 4, {}), {}},
        {"a 32-bit subtable of another encoding is not read", cmapTable(3, 1, 12, sample), {}},
        {"a group starting at the missing glyph loses its first code point",
         cmapTable(3, 10, 12, {{0x10400, 0x10402, 0}}), {{0x10401, 2}}},
        {"unsorted and overlapping groups sorted and merged",
         cmapTable(3, 10, 12, {{0x20010, 0x2001F, 9}, {0x20000, 0x20011, 1}, {0x20020, 0x20020, 5}}),
         {{0x20000, 0x21}}},
        {"beyond U+10FFFF and reversed groups left out",
         cmapTable(3, 10, 12, {{0x10FFF0, 0x12FFFF, 1}, {0x30000, 0x2FFFF, 1}, {0x110000, 0x110005, 1}}),
         {{0x10FFF0, 0x10}}},
        {"a group cut short by the table's end is not read", truncated, {{0x10000, 6}}},
        {"more groups claimed than the table holds", cmapTable(3, 10, 12, {{0x10000, 0x10000, 1}}, 0xFFFFFFFF),
         {{0x10000, 1}}},
        {"a subtable beyond the table's end", farOffset, {}},
        {"a header alone", {0, 0, 0, 5}, {}},
        {"no bytes", {}, {}},
    };
    for (const Case& c : cases) {
        const std::vector<win32::CodePointRange> ranges =
            win32::supplementaryRangesOfTable(c.table.empty() ? nullptr : c.table.data(), c.table.size());
        Ranges got;
        for (const win32::CodePointRange& r : ranges) got.emplace_back(r.first, r.count);
        EXPECT_EQ(got, c.expected) << c.what;
    }
    const std::vector<win32::CodePointRange> ranges = {{0x10000, 6}, {0x1D400, 0x34}};
    EXPECT_TRUE(win32::inRanges(ranges, 0x10005));
    EXPECT_FALSE(win32::inRanges(ranges, 0x10006));
    EXPECT_TRUE(win32::inRanges(ranges, 0x1D400));
    EXPECT_FALSE(win32::inRanges(ranges, 0xFFFF));
    EXPECT_FALSE(win32::inRanges({}, 0x10000));
}

}  // namespace
