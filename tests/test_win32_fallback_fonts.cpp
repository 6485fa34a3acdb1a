// Characters the font "Segoe UI" lacks are measured and drawn from a font
// that has them. The test looks for such fonts itself among the installed
// families (GetGlyphIndicesW on each) and asks GDI for their metrics and
// advances directly: the seam's answer must be one of theirs, not the
// missing glyph. Under Wine the installed families are the machine's fonts.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "glsurface/glsurface.h"
#include "platform/fonts.h"
#include "platform/win32/fallback_fonts_gdi.h"
#include "platform/win32/platform_surface.h"
#include "text/atlas_wipes.h"

namespace {

using namespace glsurface;

struct Script {
    const char* name;
    std::u16string text;
};

// Latin comes from the face itself, as before there were fallback fonts.
const Script kScripts[] = {
    {"Latin", u"Agé"},
    {"Han", u"東京都"},
    {"Hangul", u"서울특별시"},
    {"Kana", u"ひらがな"},
    {"Thai", u"กรุงเทพ"},
    {"Devanagari", u"हिन्दी"},
    {"Ethiopic", u"ሀለሐ"},
    {"Arabic", u"\u0633\u0644\u0627\u0645"},
    {"Hebrew", u"\u05E9\u05DC\u05D5\u05DD"},
};

// Unassigned and private-use code points: no installed font maps them.
const wchar_t kInNoFont[] = {0x0378, 0xE000};

constexpr int kEm = 26;

std::string describe(std::uint32_t c) {
    char s[16];
    std::snprintf(s, sizeof s, "U+%04X", c);
    return s;
}

HFONT makeFont(const wchar_t* face, int em, bool bold) {
    return CreateFontW(-em, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_TT_PRECIS,
                       CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face);
}

// GDI's own answers for one font: the metrics of a character and its width
// at 512 pixels, on a device context of the test's.
struct Measured {
    bool has = false;  // the font maps the character
    GLYPHMETRICS metrics{};
    INT advance512 = 0;
};

class Gdi {
public:
    Gdi() : dc_(CreateCompatibleDC(nullptr)) {
        LOGFONTW all{};
        all.lfCharSet = DEFAULT_CHARSET;
        EnumFontFamiliesExW(dc_, &all, addFamily, reinterpret_cast<LPARAM>(&families_), 0);
    }
    ~Gdi() { DeleteDC(dc_); }

    const std::vector<std::wstring>& families() const { return families_; }

    Measured measure(const wchar_t* face, wchar_t c, bool bold) {
        Measured m;
        const HFONT font = makeFont(face, kEm, bold);
        const HGDIOBJ previous = SelectObject(dc_, font);
        WORD index = 0;
        m.has = GetGlyphIndicesW(dc_, &c, 1, &index, GGI_MARK_NONEXISTING_GLYPHS) != GDI_ERROR && index != 0xFFFF;
        MAT2 identity{};
        identity.eM11.value = 1;
        identity.eM22.value = 1;
        GetGlyphOutlineW(dc_, c, GGO_METRICS, &m.metrics, 0, nullptr, &identity);
        const HFONT reference = makeFont(face, 512, bold);
        SelectObject(dc_, reference);
        GetCharWidth32W(dc_, c, c, &m.advance512);
        SelectObject(dc_, previous);
        DeleteObject(reference);
        DeleteObject(font);
        return m;
    }

private:
    static int CALLBACK addFamily(const LOGFONTW* font, const TEXTMETRICW*, DWORD type, LPARAM names) {
        auto& list = *reinterpret_cast<std::vector<std::wstring>*>(names);
        if (!(type & RASTER_FONTTYPE) && font->lfFaceName[0] != L'@') list.push_back(font->lfFaceName);
        return 1;
    }

    HDC dc_;
    std::vector<std::wstring> families_;
};

bool sameMetrics(const GLYPHMETRICS& a, const GlyphMetrics& b) {
    return a.gmBlackBoxX == b.inkWidth && a.gmBlackBoxY == b.inkHeight && a.gmptGlyphOrigin.x == b.inkLeft &&
           a.gmptGlyphOrigin.y == b.inkTop && a.gmCellIncX == b.rasterAdvance;
}

class WinFallback : public ::testing::Test {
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

    // The seam's bitmap of c (margin included).
    std::vector<std::uint8_t> drawn(PlatformFont* f, wchar_t c, GlyphMetrics& m) {
        EXPECT_TRUE(platform::glyphMetrics(*surface_, f, c, kAtlasEdge, m));
        const int w = static_cast<int>(m.inkWidth) + 2, h = static_cast<int>(m.inkHeight) + 2;
        std::vector<std::uint8_t> rgb(static_cast<std::size_t>(w) * h * 3);
        EXPECT_TRUE(platform::drawGlyph(*surface_, f, c, kAtlasEdge, m, w, h, rgb.data()));
        return rgb;
    }

    PlatformSurface* surface_ = nullptr;
    std::vector<PlatformFont*> fonts_;
    Gdi gdi_;
};

TEST_F(WinFallback, EachCharacterComesFromAFontThatHasIt) {
    for (bool bold : {false, true}) {
        PlatformFont* f = font(bold);
        GlyphMetrics missingMetrics;
        const std::vector<std::uint8_t> missing = drawn(f, kInNoFont[1], missingMetrics);
        for (const Script& script : kScripts) {
            for (char16_t unit : script.text) {
                const wchar_t c = static_cast<wchar_t>(unit);
                SCOPED_TRACE(std::string(script.name) + " " + describe(c) + (bold ? " bold" : " regular"));
                GlyphMetrics m;
                const std::vector<std::uint8_t> rgb = drawn(f, c, m);
                std::int32_t advance = 0;
                ASSERT_TRUE(platform::referenceAdvance(*surface_, bold, c, advance));
                // Some installed family that has the character gives exactly these numbers.
                int having = 0;
                bool matched = false;
                for (const std::wstring& family : gdi_.families()) {
                    const Measured g = gdi_.measure(family.c_str(), c, bold);
                    if (!g.has) continue;
                    ++having;
                    matched = matched || (sameMetrics(g.metrics, m) && g.advance512 == advance);
                }
                ASSERT_GT(having, 0) << "no installed font has it (scripts/install-deps.sh installs them)";
                EXPECT_TRUE(matched) << "ink " << m.inkWidth << "x" << m.inkHeight << ", advance " << advance;
                bool inked = false;
                for (std::uint8_t v : rgb) inked = inked || v != 0;
                EXPECT_TRUE(inked);
                EXPECT_TRUE(rgb != missing) << "the missing glyph was drawn";
            }
        }
    }
    std::printf("family scan: %.1f ms\n", win32::fallbackScanSeconds() * 1e3);
}

TEST_F(WinFallback, ACharacterNoFontHasKeepsTheFontsOwnGlyph) {
    PlatformFont* f = font(false);
    LOGFONTW named{};
    GetObjectW(win32::toHfont(f), sizeof named, &named);
    for (wchar_t c : kInNoFont) {
        SCOPED_TRACE(describe(c));
        for (const std::wstring& family : gdi_.families()) {
            ASSERT_FALSE(gdi_.measure(family.c_str(), c, false).has) << "an installed font maps it: pick another";
        }
        GlyphMetrics m;
        ASSERT_TRUE(platform::glyphMetrics(*surface_, f, c, kAtlasEdge, m));
        EXPECT_TRUE(sameMetrics(gdi_.measure(named.lfFaceName, c, false).metrics, m));
    }
}

TEST_F(WinFallback, MeasuredWidthIsTheSumOfTheChosenFontsAdvances) {
    for (const Script& script : kScripts) {
        SCOPED_TRACE(script.name);
        float sum = 0.0f;  // in the order the library adds
        for (char16_t unit : script.text) {
            std::int32_t advance = 0;
            ASSERT_TRUE(platform::referenceAdvance(*surface_, false, unit, advance));
            sum = sum + static_cast<float>(advance) / 512.0f;
        }
        const float measured = gpu_measure_text(reinterpret_cast<const std::uint16_t*>(script.text.data()),
                                                static_cast<std::int32_t>(script.text.size()), 19.0f, 0);
        EXPECT_EQ(measured, sum * 19.0f);
        EXPECT_GT(measured, 0.0f);
    }
}

// A fallback font never stays selected: after a fallback glyph the memory
// context holds the font the call named.
TEST_F(WinFallback, TheNamedFontStaysSelected) {
    PlatformFont* f = font(false);
    GlyphMetrics m;
    drawn(f, L'\u6771', m);
    EXPECT_EQ(GetCurrentObject(surface_->memoryDC, OBJ_FONT), win32::toHfont(f));
}

}  // namespace
